#include "shell/views/SidebarAlert.h"

#include "design/Typo.h"
#include "design/views/LiteralMenuText.h"
#include "design/views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char *const kRoleProperty = "sidebarAlertRole";

} // namespace

SidebarAlert::SidebarAlert(const QString &title, const QString &message, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 18, 20, 14);
    m_layout->setSpacing(8);

    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(Theme::font(Typo::bodyLarge, QFont::DemiBold));
    m_layout->addWidget(m_title);

    m_message = new QLabel(message, this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(Theme::font(Typo::body));
    m_message->setVisible(!message.isEmpty());
    m_layout->addWidget(m_message);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch(1);
    m_layout->addLayout(m_buttonRow);
}

QLineEdit *SidebarAlert::addTextField(const QString &placeholder, const QString &text)
{
    m_field = new QLineEdit(text, this);
    m_field->setPlaceholderText(placeholder);
    m_layout->insertWidget(m_layout->indexOf(m_message) + 1, m_field);
    return m_field;
}

QPushButton *SidebarAlert::addButton(const QString &text, Role role)
{
    // Texts may carry a folder count or name: "&" is no mnemonic here.
    auto *button = new QPushButton(literalMenuText(text), this);
    button->setProperty(kRoleProperty, int(role));
    button->setAutoDefault(false);
    if (role == Role::destructive) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, QColor(0xC0, 0x39, 0x2B));
        button->setPalette(palette);
    }
    if (role == Role::cancel)
        connect(button, &QPushButton::clicked, this, &QDialog::reject);
    else
        button->setDefault(true);
    m_buttonRow->addWidget(button);
    m_buttons.append(button);
    return button;
}

QString SidebarAlert::title() const
{
    return m_title->text();
}

QString SidebarAlert::message() const
{
    return m_message->text();
}

QPushButton *SidebarAlert::button(const QString &text) const
{
    const QString label = literalMenuText(text);
    for (QPushButton *candidate : m_buttons) {
        if (candidate->text() == label)
            return candidate;
    }
    return nullptr;
}

SidebarAlert::Role SidebarAlert::roleOf(const QPushButton *button)
{
    return Role(button->property(kRoleProperty).toInt());
}
