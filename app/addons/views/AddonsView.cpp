#include "addons/views/AddonsView.h"

#include "addons/AddonRegistry.h"
#include "addons/AddonStoreLayout.h"
#include "addons/views/AddonStoreControls.h"
#include "addons/views/AddonStoreDetailView.h"
#include "addons/views/AddonStoreTile.h"
#include "design/ColorTokens.h"
#include "design/views/DesignWidget.h"
#include "design/views/EmptyStateView.h"
#include "design/views/SectionHeader.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"
#include "state/AppState.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &text, Typo typo, QFont::Weight weight, bool secondary, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(typo, weight));
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Color::textSecondary()));
        label->setPalette(palette);
    }
    return label;
}

} // namespace

AddonsView::AddonsView(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("addons-view"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
    applyBackground();
    DesignWidget::followTheme(this, [this] { applyBackground(); });

    AddonsState &addons = m_state.addons();
    // Redraws are coalesced: several properties change in one refresh.
    auto schedule = [this] { QTimer::singleShot(0, this, [this] { chooseContent(); }); };
    addons.selectedAddonID.onChanged(this, schedule);
    addons.selectedAddonDetailID.onChanged(this, schedule);
    addons.addonError.onChanged(this, schedule);
    addons.addonsLoaded.onChanged(this, schedule);
    addons.enabledAddonIDs.onChanged(this, schedule);
    addons.aiSubscriptionAccessProjection.onChanged(this, schedule);
    addons.timesheetAccessProjection.onChanged(this, schedule);
    addons.addonProjectionGeneration.onChanged(this, schedule);
    chooseContent();
}

void AddonsView::applyBackground()
{
    QColor background;
    switch (AppAppearances::stored()) {
    case AppAppearance::sepia:
        background = Theme::color(BaseColor::sepiaWindowBg);
        break;
    case AppAppearance::highContrast:
        background = QColor(255, 255, 255);
        break;
    default:
        background = Theme::color(BaseColor::stdWindowBg);
        break;
    }
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);
}

void AddonsView::setSpaceActive(bool active)
{
    const bool changed = m_isActive != active;
    m_isActive = active;
    if (changed && active && m_state.addons().addonsLoaded.get())
        m_state.addonOperations().loadAddons();
    if (auto *detail = qobject_cast<AddonStoreDetailView *>(m_current))
        detail->setSpaceActive(active);
    else
        chooseContent();
}

void AddonsView::chooseContent()
{
    const AddonsState &addons = m_state.addons();
    const AddonCatalog &catalog = AddonRegistry::catalog();
    Content next = Content::catalogue;
    QString nextID;
    if (const std::optional<QString> &selected = addons.selectedAddonID.get()) {
        const AddonRegistration *registration = catalog.registration(*selected);
        if (registration && registration->descriptor.destination.isWorkspace() && registration->workspace
            && (registration->descriptor.availability == AddonAvailability::included
                || m_state.addonOperations().hostedAddonIDs().contains(*selected))) {
            next = Content::workspace;
            nextID = *selected;
        }
    }
    if (next == Content::catalogue) {
        if (const std::optional<QString> &detail = addons.selectedAddonDetailID.get();
            detail && AddonRegistry::descriptor(*detail)) {
            next = Content::detail;
            nextID = *detail;
        }
    }

    // The same detail page or workspace keeps its instance (and its local
    // state); the catalogue is rebuilt so that tiles show the installations.
    const quint64 generation = addons.addonProjectionGeneration.get();
    if (m_current && next == m_content && nextID == m_contentID && next != Content::catalogue
        && generation == m_builtGeneration)
        return;
    m_builtGeneration = generation;
    if (m_current) {
        m_layout->removeWidget(m_current);
        m_current->hide();
        m_current->deleteLater();
        m_current = nullptr;
        m_catalogueScroll = nullptr;
        m_grid = nullptr;
    }
    m_content = next;
    m_contentID = nextID;
    switch (next) {
    case Content::workspace: {
        AddonWorkspaceContext context{[state = &m_state] { state->navigation().mode.set(AppMode::addons); }};
        QWidget *view = catalog.registration(nextID)->workspace(context);
        if (!view) {
            auto *placeholder = new EmptyStateView(
                QStringLiteral("puzzlepiece.extension"), localized(catalog.registration(nextID)->descriptor.name),
                localized(QStringLiteral("This add-on's workspace is not available in this build.")), this);
            placeholder->addAction(localized(QStringLiteral("All add-ons")), context.openStore);
            view = placeholder;
        }
        view->setObjectName(QStringLiteral("addon-workspace-") + nextID);
        m_current = view;
        break;
    }
    case Content::detail:
        m_current = new AddonStoreDetailView(m_state, *AddonRegistry::descriptor(nextID), m_isActive, this);
        break;
    case Content::catalogue:
        m_current = buildCatalogue();
        break;
    }
    m_layout->addWidget(m_current);
    m_current->show();
}

