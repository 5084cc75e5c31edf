#include "AccountStateFixture.h"

#include "accounts/MailAccountProfile.h"
#include "state/AppStateFactory.h"
#include "state/CalendarFeedLoading.h"
#include "state/CalendarSettingsState.h"
#include "state/CollaborationAccessState.h"
#include "state/CollaborationSessionState.h"
#include "state/CredentialState.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Access = CollaborationAccessState;

const QString kLegacyList = CalendarFeedLoading::legacyFeedsAccount;
const QString kLegacyAddress = CalendarFeedLoading::legacyAddressAccount;
const QString kMarker = CalendarFeedLoading::legacyAdoptedKey;

// A feed list as an older version wrote it: upper-case identifier, spaces
// after the separators. Moved to the account's item byte for byte.
const QString kLabListText = QStringLiteral(
    R"([{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "Lab", "url": "webcal://example.org/lab.ics"}])");
const CalendarFeed kLabFeed{QUuid::fromString(QStringLiteral("{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}")),
                            QStringLiteral("Lab"), QStringLiteral("webcal://example.org/lab.ics")};

// The account's secrets and settings as a start-up finds them, and what it
// reads from them.
class StartupCollaborationAndFeedsTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        QDir().mkpath(path(QStringLiteral("tmp")));
        suites = std::make_shared<PreferenceSuites>(path(QStringLiteral("suites")));
    }

    QString feedsAccount() const { return CalendarFeedLoading::feedsAccount(profile.id); }
    QString tokenAccount() const
    {
        return QStringLiteral("team-sync-token:") + profile.id.toString(QUuid::WithoutBraces).toLower();
    }

    void storeSecret(const QString &account, const QString &text)
    {
        ASSERT_TRUE(storage->setPassword(text, account, CredentialStorageMode::keychain)) << account.toStdString();
    }

    // Every keyring call of `operation` on `account` fails as a locked
    // keyring's would; other calls pass.
    void failFor(const QString &operation, const QString &account)
    {
        backend->setScript([operation, account](const ScriptedSecretServiceBackend::Call &call,
                                                int) -> std::optional<SecretServiceBackend::Status> {
            if (call.operation == operation && call.account == account)
                return SecretServiceBackend::Status::failed(SecretServiceBackend::lockedCode);
            return std::nullopt;
        });
    }

    // The accounts the keyring was asked to look up since the last clear.
    QStringList lookedUp() const
    {
        QStringList accounts;
        for (const ScriptedSecretServiceBackend::Call &call : backend->calls()) {
            if (call.operation == u"lookup" && !accounts.contains(call.account))
                accounts.append(call.account);
        }
        return accounts;
    }

    // A state of the registered account as the fixture builds it, with the
    // given storage layout.
    std::unique_ptr<AppState> makeStateWithLayout(MailAccountStorageLayout layout, bool demo = false)
    {
        AppStateBinding binding(accountSuite(), demo ? accountSuite() : sharedSuite(), standardSuite(), profile.id);
        binding.accountPaths = registry->paths(profile);
        binding.accountPaths.storageLayout = layout;
        binding.isDemo = demo;
        binding.credentialStorageMode = storage->mode(demo);
        binding.credentialStorage = storage.get();
        binding.accountRegistry = registry.get();
        binding.clock = clock;
        binding.delayScheduler = scheduler;
        binding.languageModels = models;
        binding.localModelRuntime = localModels;
        return std::make_unique<AppState>(std::move(binding));
    }

    // A state built the way the application builds it, from `chosen`.
    std::unique_ptr<AppState> construct(MailAccountRegistry &chosen)
    {
        AppStateEnvironment environment;
        environment.registry = &chosen;
        environment.credentialStorage = storage.get();
        environment.standardDefaults = standardSuite();
        environment.suites = suites;
        environment.temporaryDirectory = path(QStringLiteral("tmp"));
        environment.languageModels = models;
        environment.localModelRuntime = localModels;
        environment.clock = clock;
        environment.delayScheduler = scheduler;
        return AppStateFactory::create(std::nullopt, true, environment);
    }

    // A registry that adopts the single account of an older version: its
    // account has the legacy storage layout.
    std::unique_ptr<MailAccountRegistry> singleAccountInstallation()
    {
        UserDefaults single = UserDefaults::atPath(path(QStringLiteral("single.json")));
        single.setString(QStringLiteral("username"), QStringLiteral("ada@lab.example.org"));
        single.setString(QStringLiteral("serverURL"), QStringLiteral("https://mail.lab.example.org/EWS/Exchange.asmx"));
        return std::make_unique<MailAccountRegistry>(MailAccountRegistry::Configuration{
            UserDefaults::atPath(path(QStringLiteral("legacy-registry.json"))), QList<UserDefaults>{single}, suites,
            path(QStringLiteral("legacy-support")), path(QStringLiteral("tmp"))});
    }

    static QList<CalendarFeed> decodeFeeds(const QString &text)
    {
        return CalendarFeed::fromJsonArray(QJsonDocument::fromJson(text.toUtf8()).array());
    }

    std::shared_ptr<PreferenceSuites> suites;
};

