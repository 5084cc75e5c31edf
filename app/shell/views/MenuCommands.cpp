#include "shell/views/MenuCommands.h"

#include "addons/AddonDescriptor.h"
#include "design/views/LiteralMenuText.h"
#include "domain/Localized.h"
#include "notes/PrivateNotepadSectionCreation.h"
#include "shell/ShortcutBinder.h"
#include "shell/core/AppStateHolder.h"
#include "shell/core/ShellCommands.h"
#include "state/AppState.h"
#include "update/AppUpdater.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

QString bindableTitle(BindableAction action)
{
    switch (action) {
    case BindableAction::commandPalette:
        return localized(QStringLiteral("Command Palette\u2026"));
    case BindableAction::searchEverything:
        return localized(QStringLiteral("Search Everything\u2026"));
    case BindableAction::addToNotebook:
        return localized(QStringLiteral("Add to Notebook\u2026"));
    case BindableAction::logWork:
        return localized(QStringLiteral("Log What You're Working On\u2026"));
    case BindableAction::makeTaskFromEmail:
        return localized(QStringLiteral("Make Task from Email"));
    case BindableAction::syncNow:
        return localized(QStringLiteral("Sync Now"));
    case BindableAction::toggleAssistant:
        return localized(QStringLiteral("Show Assistant Sidebar"));
    case BindableAction::previousEmail:
        return localized(QStringLiteral("Previous Email"));
    case BindableAction::nextEmail:
        return localized(QStringLiteral("Next Email"));
    case BindableAction::shortcutHelp:
        return localized(QStringLiteral("Keyboard Shortcuts"));
    }
    return QString();
}

// Present and enabled, or absent: hidden and disabled, so that its shortcut
// cannot act either.
void setPresent(QAction *action, bool present, bool enabled)
{
    action->setVisible(present);
    action->setEnabled(present && enabled);
}

} // namespace

MenuCommands::MenuCommands(QMainWindow &window, AppStateHolder &holder, AppUpdater &updater)
    : QObject(&window)
    , m_window(window)
    , m_holder(holder)
    , m_updater(updater)
{
    buildMenus();
    attach(holder.current());
    connect(&holder, &AppStateHolder::replaced, this, [this](AppState *next) {
        if (next)
            attach(*next);
    });
    updater.canCheckForUpdates.onChanged(this, [this] { refresh(); });
}

MenuCommands::~MenuCommands() = default;

AppState &MenuCommands::state() const
{
    return m_holder.current();
}

QAction *MenuCommands::action(BindableAction bindable) const
{
    return m_binder ? m_binder->action(bindable) : nullptr;
}

