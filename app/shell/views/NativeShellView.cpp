#include "shell/views/NativeShellView.h"

#include "design/ColorTokens.h"
#include "design/views/EmptyStateView.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"
#include "shell/core/NativeShellTitles.h"
#include "shell/core/ShellCommands.h"
#include "shell/core/ShellSearch.h"
#include "shell/views/AccountMenu.h"
#include "shell/views/ContentColumn.h"
#include "shell/views/NativeSidebar.h"
#include "shell/views/SpaceToolbarActions.h"
#include "state/AppState.h"
#include "update/AppUpdater.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSidebarMinimum = 190;
constexpr int kSidebarIdeal = 224;
constexpr int kSidebarMaximum = 320;
constexpr int kAssistantMinimum = 300;
constexpr int kAssistantMaximum = 460;
constexpr double kAssistantDefault = 340;

QIcon symbol(const QString &name)
{
    return SymbolIcons::icon(name, 16, Theme::color(Color::textPrimary()));
}

// "[*]" in a window title is Qt's modified-marker placeholder; a title made
// from outside text shows it literally.
QString literalWindowTitle(QString title)
{
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    return title;
}

} // namespace

NativeShellView::NativeShellView(AppState &state, AppUpdater &updater, QWidget *detail, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_updater(updater)
{
    setObjectName(QStringLiteral("nativeShell"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_sidebar = new NativeSidebar(state, m_splitter);
    m_sidebar->setMinimumWidth(kSidebarMinimum);
    m_sidebar->setMaximumWidth(kSidebarMaximum);
    m_content = new ContentColumn(detail, m_splitter);
    m_assistantPanel = buildAssistantPanel();
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_content);
    m_splitter->addWidget(m_assistantPanel);
    // Showing or hiding a side column narrows or widens the detail column.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    m_splitter->setSizes({kSidebarIdeal, 800, assistantIdealWidth()});
    column->addWidget(m_splitter, 1);

    watchState();
    refresh();
}

QWidget *NativeShellView::buildToolbar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("shellToolbar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);

    m_accountMenu = new AccountMenu(m_state, bar);
    m_leading = new SpaceToolbarActions(m_state, SpaceToolbarActions::Placement::leading, bar);
    m_trailing = new SpaceToolbarActions(m_state, SpaceToolbarActions::Placement::trailing, bar);

    m_sync = new QToolButton(bar);
    m_sync->setObjectName(QStringLiteral("syncNow"));
    m_sync->setText(localized(QStringLiteral("Sync now")));
    m_sync->setIcon(symbol(QStringLiteral("arrow.clockwise")));
    m_sync->setAutoRaise(true);
    connect(m_sync, &QToolButton::clicked, this, [this] { ShellCommands::syncNow(m_state); });

    m_assistant = new QToolButton(bar);
    m_assistant->setObjectName(QStringLiteral("assistantToggle"));
    m_assistant->setText(localized(QStringLiteral("Assistant")));
    m_assistant->setIcon(symbol(QStringLiteral("sidebar.trailing")));
    m_assistant->setAutoRaise(true);
    connect(m_assistant, &QToolButton::clicked, this,
            [this] { m_state.assistantPresentation().showAIChat.set(!m_state.assistantPresentation().showAIChat()); });

    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("shellSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(180);
    m_search->setMaximumWidth(280);
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString &typed) { ShellSearch::setText(m_state, m_searchQuery, typed); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (ShellSearch::submit(m_state, m_searchQuery))
            m_search->clear();
    });

    row->addWidget(m_accountMenu);
    row->addWidget(m_leading);
    row->addStretch(1);
    row->addWidget(m_trailing);
    row->addWidget(m_sync);
    row->addWidget(m_assistant);
    row->addWidget(m_search);
    return bar;
}

QWidget *NativeShellView::buildAssistantPanel()
{
    auto *panel = new QWidget(m_splitter);
    panel->setObjectName(QStringLiteral("assistantPanel"));
    panel->setMinimumWidth(kAssistantMinimum);
    panel->setMaximumWidth(kAssistantMaximum);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 8, 8, 8);

    auto *header = new QHBoxLayout;
    header->addStretch(1);
    auto *close = new QToolButton(panel);
    close->setObjectName(QStringLiteral("assistantPanelClose"));
    close->setIcon(symbol(QStringLiteral("xmark")));
    close->setToolTip(localized(QStringLiteral("Hide the assistant")));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { setAssistantPresented(false); });
    header->addWidget(close);
    layout->addLayout(header);

    layout->addWidget(new EmptyStateView(QStringLiteral("sparkles"), QStringLiteral("Assistant"),
                                         QStringLiteral("The assistant is not available in this version yet."),
                                         panel),
                      1);
    return panel;
}

bool NativeShellView::assistantPresented() const
{
    return m_state.assistantPresentation().showAIChat() && m_state.navigation().mode() != AppMode::intelligence;
}

void NativeShellView::setAssistantPresented(bool presented)
{
    m_state.assistantPresentation().showAIChat.set(presented);
}