// ==== The feed list ====

enum class Item { none, current, legacyList, legacyAddress };
// The account's item afterwards: as it was stored, the legacy list's text
// unchanged, or the list the load returned.
enum class CurrentAfter { asStored, legacyListText, returnedList };

struct FeedLoadCase
{
    const char *name;
    bool migrateLegacy;
    bool markerSet;
    std::optional<QString> current;
    std::optional<QString> legacyList;
    std::optional<QString> legacyAddress;
    // A keyring operation that fails on one item.
    const char *failingOperation;
    Item failingItem;

    // Expected: the feeds as (name, address); the unavailable flag; the
    // marker afterwards; whether both legacy items are still as stored.
    QList<std::pair<QString, QString>> feeds;
    bool unavailable;
    bool markerAfter;
    bool legacyKept;
    CurrentAfter currentAfter = CurrentAfter::asStored;
};

class FeedLoading : public StartupCollaborationAndFeedsTest, public testing::WithParamInterface<FeedLoadCase>
{
protected:
    QString itemAccount(Item item) const
    {
        switch (item) {
        case Item::current:
            return feedsAccount();
        case Item::legacyList:
            return kLegacyList;
        case Item::legacyAddress:
            return kLegacyAddress;
        case Item::none:
            break;
        }
        return QString();
    }
};

const std::pair<QString, QString> kLab{QStringLiteral("Lab"), QStringLiteral("webcal://example.org/lab.ics")};
const QString kOldAddress = QStringLiteral("  webcal://example.org/old.ics\n");

