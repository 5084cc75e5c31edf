#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

// A small alert or confirmation of the sidebar: a title, an optional plain
// text message, an optional text field and buttons with a role. A cancel
// button rejects the dialog; the caller connects the others. Title and
// message are always shown as plain text, since they may hold folder names.
class SidebarAlert : public QDialog
{
    Q_OBJECT
public:
    enum class Role { normal, destructive, cancel };

    SidebarAlert(const QString &title, const QString &message, QWidget *parent);

    QLineEdit *addTextField(const QString &placeholder, const QString &text);
    QPushButton *addButton(const QString &text, Role role);

    QString title() const;
    QString message() const;
    QLineEdit *textField() const { return m_field; }
    // The button with exactly this text; null when there is none.
    QPushButton *button(const QString &text) const;
    QList<QPushButton *> buttons() const { return m_buttons; }
    static Role roleOf(const QPushButton *button);

private:
    QLabel *m_title;
    QLabel *m_message;
    QLineEdit *m_field = nullptr;
    QVBoxLayout *m_layout;
    QHBoxLayout *m_buttonRow;
    QList<QPushButton *> m_buttons;
};