int NativeShellView::assistantIdealWidth() const
{
    const double stored = m_state.standardDefaults().number(assistantWidthKey).value_or(kAssistantDefault);
    if (!std::isfinite(stored))
        return static_cast<int>(kAssistantDefault);
    return static_cast<int>(std::clamp(stored, double(kAssistantMinimum), double(kAssistantMaximum)));
}

void NativeShellView::watchState()
{
    const auto watch = [this](auto &property) { property.onChanged(this, [this] { scheduleRefresh(); }); };
    NavigationState &navigation = m_state.navigation();
    watch(navigation.mode);
    watch(navigation.showSettings);
    watch(navigation.settingsSelectedPage);
    watch(navigation.launchPhase);
    watch(m_state.assistantPresentation().showAIChat);
    TeamChatViewState &chat = m_state.teamChatView();
    watch(chat.teamChatActivityOpen);
    watch(chat.teamChatSearchQuery);
    TaskViewState &tasks = m_state.taskView();
    watch(tasks.taskPageSection);
    watch(tasks.todoScope);
    watch(tasks.dueTodoCount);
    watch(tasks.taskSearchQuery);
    watch(m_state.mailView().filters);
    watch(m_state.mailView().adminTotalCount);
    watch(m_state.mailView().adminUnreadCount);
    watch(m_state.peopleView().peopleSearchQuery);
    watch(m_state.peopleView().people);
    watch(m_state.addons().selectedAddonID);
    watch(m_state.addons().enabledAddonIDs);
    watch(m_state.folderScopes().reviewDueCount);
    MailSyncStatusState &sync = m_state.mailSyncStatus();
    watch(sync.visibleMailTotal);
    watch(sync.recentPending);
    watch(sync.isSyncing);
    watch(m_state.assistantConsent().aiWindow);
    watch(m_state.projects().grants);
    watch(m_state.projects().selectedGrantId);
    watch(m_state.notesView().noteThreadItems);
    SharedRecordsState &shared = m_state.sharedRecords();
    watch(shared.projectsOwnership);
    watch(shared.selectedTeamProjectID);
    watch(shared.teamProjects);
    watch(shared.notepadOwnership);
    watch(shared.teamNotepadActiveRoots);
    watch(shared.peopleOwnership);
    watch(shared.teamPeople);
    watch(shared.teamCollaborationMembers);
    watch(shared.teamActiveMemberIDs);
    CollaborationSessionState &session = m_state.collaborationSession();
    watch(session.teamWorkspaceName);
    watch(session.teamServerURL);
    watch(session.teamWorkspaceID);
    watch(session.teamToken);
    watch(session.teamRole);
    watch(session.demoCollaborationReady);
    CollaborationAccessState &access = m_state.collaborationAccess();
    watch(access.teamPeopleEnabled);
    watch(access.teamProjectsEnabled);
    watch(access.teamNotepadEnabled);
    watch(access.teamFeatureAccess);
    watch(m_state.collaborationSyncStatus().teamCollaborationMutationsSuspended);
    AccountConnectionState &connection = m_state.accountConnection();
    watch(connection.serverURL);
    watch(connection.username);
    watch(connection.password);
}

void NativeShellView::scheduleRefresh()
{
    m_refreshLater.schedule();
}

void NativeShellView::refresh()
{
    m_refreshLater.cancel();
    refreshTitle();
    refreshSearch();
    refreshButtons();
    m_assistantPanel->setVisible(assistantPresented());
}

void NativeShellView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The Today subtitle names the date: read it again whenever the window
    // comes back.
    refreshTitle();
}

void NativeShellView::refreshTitle()
{
    m_title = NativeShellTitles::title(m_state);
    m_subtitle = NativeShellTitles::subtitle(m_state);
    if (QWidget *top = window())
        top->setWindowTitle(literalWindowTitle(NativeShellTitles::windowTitle(m_title, m_subtitle)));
}

void NativeShellView::refreshSearch()
{
    const bool shown = ShellSearch::isShown(m_state);
    m_search->setVisible(shown);
    m_search->setEnabled(ShellSearch::isEnabled(m_state));
    m_search->setPlaceholderText(ShellSearch::prompt(m_state.navigation().mode()));
    const QString text = ShellSearch::text(m_state, m_searchQuery);
    if (m_search->text() != text)
        m_search->setText(text);
}

void NativeShellView::refreshButtons()
{
    // Until the synchronisation pass is installed the button cannot start
    // one; it says so instead of pretending.
    m_sync->setEnabled(ShellCommands::canSyncFromToolbar(m_state));
    m_sync->setToolTip(ShellCommands::pendingOperations().syncNow
                           ? localized(QStringLiteral("Sync now (Ctrl+R)"))
                           : localized(QStringLiteral("Mail synchronisation is not available in this version yet.")));

    const bool showing = m_state.assistantPresentation().showAIChat();
    m_assistant->setEnabled(m_state.navigation().mode() != AppMode::intelligence
                            && !m_state.navigation().showSettings());
    m_assistant->setToolTip(showing ? localized(QStringLiteral("Hide the assistant (Ctrl+Shift+A)"))
                                    : localized(QStringLiteral("Show the assistant (Ctrl+Shift+A)")));
}