TEST_P(FeedLoading, FollowsTheStoredItemsAndTheMarker)
{
    const FeedLoadCase &c = GetParam();
    UserDefaults defaults = accountSuite();
    if (c.markerSet)
        defaults.setBoolean(kMarker, true);
    if (c.current)
        storeSecret(feedsAccount(), *c.current);
    if (c.legacyList)
        storeSecret(kLegacyList, *c.legacyList);
    if (c.legacyAddress)
        storeSecret(kLegacyAddress, *c.legacyAddress);
    if (c.failingOperation)
        failFor(QString::fromLatin1(c.failingOperation), itemAccount(c.failingItem));

    const CalendarFeedLoading::Result result = CalendarFeedLoading::load(
        *storage, CredentialStorageMode::keychain, profile.id, c.migrateLegacy, defaults);
    backend->setScript({});

    QList<std::pair<QString, QString>> feeds;
    for (const CalendarFeed &feed : result.feeds)
        feeds.append({feed.name, feed.url});
    EXPECT_EQ(feeds, c.feeds);
    EXPECT_EQ(result.unavailable, c.unavailable);
    EXPECT_EQ(defaults.boolean(kMarker).value_or(false), c.markerAfter);

    const auto stillStored = [this](const QString &account, const std::optional<QString> &stored) {
        return storedSecret(account) == (stored ? SecretReadOutcome::found(*stored) : SecretReadOutcome::missing());
    };
    if (c.legacyKept) {
        EXPECT_TRUE(stillStored(kLegacyList, c.legacyList));
        EXPECT_TRUE(stillStored(kLegacyAddress, c.legacyAddress));
    } else {
        EXPECT_EQ(storedSecret(kLegacyList), SecretReadOutcome::missing());
        EXPECT_EQ(storedSecret(kLegacyAddress), SecretReadOutcome::missing());
    }

    const SecretReadOutcome current = storedSecret(feedsAccount());
    switch (c.currentAfter) {
    case CurrentAfter::asStored:
        EXPECT_TRUE(stillStored(feedsAccount(), c.current));
        break;
    case CurrentAfter::legacyListText:
        EXPECT_EQ(current, SecretReadOutcome::found(*c.legacyList));
        break;
    case CurrentAfter::returnedList:
        ASSERT_TRUE(current.isFound());
        EXPECT_EQ(decodeFeeds(current.text), result.feeds);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeedLoading,
    testing::Values(
        // Isolated layout: only the account's item is read.
        FeedLoadCase{"isolatedNothingStored", false, false, std::nullopt, kLabListText, kOldAddress, nullptr,
                     Item::none, {}, false, false, true},
        FeedLoadCase{"isolatedStoredList", false, false, kLabListText, kLabListText, kOldAddress, nullptr,
                     Item::none, {kLab}, false, false, true},
        // Legacy layout with the account's item present: the legacy items go
        // once, unread.
        FeedLoadCase{"currentEmptyArray", true, false, QStringLiteral("[]"), kLabListText, kOldAddress, nullptr,
                     Item::none, {}, false, true, false},
        FeedLoadCase{"currentListAfterTheMove", true, true, kLabListText, kLabListText, kOldAddress, nullptr,
                     Item::none, {kLab}, false, true, true},
        // The move itself.
        FeedLoadCase{"legacyListMoves", true, false, std::nullopt, kLabListText, kOldAddress, nullptr, Item::none,
                     {kLab}, false, true, false, CurrentAfter::legacyListText},
        FeedLoadCase{"legacyAddressKeepsItsSpaces", true, false, std::nullopt, std::nullopt, kOldAddress, nullptr,
                     Item::none, {{QStringLiteral("Google"), kOldAddress}}, false, true, false,
                     CurrentAfter::returnedList},
        FeedLoadCase{"blankLegacyAddress", true, false, std::nullopt, std::nullopt, QStringLiteral(" \t\n "),
                     nullptr, Item::none, {}, false, true, false},
        FeedLoadCase{"nothingToMove", true, false, std::nullopt, std::nullopt, std::nullopt, nullptr, Item::none,
                     {}, false, true, false},
        FeedLoadCase{"markerEndsTheMove", true, true, std::nullopt, kLabListText, kOldAddress, nullptr, Item::none,
                     {}, false, true, true},
        // Failures: an empty list with the flag, and everything left in place.
        FeedLoadCase{"undecodableCurrent", true, false, QStringLiteral("{\"id\":1}"), kLabListText, kOldAddress,
                     nullptr, Item::none, {}, true, false, true},
        FeedLoadCase{"undecodableLegacyList", true, false, std::nullopt, QStringLiteral("Lab;webcal://x"),
                     kOldAddress, nullptr, Item::none, {}, true, false, true},
        FeedLoadCase{"lockedCurrent", true, false, std::nullopt, kLabListText, kOldAddress, "lookup", Item::current,
                     {}, true, false, true},
        FeedLoadCase{"lockedLegacyList", true, false, std::nullopt, kLabListText, kOldAddress, "lookup",
                     Item::legacyList, {}, true, false, true},
        FeedLoadCase{"lockedLegacyAddress", true, false, std::nullopt, std::nullopt, kOldAddress, "lookup",
                     Item::legacyAddress, {}, true, false, true},
        FeedLoadCase{"listCannotBeMoved", true, false, std::nullopt, kLabListText, kOldAddress, "store",
                     Item::current, {}, true, false, true},
        FeedLoadCase{"addressCannotBeMoved", true, false, std::nullopt, std::nullopt, kOldAddress, "store",
                     Item::current, {}, true, false, true}),
    [](const testing::TestParamInfo<FeedLoadCase> &info) { return std::string(info.param.name); });

TEST_F(StartupCollaborationAndFeedsTest, ASingleAccountInstallationTakesOverItsFeedsAtTheFirstStartOnly)
{
    storeSecret(kLegacyList, kLabListText);
    const std::unique_ptr<MailAccountRegistry> installation = singleAccountInstallation();

    std::unique_ptr<AppState> state = construct(*installation);
    ASSERT_EQ(state->accountPaths().storageLayout, MailAccountStorageLayout::legacy);
    const QUuid adopted = state->accountProfileID();
    const QString account = CalendarFeedLoading::feedsAccount(adopted);
    EXPECT_EQ(state->calendarSettings().calendarFeeds(), QList<CalendarFeed>{kLabFeed});
    EXPECT_FALSE(state->credentials().optionalSecretsUnavailable());
    EXPECT_EQ(storedSecret(account), SecretReadOutcome::found(kLabListText));
    EXPECT_EQ(storedSecret(kLegacyList), SecretReadOutcome::missing());
    EXPECT_EQ(state->accountDefaults().boolean(kMarker), true);
    EXPECT_EQ(state->credentials().pendingSecretWork(), 0) << "the loaded list is not written back";

    // The next start reads the account's item and leaves the legacy items alone.
    state.reset();
    storeSecret(kLegacyAddress, kOldAddress);
    backend->clearCalls();
    state = construct(*installation);
    EXPECT_EQ(state->calendarSettings().calendarFeeds(), QList<CalendarFeed>{kLabFeed});
    EXPECT_TRUE(lookedUp().contains(account));
    EXPECT_FALSE(lookedUp().contains(kLegacyList));
    EXPECT_FALSE(lookedUp().contains(kLegacyAddress));
    EXPECT_EQ(storedSecret(kLegacyAddress), SecretReadOutcome::found(kOldAddress));
}

TEST_F(StartupCollaborationAndFeedsTest, AMoveThatCannotBeWrittenIsTriedAgainAtTheNextStart)
{
    storeSecret(kLegacyList, kLabListText);
    failFor(QStringLiteral("store"), feedsAccount());
    std::unique_ptr<AppState> state = makeStateWithLayout(MailAccountStorageLayout::legacy);
    backend->setScript({});
    EXPECT_TRUE(state->calendarSettings().calendarFeeds().isEmpty());
    EXPECT_TRUE(state->credentials().optionalSecretsUnavailable());
    EXPECT_FALSE(accountSuite().contains(kMarker));
    EXPECT_EQ(storedSecret(kLegacyList), SecretReadOutcome::found(kLabListText));
    EXPECT_EQ(storedSecret(feedsAccount()), SecretReadOutcome::missing());

    state.reset();
    state = makeStateWithLayout(MailAccountStorageLayout::legacy);
    EXPECT_EQ(state->calendarSettings().calendarFeeds(), QList<CalendarFeed>{kLabFeed});
    EXPECT_FALSE(state->credentials().optionalSecretsUnavailable());
    EXPECT_EQ(accountSuite().boolean(kMarker), true);
    EXPECT_EQ(storedSecret(kLegacyList), SecretReadOutcome::missing());
}

TEST_F(StartupCollaborationAndFeedsTest, RemovingOneOfThreeFeedsDropsOnlyItsParse)
{
    auto state = makeState();
    CalendarSettingsState &calendar = state->calendarSettings();
    const CalendarFeed seminars{QUuid::createUuid(), QStringLiteral("Seminars"),
                                QStringLiteral("https://example.org/seminars.ics")};
    const CalendarFeed holidays{QUuid::createUuid(), QStringLiteral("Holidays"),
                                QStringLiteral("https://example.org/holidays.ics")};
    calendar.calendarFeeds.set({kLabFeed, seminars, holidays});
    settleSecrets(*state);
    const CalendarFeedParse parse{QDateTime::fromSecsSinceEpoch(1772441100, Qt::UTC), {}};
    for (const CalendarFeed &feed : calendar.calendarFeeds())
        calendar.calendarFeedParses.insert(feed.id, parse);

    calendar.calendarFeeds.set({kLabFeed, holidays});
    settleSecrets(*state);
    EXPECT_EQ(QSet<QUuid>(calendar.calendarFeedParses.keyBegin(), calendar.calendarFeedParses.keyEnd()),
              (QSet<QUuid>{kLabFeed.id, holidays.id}));
    EXPECT_EQ(calendar.calendarFeedParses.value(kLabFeed.id).fetchedAt, parse.fetchedAt);
}

// ==== Collaboration access ====

struct FeatureAccessCase
{
    const char *name;
    std::optional<QByteArray> stored; // none: nothing stored
    bool allAllowed;                  // else chat off, people/projects/notepad on, tasks/lab links as below
    bool tasks;
    bool labLinks;
    qint64 version;
};

class FeatureAccessLoading : public StartupCollaborationAndFeedsTest,
                             public testing::WithParamInterface<FeatureAccessCase>
{
};

TEST_P(FeatureAccessLoading, ReadsAGrantOrAllowsEverything)
{
    const FeatureAccessCase &c = GetParam();
    UserDefaults defaults = accountSuite();
    if (c.stored)
        defaults.setData(Access::featureAccessKey, *c.stored);

    const Access::StoredTeamFeatureAccess loaded = Access::loadTeamFeatureAccess(defaults);
    TeamSyncClient::MemberFeatureAccess expected = TeamSyncClient::MemberFeatureAccess::allAllowed();
    if (!c.allAllowed) {
        expected.chat = false;
        expected.tasks = c.tasks;
        expected.labLinks = c.labLinks;
    }
    EXPECT_EQ(loaded.access, expected);
    EXPECT_EQ(loaded.version, c.version);
    EXPECT_EQ(defaults.data(Access::featureAccessKey), c.stored) << "reading never rewrites the grant";

    // Construction uses the same reading.
    auto state = makeState();
    EXPECT_EQ(state->collaborationAccess().teamFeatureAccess(), expected);
    EXPECT_EQ(state->collaborationAccess().teamFeatureAccessVersion(), c.version);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeatureAccessLoading,
    testing::Values(
        FeatureAccessCase{"absent", std::nullopt, true, true, true, 0},
        FeatureAccessCase{"withoutTasksAndLabLinks",
                          QByteArray(R"({"access":{"chat":false,"people":true,"projects":true,"notepad":true},)"
                                     R"("version":7})"),
                          false, false, false, 7},
        FeatureAccessCase{"allSix",
                          QByteArray(R"({"access":{"chat":false,"people":true,"projects":true,"notepad":true,)"
                                     R"("tasks":true,"labLinks":false},"version":9007199254740992})"),
                          false, true, false, 9007199254740992LL},
        FeatureAccessCase{"negativeVersion",
                          QByteArray(R"({"access":{"chat":false,"people":true,"projects":true,"notepad":true},)"
                                     R"("version":-1})"),
                          true, true, true, 0},
        FeatureAccessCase{"fractionalVersion",
                          QByteArray(R"({"access":{"chat":false,"people":true,"projects":true,"notepad":true},)"
                                     R"("version":1.5})"),
                          true, true, true, 0},
        FeatureAccessCase{"textVersion",
                          QByteArray(R"({"access":{"chat":false,"people":true,"projects":true,"notepad":true},)"
                                     R"("version":"3"})"),
                          true, true, true, 0},
        FeatureAccessCase{"grantWithoutChat",
                          QByteArray(R"({"access":{"people":true,"projects":true,"notepad":true},"version":2})"),
                          true, true, true, 0},
        FeatureAccessCase{"notJSON", QByteArray("version=3"), true, true, true, 0}),
    [](const testing::TestParamInfo<FeatureAccessCase> &info) { return std::string(info.param.name); });

TEST_F(StartupCollaborationAndFeedsTest, AFeatureSwitchIsFixedAtItsFirstRead)
{
    struct Case
    {
        const char *name;
        std::optional<QJsonValue> stored;
        bool membership;
        bool demo;
        bool expected;
    };
    const Case cases[] = {
        {"absent, no membership", std::nullopt, false, false, false},
        {"absent, membership", std::nullopt, true, false, true},
        {"absent, demo", std::nullopt, false, true, true},
        {"stored false wins over membership", QJsonValue(false), true, true, false},
        {"stored true wins without membership", QJsonValue(true), false, false, true},
        {"text is replaced", QJsonValue(QStringLiteral("true")), false, false, false},
        {"number is replaced", QJsonValue(1), true, false, true},
    };
    const QString key = Access::enabledKey(TeamSyncFeature::notepad);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults defaults = accountSuite();
        defaults.remove(key);
        if (c.stored)
            defaults.set(key, *c.stored);
        EXPECT_EQ(Access::loadCollaborationFeaturePreference(defaults, key, c.membership, c.demo), c.expected);
        EXPECT_EQ(defaults.boolean(key), c.expected);
        // Written once: the next read returns it whatever the membership.
        EXPECT_EQ(Access::loadCollaborationFeaturePreference(defaults, key, !c.membership, !c.demo), c.expected);
    }
}

