#pragma once

#include <QWidget>

class QLabel;

// One labelled row of the add-account form: the label in a 72-point column,
// aligned trailing, then the control.
class AddAccountFieldRow : public QWidget
{
    Q_OBJECT
public:
    AddAccountFieldRow(const QString &label, QWidget *content, QWidget *parent = nullptr);

    QString label() const;
    QWidget *content() const { return m_content; }

private:
    QLabel *m_label;
    QWidget *m_content;
};
