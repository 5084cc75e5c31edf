#include "accounts/views/AddAccountFieldRow.h"

#include "accounts/views/AccountViewParts.h"

#include <QHBoxLayout>

AddAccountFieldRow::AddAccountFieldRow(const QString &label, QWidget *content, QWidget *parent)
    : QWidget(parent), m_content(content)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_label = AccountViewParts::textLabel(label, Typo::body, [] { return Color::secondaryLabel(); }, this,
                                          QFont::Normal, false);
    m_label->setFixedWidth(72);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label names the control for assistive technologies too.
    m_label->setBuddy(content);
    row->addWidget(m_label, 0, Qt::AlignBaseline);
    content->setParent(this);
    row->addWidget(content, 1);
}

QString AddAccountFieldRow::label() const
{
    return m_label->text();
}