void MenuCommands::buildMenus()
{
    QMenuBar *bar = m_window.menuBar();
    m_file = bar->addMenu(localized(QStringLiteral("&File")));
    m_edit = bar->addMenu(localized(QStringLiteral("&Edit")));
    m_view = bar->addMenu(localized(QStringLiteral("&View")));
    m_help = bar->addMenu(localized(QStringLiteral("&Help")));
    for (QMenu *menu : {m_file, m_edit, m_view, m_help})
        connect(menu, &QMenu::aboutToShow, this, &MenuCommands::refresh);

    // File: the new item's title and action follow the space.
    m_newItem = m_file->addAction(QString());
    m_newItem->setObjectName(QStringLiteral("newItem"));
    m_newItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_newItem, &QAction::triggered, this, [this] {
        AppState &current = state();
        const bool settingsClosed = !current.navigation().showSettings.get();
        const AppMode mode = current.navigation().mode.get();
        if (settingsClosed && mode == AppMode::intelligence)
            current.assistantPresentation().intelligenceNewChatRequest.mutate([](qint64 &request) { ++request; });
        else if (settingsClosed && mode == AppMode::calendar)
            current.navigation().newEventRequest.mutate([](qint64 &request) { ++request; });
        else if (settingsClosed && mode == AppMode::mail)
            ShellCommands::newMail(current);
        else
            ShellCommands::newTask(current);
    });
    placeBindable(m_file, BindableAction::addToNotebook);
    placeBindable(m_file, BindableAction::logWork);
    m_stopWork = m_file->addAction(localized(QStringLiteral("Stop Work for Today")));
    m_stopWork->setObjectName(QStringLiteral("stopWork"));
    m_stopWork->setShortcut(QKeySequence(Qt::META | Qt::CTRL | Qt::Key_S));
    connect(m_stopWork, &QAction::triggered, this, [this] { ShellCommands::stopWorkForToday(state()); });
    m_quickLog = m_file->addAction(QString());
    m_quickLog->setObjectName(QStringLiteral("quickCaptureLog"));
    connect(m_quickLog, &QAction::triggered, this,
            [this] { ShellCommands::presentQuickCapture(state(), GlobalHotKeys::Kind::log); });
    m_quickAsk = m_file->addAction(QString());
    m_quickAsk->setObjectName(QStringLiteral("quickCaptureAsk"));
    connect(m_quickAsk, &QAction::triggered, this,
            [this] { ShellCommands::presentQuickCapture(state(), GlobalHotKeys::Kind::ask); });
    placeBindable(m_file, BindableAction::makeTaskFromEmail);

    // Edit: the settings close the menu, as the desktop's editors put their
    // preferences last in Edit.
    placeBindable(m_edit, BindableAction::searchEverything);
    placeBindable(m_edit, BindableAction::commandPalette);
    m_edit->addSeparator();
    m_settings = m_edit->addAction(localized(QStringLiteral("Settings\u2026")));
    m_settings->setObjectName(QStringLiteral("settings"));
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_settings->setMenuRole(QAction::PreferencesRole);
    connect(m_settings, &QAction::triggered, this, [this] { state().navigation().showSettings.set(true); });

    // View: the space and add-on items go before m_spacesEnd.
    m_spacesEnd = m_view->addSeparator();
    placeBindable(m_view, BindableAction::toggleAssistant);
    m_view->addSeparator();
    placeBindable(m_view, BindableAction::previousEmail);
    placeBindable(m_view, BindableAction::nextEmail);
    m_view->addSeparator();
    m_weeklyRecap = m_view->addAction(localized(QStringLiteral("Weekly Recap")));
    m_weeklyRecap->setObjectName(QStringLiteral("weeklyRecap"));
    connect(m_weeklyRecap, &QAction::triggered, this, [this] { ShellCommands::openWeeklyRecap(state()); });
    m_view->addSeparator();
    placeBindable(m_view, BindableAction::syncNow);

    // Help.
    placeBindable(m_help, BindableAction::shortcutHelp);
    m_help->addSeparator();
    m_checkForUpdates = m_help->addAction(localized(QStringLiteral("Check for Updates\u2026")));
    m_checkForUpdates->setObjectName(QStringLiteral("checkForUpdates"));
    connect(m_checkForUpdates, &QAction::triggered, this, [this] { m_updater.checkForUpdates(); });
}

void MenuCommands::placeBindable(QMenu *menu, BindableAction bindable)
{
    // A placeholder until the first binder arrives; replaceBinder swaps it.
    QAction *placeholder = menu->addAction(bindableTitle(bindable));
    placeholder->setObjectName(QStringLiteral("placeholder-") + toRaw(bindable));
    placeholder->setEnabled(false);
}

void MenuCommands::attach(AppState &state)
{
    delete m_stateScope;
    m_stateScope = new QObject(this);
    replaceBinder(state);
    observe(state);
    refresh();
}

void MenuCommands::replaceBinder(AppState &state)
{
    ShortcutBinder *previous = m_binder;
    m_binder = new ShortcutBinder(state.keyboardSettings(), &m_window);
    for (const BindableAction bindable : allBindableActions()) {
        QAction *next = m_binder->action(bindable);
        next->setText(bindableTitle(bindable));
        connect(next, &QAction::triggered, this, [this, bindable] { runBindable(bindable); });

        QAction *old = previous ? previous->action(bindable) : nullptr;
        if (!old) {
            const QString placeholderName = QStringLiteral("placeholder-") + toRaw(bindable);
            for (QMenu *menu : {m_file, m_edit, m_view, m_help}) {
                for (QAction *candidate : menu->actions()) {
                    if (candidate->objectName() == placeholderName)
                        old = candidate;
                }
            }
        }
        for (QMenu *menu : {m_file, m_edit, m_view, m_help}) {
            if (old && menu->actions().contains(old)) {
                menu->insertAction(old, next);
                menu->removeAction(old);
            }
        }
        // The binder made its actions children of the window: they go with
        // the state they were bound to.
        delete old;
    }
    delete previous;
}

