#include "addons/views/AddonStoreDetailView.h"

#include "addons/views/AddonDataUseRow.h"
#include "addons/views/AddonStoreControls.h"
#include "design/ColorTokens.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"
#include "platform/GuardedContinuation.h"
#include "state/AppState.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kTimesheets = QStringLiteral("timesheets");
const QString kInvoices = QStringLiteral("ai-subscriptions");

QLabel *plainLabel(const QString &text, Typo typo, QWidget *parent, bool secondary = true,
                   QFont::Weight weight = QFont::Normal)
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

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deferred: the button being clicked may be among them.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

QGroupBox *section(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setFlat(true);
    auto *rows = new QVBoxLayout(box);
    rows->setSpacing(10);
    return box;
}

} // namespace

AddonStoreDetailView::AddonStoreDetailView(AppState &state, AddonDescriptor descriptor, bool isActive,
                                           QWidget *parent)
    : QWidget(parent), m_state(state), m_descriptor(std::move(descriptor)), m_isActive(isActive)
{
    setObjectName(QStringLiteral("addon-store-detail-") + m_descriptor.id);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *page = new QWidget(scroll);
    page->setMaximumWidth(760);
    auto *centring = new QWidget(scroll);
    auto *centre = new QHBoxLayout(centring);
    centre->addWidget(page);
    scroll->setWidget(centring);

    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *back = new QPushButton(localized(QStringLiteral("All add-ons")), page);
    back->setObjectName(QStringLiteral("addon-store-back"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [this] { m_state.navigation().mode.set(AppMode::addons); });
    m_back = back;
    auto *backRow = new QHBoxLayout;
    backRow->setContentsMargins(20, 12, 20, 0);
    backRow->addWidget(back);
    backRow->addStretch(1);
    column->addLayout(backRow);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(20, 14, 20, 0);
    header->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto *icon = new AddonSymbolLabel(m_descriptor.icon, QString(), Typo::display, Color::textSecondary(), false, page);
    icon->setFixedWidth(40);
    titleRow->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    auto *name = plainLabel(localized(m_descriptor.name), Typo::title, page, false, QFont::DemiBold);
    name->setObjectName(QStringLiteral("addon-detail-name"));
    names->addWidget(name);
    names->addWidget(plainLabel(localized(m_descriptor.summary), Typo::bodyLarge, page));
    titleRow->addLayout(names, 1);
    header->addLayout(titleRow);

    auto *scopeRow = new QHBoxLayout;
    scopeRow->setSpacing(8);
    scopeRow->addWidget(new AddonScopeBadge(m_descriptor.scope, page));
    scopeRow->addStretch(1);
    scopeRow->addWidget(plainLabel(QStringLiteral("v") + m_descriptor.version, Typo::bodyLarge, page));
    header->addLayout(scopeRow);

    m_actionRow = new QHBoxLayout;
    m_actionRow->setSpacing(8);
    header->addLayout(m_actionRow);
    m_dynamicRows = new QVBoxLayout;
    m_dynamicRows->setSpacing(12);
    header->addLayout(m_dynamicRows);
    column->addLayout(header);

    buildForm(column);
    column->addStretch(1);

    AddonsState &addons = m_state.addons();
    auto redraw = [this] { refresh(); };
    addons.addonsLoaded.onChanged(this, redraw);
    addons.addonOperationInProgress.onChanged(this, redraw);
    addons.addonError.onChanged(this, redraw);
    addons.enabledAddonIDs.onChanged(this, redraw);
    addons.aiSubscriptionAccessProjection.onChanged(this, redraw);
    addons.timesheetAccessProjection.onChanged(this, redraw);
    addons.aiSubscriptionDiscoveryError.onChanged(this, redraw);
    addons.timesheetDiscoveryError.onChanged(this, redraw);
    addons.addonProjectionGeneration.onChanged(this, redraw);
    m_state.addonFeatures().workClockOperationInProgress.onChanged(this, redraw);
    refresh();
}

void AddonStoreDetailView::buildForm(QVBoxLayout *column)
{
    auto *form = new QWidget(this);
    auto *sections = new QVBoxLayout(form);
    sections->setContentsMargins(20, 16, 20, 20);
    sections->setSpacing(16);

    QGroupBox *features = section(localized(QStringLiteral("What you can do")), form);
    features->setObjectName(QStringLiteral("addon-detail-features"));
    for (const QString &feature : m_descriptor.features)
        features->layout()->addWidget(new AddonSymbolLabel(QStringLiteral("checkmark"), localized(feature),
                                                           Typo::bodyLarge, Color::textSecondary(), true, features));
    sections->addWidget(features);

    QGroupBox *privacy = section(localized(QStringLiteral("Privacy & data")), form);
    privacy->setObjectName(QStringLiteral("addon-detail-privacy"));
    privacy->layout()->addWidget(plainLabel(scopeDescription(m_descriptor.scope), Typo::bodyLarge, privacy));
    for (const QString &note : m_descriptor.privacyNotes)
        privacy->layout()->addWidget(plainLabel(localized(note), Typo::body, privacy));
    sections->addWidget(privacy);

    QGroupBox *uses = section(localized(QStringLiteral("Reads, writes & destinations")), form);
    uses->setObjectName(QStringLiteral("addon-detail-data-uses"));
    if (m_descriptor.dataUses.isEmpty())
        uses->layout()->addWidget(
            plainLabel(localized(QStringLiteral("Data use has not been declared for this add-on.")), Typo::bodyLarge,
                       uses));
    for (const AddonDataUse &use : m_descriptor.dataUses)
        uses->layout()->addWidget(new AddonDataUseRow(use, uses));
    sections->addWidget(uses);

    QGroupBox *notes = section(QString(), form);
    notes->setObjectName(QStringLiteral("addon-detail-installation-notes"));
    notes->layout()->setSpacing(8);
    if (m_descriptor.availability == AddonAvailability::optional) {
        QString explanation;
        const std::optional<AISubscriptionAccessProjection> access = m_state.addons().currentAISubscriptionAccess();
        if (m_descriptor.id == kTimesheets)
            explanation = QStringLiteral("Timesheet Tracker appears automatically for lab members while the shared "
                                         "tracker is enabled. Only administrators assign people and manage signatures.");
        else if (m_descriptor.id == kInvoices && (!access || access->supportsParticipants))
            explanation = QStringLiteral("Your lab administrator manages participation. Invoice Tracker appears "
                                         "automatically while the shared collection is enabled and you have access.");
        else
            explanation = QStringLiteral(
                "Installed add-ons always appear in your sidebar. Your saved data is kept when you uninstall.");
        notes->layout()->addWidget(plainLabel(localized(explanation), Typo::body, notes));
        for (const QString &note : m_descriptor.installationNotes)
            notes->layout()->addWidget(plainLabel(localized(note), Typo::body, notes));
    }
    notes->layout()->addWidget(new AddonSymbolLabel(QStringLiteral("shippingbox"),
                                                    localized(QStringLiteral(
                                                        "Included in the app. No extra download is needed.")),
                                                    Typo::body, Color::textSecondary(), true, notes));
    sections->addWidget(notes);
    column->addWidget(form);
}

void AddonStoreDetailView::setSpaceActive(bool active)
{
    m_isActive = active;
    refresh();
}

bool AddonStoreDetailView::controlsDisabled() const
{
    const AddonsState &addons = m_state.addons();
    return !m_isActive || m_changingInstallation
        || (m_descriptor.availability == AddonAvailability::optional && !addons.addonsLoaded.get())
        || addons.addonOperationInProgress.get() || m_state.addonFeatures().workClockOperationInProgress.get();
}

bool AddonStoreDetailView::isTeamChatAvailable() const
{
    return m_state.addonOperations().isTeamChatAvailable();
}

bool AddonStoreDetailView::opensChatSpace() const
{
    return m_descriptor.destination.isSpace(AppMode::teamChat);
}

void AddonStoreDetailView::open()
{
    if (controlsDisabled())
        return;
    if (opensChatSpace() && !isTeamChatAvailable()) {
        m_state.navigation().settingsSelectedPage.set(SettingsPage::team);
        m_state.navigation().showSettings.set(true);
        return;
    }
    m_state.addonOperations().openAddon(m_descriptor.id);
}

void AddonStoreDetailView::setInstalled(bool installed)
{
    if (controlsDisabled() || m_descriptor.availability == AddonAvailability::included)
        return;
    m_changingInstallation = true;
    refresh();
    // Not bound to the page: the change runs to its end even when the store is
    // rebuilt meanwhile.
    QPointer<AddonStoreDetailView> page(this);
    m_state.addonOperations().setAddonEnabled(m_descriptor.id, installed).then(Continuation::host(), Continuation::guarded(&m_state, [page](bool) {
        if (!page)
            return;
        page->m_changingInstallation = false;
        page->refresh();
    }));
}

QWidget *AddonStoreDetailView::addButton(const QString &title, const QString &identifier, bool primary,
                                         std::function<void()> action)
{
    auto *button = new QPushButton(title, this);
    button->setObjectName(identifier);
    AddonActionButtonStyle::apply(button, primary);
    connect(button, &QPushButton::clicked, this, std::move(action));
    m_actionRow->addWidget(button);
    return button;
}

void AddonStoreDetailView::addNote(const QString &text)
{
    QLabel *note = plainLabel(text, Typo::bodyLarge, this);
    note->setObjectName(QStringLiteral("addon-store-note"));
    m_actionRow->addWidget(note, 1);
}

void AddonStoreDetailView::addActions()
{
    AddonsState &addons = m_state.addons();
    AddonOperations &operations = m_state.addonOperations();
    const QString &id = m_descriptor.id;
    auto openThis = [this] { m_state.addonOperations().openAddon(m_descriptor.id); };

    if (id == kTimesheets) {
        const std::optional<TimesheetAccessProjection> access = addons.currentTimesheetAccess();
        if (access && (access->installed || access->canConfigure)) {
            addButton(access->installed ? localized(QStringLiteral("Open add-on"))
                                        : localized(QStringLiteral("Set Up Shared Tracker…")),
                      QStringLiteral("addon-store-open"), true, openThis);
        } else if (!access) {
            addButton(localized(QStringLiteral("Refresh tracker")), QStringLiteral("addon-store-refresh"), true, [this] {
                if (m_state.addonOperations().reactions.refreshTimesheetAccess)
                    m_state.addonOperations().reactions.refreshTimesheetAccess();
            });
            addNote(addons.timesheetDiscoveryError.get().value_or(
                localized(QStringLiteral("Connect to your lab to check Timesheet Tracker access."))));
        } else {
            addNote(localized(QStringLiteral("Ask a lab administrator to enable Timesheet Tracker for your lab.")));
        }
        return;
    }

    const std::optional<AISubscriptionAccessProjection> invoiceAccess = addons.currentAISubscriptionAccess();
    if (id == kInvoices && (!invoiceAccess || invoiceAccess->supportsParticipants)) {
        if (operations.canOpenAISubscriptions()) {
            addButton(addons.effectiveEnabledAddonIDs().contains(id)
                          ? localized(QStringLiteral("Open add-on"))
                          : localized(QStringLiteral("Set Up Shared Collection…")),
                      QStringLiteral("addon-store-open"), true, openThis);
        } else if (!invoiceAccess) {
            addButton(localized(QStringLiteral("Refresh collection")), QStringLiteral("addon-store-refresh"), true,
                      [this] {
                          if (m_state.addonOperations().reactions.refreshAISubscriptionAccess)
                              m_state.addonOperations().reactions.refreshAISubscriptionAccess();
                      });
            addNote(addons.aiSubscriptionDiscoveryError.get().value_or(
                localized(QStringLiteral("Connect to your lab to check Invoice Tracker access."))));
        } else {
            addNote(invoiceAccess->canAccess
                        ? localized(QStringLiteral("Ask a lab administrator to enable Invoice Tracker for your lab."))
                        : localized(QStringLiteral("Ask a lab administrator to add you to Invoice Tracker.")));
        }
        return;
    }

    const bool included = m_descriptor.availability == AddonAvailability::included;
    if (!included && !addons.effectiveEnabledAddonIDs().contains(id)) {
        addButton(localized(QStringLiteral("Install")), QStringLiteral("addon-store-install"), true,
                  [this] { setInstalled(true); });
        return;
    }
    const bool setUp = opensChatSpace() && !isTeamChatAvailable();
    addButton(setUp ? localized(QStringLiteral("Set Up")) : localized(QStringLiteral("Open add-on")),
              QStringLiteral("addon-store-open"), true, [this] { open(); });
    if (included) {
        auto *badge = new AddonInstallationBadge(AddonAvailability::included, true, this);
        badge->setObjectName(QStringLiteral("addon-store-included"));
        m_actionRow->addWidget(badge);
    } else {
        addButton(localized(QStringLiteral("Uninstall")), QStringLiteral("addon-store-uninstall"), false,
                  [this] { setInstalled(false); });
    }
}

void AddonStoreDetailView::refresh()
{
    clearLayout(m_actionRow);
    clearLayout(m_dynamicRows);
    m_back->setEnabled(m_isActive);

    auto *actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("addon-store-actions"));
    QHBoxLayout *outerRow = m_actionRow;
    m_actionRow = new QHBoxLayout(actions);
    m_actionRow->setContentsMargins(0, 0, 0, 0);
    m_actionRow->setSpacing(8);
    addActions();
    actions->setEnabled(!controlsDisabled());
    outerRow->addWidget(actions);
    if (m_changingInstallation) {
        auto *spinner = new QProgressBar(this);
        spinner->setObjectName(QStringLiteral("addon-store-spinner"));
        spinner->setRange(0, 0);
        spinner->setMaximumWidth(60);
        spinner->setAccessibleName(localized(QStringLiteral("Updating installation")));
        outerRow->addWidget(spinner);
    }
    outerRow->addStretch(1);
    m_actionRow = outerRow;

    if (opensChatSpace() && !isTeamChatAvailable()) {
        QLabel *hint = plainLabel(
            localized(QStringLiteral("Set up Chat in Collaboration settings to use shared conversations.")),
            Typo::bodyLarge, this);
        hint->setObjectName(QStringLiteral("addon-store-chat-hint"));
        m_dynamicRows->addWidget(hint);
    }
    if (const std::optional<QString> &error = m_state.addons().addonError.get()) {
        auto *notice = new AddonErrorNotice(*error, this);
        notice->setObjectName(QStringLiteral("addon-error-notice"));
        m_dynamicRows->addWidget(notice);
    }
}
