#pragma once

#include "addons/AddonOperations.h"
#include "addons/AddonResources.h"
#include "ai/BackgroundMailIntelligence.h"
#include "classifiers/MailClassifierTraining.h"
#include "mail/ReviewQueueLoader.h"
#include "state/AccountAdditions.h"
#include "state/AccountBootstrap.h"
#include "state/AccountConnectionState.h"
#include "state/AccountSessionBoundary.h"
#include "state/AccountSessionState.h"
#include "state/AccountStore.h"
#include "state/AccountSwitching.h"
#include "state/AddonFeaturesState.h"
#include "state/AddonsState.h"
#include "state/AppStateBinding.h"
#include "state/AppearanceState.h"
#include "state/AssistantConnectionTest.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantPresentationState.h"
#include "state/AssistantSettingsState.h"
#include "state/CalendarSettingsState.h"
#include "state/ClassifierSettingsState.h"
#include "state/CollaborationAccessState.h"
#include "state/CollaborationSessionState.h"
#include "state/CollaborationSyncStatusState.h"
#include "state/CredentialState.h"
#include "state/FolderScopeState.h"
#include "state/GraphReauthentication.h"
#include "state/KeyboardSettingsState.h"
#include "state/LocalMutationQueue.h"
#include "state/MailConnectionTest.h"
#include "state/MailSyncStatusState.h"
#include "state/MailViewState.h"
#include "state/MessageSummaryState.h"
#include "state/NavigationState.h"
#include "state/NotesViewState.h"
#include "state/NotificationSettingsState.h"
#include "state/ObservableProperty.h"
#include "state/PeopleViewState.h"
#include "state/ProjectsState.h"
#include "state/SharedRecordsState.h"
#include "state/SidebarLayoutState.h"
#include "state/TagState.h"
#include "state/TeamChatViewState.h"
#include "state/TaskViewState.h"
#include "state/TodayState.h"
#include "sync/MailSyncDriver.h"

#include <QObject>

#include <memory>

class SidebarOperations;

// The observable state of the open account: the composition root every view
// and feature reaches the account through. One instance per account session,
// on the main thread; an account switch builds a new one.
//
// Each feature keeps its properties and operations in a feature state class
// of its own (NavigationState, CalendarSettingsState, ...) that AppState owns
// and hands out by reference. A feature class:
//  - is constructed with the AppState, and may reach sibling features through
//    it once construction has finished (change handlers only run later);
//  - declares its properties as public ObservableProperty members, installs
//    their change handlers in its constructor (persistence through
//    StatePersistence::persist or a handler of its own), and reads its stored
//    values in restore(), which stores them silently (restore()) or through
//    the setter where the restored value must be written back;
//  - starts asynchronous work with the session stamp it captured
//    (accountSessionBoundary()) and applies results only while
//    isCurrentSession() still holds.
// Adding a feature: create its class in the feature's area, add a member and
// accessor in the "Features" block below, construct it and call its restore()
// in AppState.cpp in the order the groups are read.
class AppState : public QObject
{
    Q_OBJECT
public:
    explicit AppState(AppStateBinding binding, QObject *parent = nullptr);
    ~AppState() override;

    // ==== Identity (fixed for the life of the state) ====
    UserDefaults &accountDefaults() { return m_binding.accountDefaults; }
    UserDefaults &sharedDefaults() { return m_binding.sharedDefaults; }
    UserDefaults &standardDefaults() { return m_binding.standardDefaults; }
    QUuid accountProfileID() const { return m_binding.accountProfileID; }
    const MailAccountPaths &accountPaths() const { return m_binding.accountPaths; }
    const std::optional<QString> &accountInitializationError() const { return m_binding.accountInitializationError; }
    bool isStandaloneDemoMode() const { return m_binding.isStandaloneDemoMode; }
    bool isDemo() const { return m_binding.isDemo; }
    Clock &clock() const { return *m_binding.clock; }
    std::shared_ptr<Clock> sharedClock() const { return m_binding.clock; }
    std::shared_ptr<DelayScheduler> delayScheduler() const { return m_binding.delayScheduler; }
    // Null only in tests that touch no secret.
    CredentialStorage *credentialStorage() const { return m_binding.credentialStorage; }
    // Null only in tests that use no account registry.
    MailAccountRegistry *accountRegistry() const { return m_binding.accountRegistry; }
    std::shared_ptr<LanguageModelService> languageModels() const { return m_binding.languageModels; }
    LocalModelRuntime &localModelRuntime() const { return *m_binding.localModelRuntime; }
    // Null unless a test installed one: the network clients are used then.
    std::shared_ptr<MailTransportFactory> mailTransportFactory() const { return m_binding.mailTransports; }
    AccountSessionServices &sessionServices() const { return *m_binding.sessionServices; }

