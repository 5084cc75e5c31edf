#pragma once

#include <QAbstractButton>
#include <QList>
#include <QVariant>
#include <QWidget>

// A small set of mutually exclusive choices shown as segments. Outside high
// contrast it is a row of standard toggle buttons; in high contrast it draws
// strong outlines and a filled selected segment. Left and right arrows move
// the selection without wrapping. The selection belongs to the caller: a
// value that matches no option leaves every segment unselected.
class HighContrastSegments : public QWidget
{
    Q_OBJECT
public:
    struct Option
    {
        QString title; // looked up in the string table
        QVariant value;
    };

    // `label` names the control for assistive technologies; it is not shown.
    HighContrastSegments(QList<Option> options, QVariant selection, const QString &label,
                         QWidget *parent = nullptr);

    QVariant selection() const { return m_selection; }
    // Sets the selection as the caller; a segment with keyboard focus hands
    // the focus to the new selection's segment.
    void setSelection(const QVariant &value);

    // Moves the selection by `delta` segments; true when the key press is
    // consumed (also at either end, where nothing changes), false when it is
    // passed on (disabled, or no segment selected).
    bool moveSelection(int delta);

    QList<QAbstractButton *> segments() const { return m_segments; }
    int selectedIndex() const;

signals:
    // The user picked another option (a click or an arrow key).
    void selectionChanged(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void select(int index, bool byUser);
    void syncSegments();

    QList<Option> m_options;
    QVariant m_selection;
    QList<QAbstractButton *> m_segments;
};
