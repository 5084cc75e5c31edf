#include "design/views/EmptyStateView.h"

#include "design/views/DesignWidget.h"
#include "design/views/InkButton.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

EmptyStateView::EmptyStateView(const QString &symbol, const QString &title, std::optional<QString> subtitle,
                               QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_actions(new QWidget(this))
    , m_actionsLayout(new QHBoxLayout(m_actions))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignCenter);

    m_icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(localized(title));
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);

    if (subtitle) {
        m_subtitle = new QLabel(this);
        m_subtitle->setTextFormat(Qt::PlainText);
        m_subtitle->setText(localized(*subtitle));
        m_subtitle->setAlignment(Qt::AlignCenter);
        m_subtitle->setWordWrap(true);
        m_subtitle->setMaximumWidth(420);
        // Not aligned in the layout: a wrapping label then takes the width it
        // is offered (up to 420) instead of its narrow preferred width.
        layout->addWidget(m_subtitle);
    }

    m_actionsLayout->setContentsMargins(0, 8, 0, 0);
    m_actionsLayout->setSpacing(8);
    layout->addWidget(m_actions, 0, Qt::AlignHCenter);

    applyTheme();
    DesignWidget::followTheme(this, [this] { applyTheme(); });
}

InkButton *EmptyStateView::addAction(const QString &title, std::function<void()> action)
{
    auto *button = new InkButton(title, m_actions);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    m_actionsLayout->addWidget(button);
    return button;
}

void EmptyStateView::applyTheme()
{
    m_icon->setPixmap(SymbolIcons::pixmap(m_symbol, points(Typo::display), Theme::color(Color::decorative()),
                                          devicePixelRatioF()));
    m_title->setFont(Theme::font(Typo::section, QFont::DemiBold));
    if (m_subtitle) {
        m_subtitle->setFont(Theme::font(Typo::bodyLarge));
        QPalette colours = m_subtitle->palette();
        colours.setColor(QPalette::WindowText, Theme::color(Color::textSecondary()));
        m_subtitle->setPalette(colours);
    }
}