    // ==== Session ====
    const AccountSessionBoundary &accountSessionBoundary() const { return m_sessionBoundary; }
    // True while `captured` is this state's session and it is still active.
    bool isCurrentSession(const AccountSessionBoundary &captured) const
    {
        return m_sessionBoundary.isActive && captured.id == m_sessionBoundary.id;
    }
    // Ends the session before an account switch: work that captured it
    // applies nothing more (owners of session-bound access and discoveries
    // react to accountSessionEnded()).
    void invalidateAccountSession();
    // Revives the same session (same id) when a prepared switch or demo
    // deletion failed and this state stays in use; stamps captured before the
    // switch match again.
    void reactivateAccountSessionAfterFailedSwitch();

    ObservableProperty<CredentialStorageMode> credentialStorageMode;
    ObservableProperty<bool> requiresCredentialStorageDisclosure{false};

    LocalMutationQueue &localMutationQueue() { return *m_localMutationQueue; }

    // ==== Features ====
    AccountConnectionState &accountConnection() { return *m_accountConnection; }
    const AccountConnectionState &accountConnection() const { return *m_accountConnection; }
    CredentialState &credentials() { return *m_credentials; }
    const CredentialState &credentials() const { return *m_credentials; }
    AccountSessionState &accountSession() { return *m_accountSession; }
    const AccountSessionState &accountSession() const { return *m_accountSession; }
    AccountSwitching &accountSwitching() { return *m_accountSwitching; }
    const AccountSwitching &accountSwitching() const { return *m_accountSwitching; }
    AssistantSettingsState &assistantSettings() { return *m_assistantSettings; }
    const AssistantSettingsState &assistantSettings() const { return *m_assistantSettings; }
    AssistantConsentState &assistantConsent() { return *m_assistantConsent; }
    const AssistantConsentState &assistantConsent() const { return *m_assistantConsent; }
    AssistantConnectionTest &assistantConnectionTest() { return *m_assistantConnectionTest; }
    MessageSummaryState &messageSummaries() { return *m_messageSummaries; }
    NavigationState &navigation() { return *m_navigation; }
    SidebarLayoutState &sidebarLayout() { return *m_sidebarLayout; }
    AppearanceState &appearance() { return *m_appearance; }
    KeyboardSettingsState &keyboardSettings() { return *m_keyboardSettings; }
    ProjectsState &projects() { return *m_projects; }
    AddonsState &addons() { return *m_addons; }
    AddonFeaturesState &addonFeatures() { return *m_addonFeatures; }
    AddonOperations &addonOperations() { return *m_addonOperations; }
    AddonResources &addonResources() { return *m_addonResources; }
    AssistantPresentationState &assistantPresentation() { return *m_assistantPresentation; }
    AccountStore &accountStore() { return *m_accountStore; }
    MailViewState &mailView() { return *m_mailView; }
    FolderScopeState &folderScopes() { return *m_folderScopes; }
    TagState &tags() { return *m_tags; }
    NotificationSettingsState &notificationSettings() { return *m_notificationSettings; }
    ClassifierSettingsState &classifierSettings() { return *m_classifierSettings; }
    MailSyncStatusState &mailSyncStatus() { return *m_mailSyncStatus; }
    MailSyncDriver &mailSyncDriver() { return *m_mailSyncDriver; }
    BackgroundMailIntelligence &backgroundMailIntelligence() { return *m_backgroundMailIntelligence; }
    ReviewQueueLoader &reviewQueueLoader() { return *m_reviewQueueLoader; }
    MailClassifierTraining &classifierTraining() { return *m_classifierTraining; }
    TaskViewState &taskView() { return *m_taskView; }
    TodayState &today() { return *m_today; }
    NotesViewState &notesView() { return *m_notesView; }
    PeopleViewState &peopleView() { return *m_peopleView; }
    CalendarSettingsState &calendarSettings() { return *m_calendarSettings; }
    CollaborationSessionState &collaborationSession() { return *m_collaborationSession; }
    const CollaborationSessionState &collaborationSession() const { return *m_collaborationSession; }
    CollaborationAccessState &collaborationAccess() { return *m_collaborationAccess; }
    const CollaborationAccessState &collaborationAccess() const { return *m_collaborationAccess; }
    CollaborationSyncStatusState &collaborationSyncStatus() { return *m_collaborationSyncStatus; }
    const CollaborationSyncStatusState &collaborationSyncStatus() const { return *m_collaborationSyncStatus; }
    TeamChatViewState &teamChatView() { return *m_teamChatView; }
    SharedRecordsState &sharedRecords() { return *m_sharedRecords; }
    MailConnectionTest &mailConnectionTest() { return *m_mailConnectionTest; }
    GraphReauthentication &graphReauthentication() { return *m_graphReauthentication; }
    AccountAdditions &accountAdditions() { return *m_accountAdditions; }
    AccountBootstrap &accountBootstrap() { return *m_accountBootstrap; }
    SidebarOperations &sidebarOperations() { return *m_sidebarOperations; }
    using GraphReauthenticationOutcome = ::GraphReauthenticationOutcome;
    // The interactive Microsoft sign-in of this state (held by work running
    // on workers, hence shared).
    std::shared_ptr<GraphSignIn> graphSignIn() const;

signals:
    // The session was invalidated (account switch being prepared).
    void accountSessionEnded();
    // The session was revived after a failed switch: discoveries started
    // before it advance their generations and drop their results.
    void accountSessionReactivated();

private:
    AppStateBinding m_binding;
    AccountSessionBoundary m_sessionBoundary;
    LocalMutationQueue *m_localMutationQueue;