void MenuCommands::observe(AppState &state)
{
    const auto refreshOnChange = [this](auto &property) { property.onChanged(m_stateScope, [this] { refresh(); }); };
    NavigationState &navigation = state.navigation();
    refreshOnChange(navigation.mode);
    refreshOnChange(navigation.showSettings);
    refreshOnChange(navigation.launchPhase);
    AddonsState &addons = state.addons();
    refreshOnChange(addons.enabledAddonIDs);
    refreshOnChange(addons.addonsLoaded);
    refreshOnChange(addons.addonProjectionGeneration);
    refreshOnChange(addons.notepadAddonOperationInProgress);
    AccountConnectionState &connection = state.accountConnection();
    refreshOnChange(connection.serverURL);
    refreshOnChange(connection.username);
    refreshOnChange(connection.password);
    refreshOnChange(connection.hasImported);
    refreshOnChange(state.mailSyncStatus().isSyncing);
    refreshOnChange(state.assistantPresentation().showAIChat);
    refreshOnChange(state.addonFeatures().workClockOperationInProgress);
    refreshOnChange(state.addonFeatures().workSessionsToday);
    refreshOnChange(state.keyboardSettings().globalCaptureBinding);
    refreshOnChange(state.keyboardSettings().globalAskCaptureBinding);
    refreshOnChange(state.sidebarLayout().sidebarModeOrder);
    refreshOnChange(state.mailView().selectedEmailID);
    refreshOnChange(state.mailView().emails);
    refreshOnChange(state.collaborationAccess().teamChatEnabled);
    refreshOnChange(state.collaborationAccess().teamFeatureAccess);
    refreshOnChange(state.collaborationSession().teamServerURL);
    refreshOnChange(state.collaborationSession().teamWorkspaceID);
    connect(&state, &AppState::accountSessionEnded, m_stateScope, [this] { refresh(); });
    connect(&state, &AppState::accountSessionReactivated, m_stateScope, [this] { refresh(); });
}

void MenuCommands::runBindable(BindableAction bindable)
{
    AppState &current = state();
    switch (bindable) {
    case BindableAction::commandPalette:
        current.navigation().showCommandPalette.set(true);
        return;
    case BindableAction::searchEverything:
        ShellCommands::openGlobalSearch(current, std::nullopt);
        return;
    case BindableAction::addToNotebook:
        ShellCommands::addToNotebook(current);
        return;
    case BindableAction::logWork:
        ShellCommands::presentQuickCapture(current, GlobalHotKeys::Kind::log);
        return;
    case BindableAction::makeTaskFromEmail:
        ShellCommands::makeTaskFromSelectedEmail(current);
        return;
    case BindableAction::syncNow:
        ShellCommands::syncNow(current);
        return;
    case BindableAction::toggleAssistant:
        ShellCommands::toggleAssistant(current);
        return;
    case BindableAction::previousEmail:
        ShellCommands::selectAdjacentEmail(current, -1);
        return;
    case BindableAction::nextEmail:
        ShellCommands::selectAdjacentEmail(current, +1);
        return;
    case BindableAction::shortcutHelp:
        current.navigation().showShortcutHelp.set(true);
        return;
    }
}

void MenuCommands::refreshSpaceItems(AppState &current)
{
    struct Wanted
    {
        QString key;
        QString title;
        std::optional<QKeySequence> shortcut;
        std::function<void()> perform;
    };
    QList<Wanted> wanted;
    QList<AppMode> spaces = current.sidebarLayout().availableSidebarSpaces();
    spaces.append(AppMode::addons);
    for (const AppMode space : spaces) {
        wanted.append({QStringLiteral("mode-") + toRaw(space), title(space), QKeySequence(shortcut(space)),
                       [this, space] { ShellCommands::showSpace(state(), space); }});
    }
    for (const AddonDescriptor &addon : current.sidebarLayout().addonSidebarEntries()) {
        const QString id = addon.id;
        std::optional<QKeySequence> keys;
        if (const std::optional<AppMode> space = addon.destination.spaceMode())
            keys = QKeySequence(shortcut(*space));
        wanted.append({QStringLiteral("addon-") + id, literalMenuText(addon.name), keys,
                       [this, id] { ShellCommands::openAddon(state(), id); }});
    }

    bool same = wanted.size() == m_spaceItems.size();
    for (qsizetype i = 0; same && i < wanted.size(); ++i) {
        same = wanted.at(i).key == m_spaceItems.at(i).key && wanted.at(i).title == m_spaceItems.at(i).action->text()
            && wanted.at(i).shortcut.value_or(QKeySequence()) == m_spaceItems.at(i).action->shortcut();
    }
    if (same)
        return;

    // An item may be the one being triggered right now: let it finish first.
    for (const SpaceItem &item : std::as_const(m_spaceItems)) {
        m_view->removeAction(item.action);
        item.action->deleteLater();
    }
    m_spaceItems.clear();
    for (const Wanted &item : wanted) {
        auto *action = new QAction(item.title, m_view);
        action->setObjectName(item.key);
        if (item.shortcut)
            action->setShortcut(*item.shortcut);
        connect(action, &QAction::triggered, this, item.perform);
        m_view->insertAction(m_spacesEnd, action);
        m_spaceItems.append({action, item.key});
    }
}