void AddonsView::refresh()
{
    chooseContent();
}

QWidget *AddonsView::buildCatalogue()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("addon-store-catalogue"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new SectionHeader(QStringLiteral("Add-on Store"), SectionHeader::Voice::page, std::nullopt,
                                         content));
    heading->addWidget(plainLabel(localized(QStringLiteral("Tools for your lab")), Typo::titleLarge, QFont::DemiBold,
                                  false, content));
    heading->addWidget(plainLabel(localized(QStringLiteral("Discover small tools for your everyday lab work.")),
                                  Typo::bodyLarge, QFont::Normal, true, content));
    column->addLayout(heading);

    const AddonsState &addons = m_state.addons();
    if (const std::optional<QString> &error = addons.addonError.get()) {
        auto *notice = new AddonErrorNotice(*error, content);
        notice->setObjectName(QStringLiteral("addon-error-notice"));
        column->addWidget(notice);
    }
    if (!addons.addonsLoaded.get()) {
        auto *loading = new QHBoxLayout;
        loading->setSpacing(12);
        auto *spinner = new QProgressBar(content);
        spinner->setRange(0, 0);
        spinner->setMaximumWidth(60);
        loading->addWidget(spinner);
        QLabel *text = plainLabel(localized(QStringLiteral("Loading your add-ons…")), Typo::body, QFont::Normal,
                                  false, content);
        text->setObjectName(QStringLiteral("addon-store-loading"));
        loading->addWidget(text);
        loading->addStretch(1);
        if (addons.addonError.get()) {
            auto *retry = new QPushButton(localized(QStringLiteral("Try Again")), content);
            retry->setObjectName(QStringLiteral("addon-store-retry"));
            AddonActionButtonStyle::apply(retry, false);
            connect(retry, &QPushButton::clicked, this, [this] { m_state.addonOperations().loadAddons(); });
            loading->addWidget(retry);
        }
        column->addLayout(loading);
    }

    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(16);
    column->addLayout(m_grid);
    column->addStretch(1);
    scroll->setWidget(content);
    m_catalogueScroll = scroll;
    m_columns = 0;
    layoutGrid();
    return scroll;
}

void AddonsView::layoutGrid()
{
    if (!m_grid)
        return;
    const QList<AddonDescriptor> &descriptors = AddonRegistry::catalog().descriptors();
    const double factor = TextSizeScale::storedFactor();
    const int columns = AddonStoreLayout::columnCount(AddonStoreLayout::availableWidth(width()),
                                                      factor > 1.0 ? std::optional<double>(factor) : std::nullopt,
                                                      descriptors.size());
    if (columns == m_columns && m_grid->count() == descriptors.size())
        return;
    m_columns = columns;
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const QSet<QString> installed = m_state.addons().effectiveEnabledAddonIDs();
    QWidget *parent = m_catalogueScroll->widget();
    for (qsizetype i = 0; i < descriptors.size(); ++i) {
        const AddonDescriptor &descriptor = descriptors.at(i);
        const QString id = descriptor.id;
        auto *tile = new AddonStoreTile(descriptor, installed.contains(id),
                                        [this, id] { m_state.addonOperations().openAddonDetails(id); }, parent);
        tile->setEnabled(m_isActive);
        m_grid->addWidget(tile, int(i / columns), int(i % columns), Qt::AlignTop);
    }
    for (int column = 0; column < columns; ++column)
        m_grid->setColumnStretch(column, 1);
}

void AddonsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutGrid();
}