    // ==== Feature members ====
    std::unique_ptr<AccountConnectionState> m_accountConnection;
    std::unique_ptr<CredentialState> m_credentials;
    std::unique_ptr<AccountSessionState> m_accountSession;
    std::unique_ptr<AccountSwitching> m_accountSwitching;
    std::unique_ptr<AssistantSettingsState> m_assistantSettings;
    std::unique_ptr<AssistantConsentState> m_assistantConsent;
    std::unique_ptr<AssistantConnectionTest> m_assistantConnectionTest;
    std::unique_ptr<MessageSummaryState> m_messageSummaries;
    std::unique_ptr<NavigationState> m_navigation;
    std::unique_ptr<SidebarLayoutState> m_sidebarLayout;
    std::unique_ptr<AppearanceState> m_appearance;
    std::unique_ptr<KeyboardSettingsState> m_keyboardSettings;
    std::unique_ptr<ProjectsState> m_projects;
    std::unique_ptr<AddonsState> m_addons;
    std::unique_ptr<AddonFeaturesState> m_addonFeatures;
    std::unique_ptr<AddonOperations> m_addonOperations;
    std::unique_ptr<AddonResources> m_addonResources;
    std::unique_ptr<AssistantPresentationState> m_assistantPresentation;
    std::shared_ptr<AccountStore> m_accountStore;
    std::unique_ptr<MailViewState> m_mailView;
    std::unique_ptr<FolderScopeState> m_folderScopes;
    std::unique_ptr<TagState> m_tags;
    std::unique_ptr<NotificationSettingsState> m_notificationSettings;
    std::unique_ptr<ClassifierSettingsState> m_classifierSettings;
    std::unique_ptr<MailSyncStatusState> m_mailSyncStatus;
    std::unique_ptr<MailSyncDriver> m_mailSyncDriver;
    std::unique_ptr<BackgroundMailIntelligence> m_backgroundMailIntelligence;
    std::unique_ptr<ReviewQueueLoader> m_reviewQueueLoader;
    std::unique_ptr<MailClassifierTraining> m_classifierTraining;
    std::unique_ptr<TaskViewState> m_taskView;
    std::unique_ptr<TodayState> m_today;
    std::unique_ptr<NotesViewState> m_notesView;
    std::unique_ptr<PeopleViewState> m_peopleView;
    std::unique_ptr<CalendarSettingsState> m_calendarSettings;
    std::unique_ptr<CollaborationSessionState> m_collaborationSession;
    std::unique_ptr<CollaborationAccessState> m_collaborationAccess;
    std::unique_ptr<CollaborationSyncStatusState> m_collaborationSyncStatus;
    std::unique_ptr<TeamChatViewState> m_teamChatView;
    std::unique_ptr<SharedRecordsState> m_sharedRecords;
    std::unique_ptr<MailConnectionTest> m_mailConnectionTest;
    std::unique_ptr<GraphReauthentication> m_graphReauthentication;
    std::unique_ptr<AccountAdditions> m_accountAdditions;
    std::unique_ptr<AccountBootstrap> m_accountBootstrap;
    std::unique_ptr<SidebarOperations> m_sidebarOperations;
};