// ==== The lab session at start-up ====

TEST_F(StartupCollaborationAndFeedsTest, ALabMemberStartsWithTokenSwitchesAndGrant)
{
    const std::unique_ptr<MailAccountRegistry> installation = singleAccountInstallation();
    // The account the installation adopts; its settings are filled in after
    // a first start has registered it.
    construct(*installation).reset();
    const MailAccountProfile adopted = *installation->activeProfile();
    UserDefaults defaults = installation->preferences(adopted);
    defaults.setString(QStringLiteral("teamServerURL"), QStringLiteral("https://lab.example.org"));
    defaults.setString(QStringLiteral("teamWorkspaceID"), QStringLiteral("ws-1"));
    defaults.setString(QStringLiteral("teamMemberID"), QStringLiteral("m-7"));
    for (TeamSyncFeature feature : allTeamSyncFeatures())
        defaults.remove(Access::enabledKey(feature));
    defaults.setData(Access::featureAccessKey,
                     R"({"access":{"chat":true,"people":false,"projects":true,"notepad":true},"version":4})");
    const QString token = QStringLiteral("team-sync-token:") + adopted.id.toString(QUuid::WithoutBraces).toLower();
    storeSecret(token, QStringLiteral("qxt_member"));

    const std::unique_ptr<AppState> state = construct(*installation);
    const CollaborationSessionState &session = state->collaborationSession();
    EXPECT_EQ(CollaborationSessionState::teamTokenKeychainAccount(adopted.id), token);
    EXPECT_EQ(session.teamToken(), QStringLiteral("qxt_member"));
    EXPECT_TRUE(session.isTeamConfigured());
    EXPECT_FALSE(state->credentials().optionalSecretsUnavailable());
    EXPECT_EQ(state->credentials().pendingSecretWork(), 0) << "the loaded token is not written back";

    Access &access = state->collaborationAccess();
    for (TeamSyncFeature feature : allTeamSyncFeatures()) {
        const bool first = feature == TeamSyncFeature::chat || feature == TeamSyncFeature::people
                           || feature == TeamSyncFeature::projects;
        EXPECT_EQ(access.enabled(feature)(), first) << toRaw(feature).toStdString();
        EXPECT_EQ(defaults.boolean(Access::enabledKey(feature)), first) << toRaw(feature).toStdString();
    }
    EXPECT_FALSE(access.teamFeatureAccess().people);
    EXPECT_EQ(access.teamFeatureAccessVersion(), 4);
    EXPECT_TRUE(access.isTeamChatAvailable());
    EXPECT_FALSE(access.isTeamPeopleAvailable()) << "switched on, but not granted";
}

