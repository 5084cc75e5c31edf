#include "state/AppState.h"

#include "graph/GraphSignIn.h"
#include "shell/core/SidebarOperations.h"

AppState::AppState(AppStateBinding binding, QObject *parent)
    : QObject(parent)
    , credentialStorageMode(binding.credentialStorageMode)
    , m_binding(std::move(binding))
    , m_localMutationQueue(new LocalMutationQueue(this))
{
    // ==== Feature construction (every feature exists before any restores) ====
    m_accountConnection = std::make_unique<AccountConnectionState>(*this);
    m_credentials = std::make_unique<CredentialState>(*this);
    m_accountSession = std::make_unique<AccountSessionState>(*this);
    m_accountSwitching = std::make_unique<AccountSwitching>(*this);
    m_assistantSettings = std::make_unique<AssistantSettingsState>(*this);
    m_assistantConsent = std::make_unique<AssistantConsentState>(*this);
    m_assistantConnectionTest = std::make_unique<AssistantConnectionTest>(*this);
    m_messageSummaries = std::make_unique<MessageSummaryState>(*this);
    m_navigation = std::make_unique<NavigationState>(*this);
    m_sidebarLayout = std::make_unique<SidebarLayoutState>(*this);
    m_appearance = std::make_unique<AppearanceState>(*this);
    m_keyboardSettings = std::make_unique<KeyboardSettingsState>(*this);
    m_projects = std::make_unique<ProjectsState>(*this);
    m_addons = std::make_unique<AddonsState>(*this);
    m_addonFeatures = std::make_unique<AddonFeaturesState>(*this);
    m_addonOperations = std::make_unique<AddonOperations>(*this);
    m_addonResources = std::make_unique<AddonResources>(*this);
    m_assistantPresentation = std::make_unique<AssistantPresentationState>(*this);
    m_accountStore = AccountStore::forState(*this);
    m_mailView = std::make_unique<MailViewState>(*this);
    m_folderScopes = std::make_unique<FolderScopeState>(*this);
    m_tags = std::make_unique<TagState>(*this);
    m_notificationSettings = std::make_unique<NotificationSettingsState>(*this);
    m_classifierSettings = std::make_unique<ClassifierSettingsState>(*this);
    m_mailSyncStatus = std::make_unique<MailSyncStatusState>(*this);
    m_mailSyncDriver = std::make_unique<MailSyncDriver>(*this);
    m_backgroundMailIntelligence = std::make_unique<BackgroundMailIntelligence>(*this);
    m_reviewQueueLoader = std::make_unique<ReviewQueueLoader>(*this);
    m_classifierTraining = std::make_unique<MailClassifierTraining>(*this);
    m_taskView = std::make_unique<TaskViewState>(*this);
    m_today = std::make_unique<TodayState>(*this);
    m_notesView = std::make_unique<NotesViewState>(*this);
    m_peopleView = std::make_unique<PeopleViewState>(*this);
    m_calendarSettings = std::make_unique<CalendarSettingsState>(*this);
    m_collaborationSession = std::make_unique<CollaborationSessionState>(*this);
    m_collaborationAccess = std::make_unique<CollaborationAccessState>(*this);
    m_collaborationSyncStatus = std::make_unique<CollaborationSyncStatusState>(*this);
    m_teamChatView = std::make_unique<TeamChatViewState>(*this);
    m_sharedRecords = std::make_unique<SharedRecordsState>(*this);
    m_mailConnectionTest = std::make_unique<MailConnectionTest>(*this);
    m_graphReauthentication = std::make_unique<GraphReauthentication>(*this);
    m_accountAdditions = std::make_unique<AccountAdditions>(*this);
    m_accountBootstrap = std::make_unique<AccountBootstrap>(*this);
    m_sidebarOperations = std::make_unique<SidebarOperations>(*this);

    // ==== Restoring persisted values, in the order the groups are read ====
    // The account connection first: it reads the user name and the password,
    // and decides whether the storage disclosure holds back every secret.
    m_accountConnection->restore();
    m_accountSession->restore();
    // Before the consent: a repaired configuration voids the approvals.
    m_assistantSettings->restore();
    m_assistantConsent->restore();
    m_appearance->restore();
    m_assistantPresentation->restore();
    m_keyboardSettings->restore();
    m_tags->restore();
    m_folderScopes->restore();
    m_mailSyncStatus->restore();
    m_classifierSettings->restore();
    m_notificationSettings->restore();
    m_taskView->restore();
    m_today->restore();
    m_notesView->restore();
    m_peopleView->restore();
    // Reads the feed list: after the account connection decided whether the
    // storage disclosure holds back every secret.
    m_calendarSettings->restore();
    // The collaboration session before its feature switches, whose defaults
    // depend on an existing membership.
    m_collaborationSession->restore();
    m_collaborationAccess->restore();
    m_teamChatView->restore();
    m_sharedRecords->restore();
    // The sidebar layout and the last space go through their setters and are
    // written straight back; the space reads the collaboration session, so
    // these come after every other group.
    m_sidebarLayout->restore();
    m_navigation->restore();
}

AppState::~AppState()
{
    // A dropped state applies nothing more: its session ends here, silently
    // (no observer runs while the state is half gone), so work that checks
    // the stamp while the features are torn down sees it ended. Continuations
    // and delayed calls bound to the state or a feature are dropped with
    // their context objects, and the timers go with their owners.
    m_sessionBoundary.isActive = false;
}

std::shared_ptr<GraphSignIn> AppState::graphSignIn() const
{
    return m_binding.graphSignIn ? m_binding.graphSignIn : GraphSignIn::standard();
}

void AppState::invalidateAccountSession()
{
    if (!m_sessionBoundary.isActive)
        return;
    m_sessionBoundary.isActive = false;
    emit accountSessionEnded();
}

void AppState::reactivateAccountSessionAfterFailedSwitch()
{
    m_sessionBoundary.isActive = true;
    emit accountSessionReactivated();
}
