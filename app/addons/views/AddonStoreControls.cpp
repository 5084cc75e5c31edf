#include "addons/views/AddonStoreControls.h"

#include "design/ColorTokens.h"
#include "design/views/DesignWidget.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

QString symbolOf(AddonScope scope)
{
    return scope == AddonScope::privateOnly ? QStringLiteral("lock") : QStringLiteral("person.2");
}

} // namespace

QString scopeTitle(AddonScope scope)
{
    switch (scope) {
    case AddonScope::privateOnly:
        return localized(QStringLiteral("Private"));
    case AddonScope::collaboration:
        return localized(QStringLiteral("Collaboration"));
    case AddonScope::privateAndCollaboration:
        break;
    }
    return localized(QStringLiteral("Private + collaboration"));
}

QString scopeSymbol(AddonScope scope)
{
    return symbolOf(scope);
}

QString scopeDescription(AddonScope scope)
{
    switch (scope) {
    case AddonScope::privateOnly:
        return localized(QStringLiteral(
            "For your own use in this account on this computer. Content is not shared with your lab."));
    case AddonScope::collaboration:
        return localized(QStringLiteral(
            "Supports shared lab content. A lab connection and access to the shared feature are required."));
    case AddonScope::privateAndCollaboration:
        break;
    }
    return localized(QStringLiteral("Includes separate private and shared lab areas. Shared features require a lab "
                                    "connection and access; private content stays private."));
}

QString platformTitle(AddonPlatform platform)
{
    return platform == AddonPlatform::macOS ? localized(QStringLiteral("Desktop")) : localized(QStringLiteral("Web"));
}

QString platformSymbol(AddonPlatform platform)
{
    return platform == AddonPlatform::macOS ? QStringLiteral("desktopcomputer") : QStringLiteral("globe");
}

QString locationSymbol(AddonDataLocation location)
{
    switch (location) {
    case AddonDataLocation::accountOnDevice:
        return QStringLiteral("internaldrive");
    case AddonDataLocation::appRecords:
        return QStringLiteral("square.stack");
    case AddonDataLocation::labWorkspace:
        return QStringLiteral("person.2");
    case AddonDataLocation::selectedFiles:
        return QStringLiteral("doc");
    case AddonDataLocation::webBrowser:
        return QStringLiteral("globe");
    case AddonDataLocation::clipboard:
        return QStringLiteral("doc.on.clipboard");
    case AddonDataLocation::intelligenceEndpoint:
        return QStringLiteral("sparkles");
    case AddonDataLocation::externalApps:
        return QStringLiteral("arrow.up.forward.app");
    case AddonDataLocation::systemNotifications:
        break;
    }
    return QStringLiteral("bell");
}

AddonSymbolLabel::AddonSymbolLabel(const QString &symbol, const QString &text, Typo typo, DynamicColor colour,
                                   bool wraps, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_typo(typo)
    , m_colour(colour)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(text, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    m_icon->setVisible(!symbol.isEmpty());
    m_icon->setAccessibleName(QString());
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(wraps);
    setAccessibleName(text);
    applyTheme();
    DesignWidget::followTheme(this, [this] { applyTheme(); });
}

QString AddonSymbolLabel::text() const
{
    return m_text->text();
}

void AddonSymbolLabel::applyTheme()
{
    const QColor colour = Theme::color(m_colour);
    m_text->setFont(Theme::font(m_typo));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_text->setPalette(palette);
    if (!m_symbol.isEmpty())
        m_icon->setPixmap(SymbolIcons::pixmap(m_symbol, points(m_typo), colour, devicePixelRatioF()));
}

AddonStoreIcon::AddonStoreIcon(const QString &name, int size, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(size)
{
    setFixedSize(size, size);
    setAccessibleName(QString());
    DesignWidget::followTheme(this, [this] { update(); });
}

void AddonStoreIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape, Theme::color(Color::softSurface(0.04)));
    const int glyph = points(Typo::display);
    const QRectF glyphRect((m_size - glyph) / 2.0, (m_size - glyph) / 2.0, glyph, glyph);
    SymbolIcons::paint(painter, glyphRect, m_name, Theme::color(Color::textPrimary()));
}

bool AddonInstallationBadge::isShown(AddonAvailability availability, bool installed)
{
    return availability == AddonAvailability::included || installed;
}

AddonInstallationBadge::AddonInstallationBadge(AddonAvailability availability, bool installed, QWidget *parent)
    : AddonSymbolLabel(availability == AddonAvailability::included ? QString() : QStringLiteral("checkmark"),
                       availability == AddonAvailability::included ? localized(QStringLiteral("Included"))
                                                                   : localized(QStringLiteral("Installed")),
                       Typo::meta, Color::textSecondary(), false, parent)
{
    setVisible(isShown(availability, installed));
}

AddonScopeBadge::AddonScopeBadge(AddonScope scope, QWidget *parent)
    : AddonSymbolLabel(scopeSymbol(scope), scopeTitle(scope), Typo::meta, Color::textSecondary(), true, parent)
{
    setToolTip(scopeDescription(scope));
    setAccessibleDescription(scopeDescription(scope));
}

AddonPlatformBadges::AddonPlatformBadges(const AddonDescriptor &descriptor, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (const AddonPlatformSupport &support : descriptor.platforms) {
        const QString text = platformTitle(support.platform) + QStringLiteral(" \u00B7 v") + support.version;
        row->addWidget(new AddonSymbolLabel(platformSymbol(support.platform), text, Typo::meta,
                                            Color::textSecondary(), false, this));
    }
    row->addStretch(1);
}

QStringList AddonPlatformBadges::texts() const
{
    QStringList result;
    for (const AddonSymbolLabel *label : findChildren<AddonSymbolLabel *>(Qt::FindDirectChildrenOnly))
        result.append(label->text());
    return result;
}

AddonErrorNotice::AddonErrorNotice(const QString &message, QWidget *parent)
    : QFrame(parent)
    , m_label(new AddonSymbolLabel(QStringLiteral("exclamationmark.circle"), localized(message), Typo::body,
                                   EditorColor::priHighText(), true, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_label);
    setAccessibleName(message);
    DesignWidget::followTheme(this, [this] { update(); });
}

QString AddonErrorNotice::message() const
{
    return m_label->text();
}

void AddonErrorNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, Theme::color(Color::softSurface(0.04)));
}

namespace AddonActionButtonStyle {

void apply(QPushButton *button, bool primary)
{
    button->setFont(Theme::font(Typo::bodyLarge, primary ? QFont::DemiBold : QFont::Normal));
    button->setFlat(false);
    button->setProperty("primary", primary);
}

} // namespace AddonActionButtonStyle