TEST_F(StartupCollaborationAndFeedsTest, ALockedTokenLeavesTheSessionUnconfiguredAndSaysSo)
{
    UserDefaults defaults = accountSuite();
    defaults.setString(QStringLiteral("teamServerURL"), QStringLiteral("https://lab.example.org"));
    defaults.setString(QStringLiteral("teamWorkspaceID"), QStringLiteral("ws-1"));
    storeSecret(tokenAccount(), QStringLiteral("qxt_member"));
    storeSecret(feedsAccount(), kLabListText);
    failFor(QStringLiteral("lookup"), tokenAccount());

    const std::unique_ptr<AppState> state = makeState();
    backend->setScript({});
    EXPECT_EQ(state->collaborationSession().teamToken(), QString());
    EXPECT_FALSE(state->collaborationSession().isTeamConfigured());
    EXPECT_TRUE(state->credentials().optionalSecretsUnavailable());
    EXPECT_EQ(state->calendarSettings().calendarFeeds(), QList<CalendarFeed>{kLabFeed}) << "other secrets still load";
    EXPECT_TRUE(state->collaborationAccess().teamChatEnabled()) << "the membership decides the switch, not the token";
    EXPECT_EQ(storedSecret(tokenAccount()), SecretReadOutcome::found(QStringLiteral("qxt_member")));
}