void MenuCommands::refresh()
{
    AppState &current = state();
    const NavigationState &navigation = current.navigation();
    const bool ready = ShellCommands::isReady(current);
    const bool notepad = ShellCommands::addonEnabled(current, ShellCommands::notepadAddonID);
    const bool workTime = ShellCommands::addonEnabled(current, ShellCommands::workTimeAddonID);
    const bool notepadUsable = ready && PrivateNotepadSections::isNotepadAvailableForUse(current);
    const bool settingsClosed = !navigation.showSettings.get();
    const AppMode mode = navigation.mode.get();

    // File.
    if (settingsClosed && mode == AppMode::intelligence) {
        m_newItem->setText(localized(QStringLiteral("New Chat")));
        m_newItem->setEnabled(true);
    } else if (settingsClosed && mode == AppMode::calendar) {
        m_newItem->setText(localized(QStringLiteral("New Event")));
        m_newItem->setEnabled(current.accountConnection().isConfigured());
    } else if (settingsClosed && mode == AppMode::mail) {
        m_newItem->setText(localized(QStringLiteral("New Mail")));
        m_newItem->setEnabled(ShellCommands::canComposeNewMail(current));
    } else {
        m_newItem->setText(localized(QStringLiteral("New Task")));
        m_newItem->setEnabled(true);
    }
    setPresent(action(BindableAction::addToNotebook), notepad,
               notepadUsable && ShellCommands::canAddToNotebook(current));
    setPresent(action(BindableAction::logWork), notepad,
               notepadUsable && ShellCommands::canPresentQuickCapture(current));
    setPresent(m_stopWork, workTime, ShellCommands::canStopWorkForToday(current));
    const KeyboardSettingsState &keyboard = current.keyboardSettings();
    const QString logText = keyboard.globalCaptureBinding.get()
                                ? keyboard.globalCaptureBinding.get()->display
                                : GlobalCaptureBinding::defaultLog().display;
    const QString askText = keyboard.globalAskCaptureBinding.get()
                                ? keyboard.globalAskCaptureBinding.get()->display
                                : GlobalCaptureBinding::defaultAsk().display;
    m_quickLog->setText(literalMenuText(localizedFormat(QStringLiteral("Quick Capture \u2014 Log (%@)"), {logText})));
    m_quickAsk->setText(literalMenuText(localizedFormat(QStringLiteral("Quick Capture \u2014 Ask (%@)"), {askText})));
    setPresent(m_quickLog, notepad, notepadUsable && ShellCommands::canPresentQuickCapture(current));
    setPresent(m_quickAsk, true, ShellCommands::canPresentQuickCapture(current));
    action(BindableAction::makeTaskFromEmail)->setEnabled(ShellCommands::canMakeTaskFromSelectedEmail(current));

    // Edit.
    action(BindableAction::searchEverything)->setEnabled(ShellCommands::canOpenGlobalSearch(current));
    action(BindableAction::commandPalette)->setEnabled(ready);
    m_settings->setEnabled(ready);

    // View.
    refreshSpaceItems(current);
    QAction *assistant = action(BindableAction::toggleAssistant);
    assistant->setText(ShellCommands::assistantToggleTitle(current));
    assistant->setEnabled(mode != AppMode::intelligence);
    const bool adjacent = ShellCommands::canSelectAdjacentEmail(current);
    action(BindableAction::previousEmail)->setEnabled(adjacent);
    action(BindableAction::nextEmail)->setEnabled(adjacent);
    m_weeklyRecap->setEnabled(ShellCommands::canOpenWeeklyRecap(current));
    action(BindableAction::syncNow)->setEnabled(ShellCommands::canSyncNow(current));

    // Help.
    action(BindableAction::shortcutHelp)->setEnabled(ready);
    m_checkForUpdates->setEnabled(m_updater.canCheckForUpdates.get());
}