struct NoSecretCase
{
    const char *name;
    bool demo;
    bool disclosureAnswered;
};

class NoSecretReadAtStartUp : public StartupCollaborationAndFeedsTest,
                              public testing::WithParamInterface<NoSecretCase>
{
};

TEST_P(NoSecretReadAtStartUp, LeavesFeedsAndTokenEmptyButStillSetsTheSwitches)
{
    UserDefaults defaults = accountSuite();
    defaults.setString(QStringLiteral("teamServerURL"), QStringLiteral("https://lab.example.org"));
    defaults.setString(QStringLiteral("teamWorkspaceID"), QStringLiteral("ws-1"));
    defaults.setString(QStringLiteral("teamMemberID"), QStringLiteral("m-7"));
    storeSecret(tokenAccount(), QStringLiteral("qxt_member"));
    storeSecret(feedsAccount(), kLabListText);
    storeSecret(kLegacyList, kLabListText);
    if (!GetParam().disclosureAnswered)
        storage->preferences().setInteger(CredentialStorage::disclosureVersionKey, 0);
    backend->clearCalls();

    const std::unique_ptr<AppState> state = makeStateWithLayout(MailAccountStorageLayout::legacy, GetParam().demo);
    EXPECT_EQ(state->requiresCredentialStorageDisclosure(), !GetParam().disclosureAnswered);
    for (const QString &account : {feedsAccount(), kLegacyList, kLegacyAddress, tokenAccount(),
                                   CollaborationSessionState::pendingAcceptanceAccount(profile.id)})
        EXPECT_FALSE(lookedUp().contains(account)) << account.toStdString();
    EXPECT_TRUE(state->calendarSettings().calendarFeeds().isEmpty());
    EXPECT_EQ(state->collaborationSession().teamToken(), QString());
    EXPECT_FALSE(state->credentials().optionalSecretsUnavailable());
    EXPECT_FALSE(accountSuite().contains(kMarker));
    EXPECT_TRUE(state->collaborationAccess().teamChatEnabled());
    EXPECT_EQ(state->collaborationAccess().teamTasksEnabled(), GetParam().demo);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoSecretReadAtStartUp,
                         testing::Values(NoSecretCase{"demoAccount", true, true},
                                         NoSecretCase{"storageQuestionOpen", false, false}),
                         [](const testing::TestParamInfo<NoSecretCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
