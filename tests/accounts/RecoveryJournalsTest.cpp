#include "AccountsTestSupport.h"

#include "accounts/GraphClientIDs.h"
#include "domain/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const QString kOther = QStringLiteral("11111111-2222-4333-8444-555555555555");

const QString kCredentialReadable = QStringLiteral("The account credential recovery journal is inconsistent.");
const QString kTransitionReadable = QStringLiteral("The Microsoft registration recovery journal is inconsistent.");

} // namespace

class RecoveryJournalsTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        registry = openRegistry();
    }

    MailAccountProfile candidate(const QString &username = QStringLiteral("Ada@Example.org ")) const
    {
        return exchangeProfile(username, candidateID);
    }

    MailAccountProfile addGraph(const QString &username, const QString &clientID)
    {
        return registry->create(QUuid::createUuid(), username, QString(), QStringLiteral("Exchange2013_SP1"),
                                QStringLiteral("Automatic"), false, MailTransportKind::graph, clientID, true);
    }

    std::optional<QByteArray> storedJournal(const QString &key) const { return registryDefaults().data(key); }

    std::unique_ptr<MailAccountRegistry> registry;
    const QUuid candidateID = QUuid::fromString(QStringLiteral("6F1C2E7A-9B3D-4C55-8E21-0A1B2C3D4E5F"));
};

TEST_F(RecoveryJournalsTest, ABeginWritesOneEntryInItsStoredFormAndARepeatChangesNothing)
{
    const AccountCredentialCreationJournal entry =
        registry->beginAccountCredentialCreation(candidate(), CredentialStorageMode::appData);
    EXPECT_EQ(entry.normalizedUsername, QStringLiteral("ada@example.org"));
    EXPECT_EQ(entry.transport, MailTransportKind::ews);
    EXPECT_EQ(entry.credentialAccount, QStringLiteral("profile:6f1c2e7a-9b3d-4c55-8e21-0a1b2c3d4e5f"));

    const QByteArray stored = *storedJournal(MailAccountRegistry::credentialCreationsKey);
    const QJsonArray array = QJsonDocument::fromJson(stored).array();
    ASSERT_EQ(array.size(), 1);
    EXPECT_EQ(array.at(0).toObject(), (QJsonObject{
                                          {QStringLiteral("profileID"), QStringLiteral("6F1C2E7A-9B3D-4C55-8E21-0A1B2C3D4E5F")},
                                          {QStringLiteral("normalizedUsername"), QStringLiteral("ada@example.org")},
                                          {QStringLiteral("transport"), QStringLiteral("ews")},
                                          {QStringLiteral("credentialAccount"),
                                           QStringLiteral("profile:6f1c2e7a-9b3d-4c55-8e21-0a1b2c3d4e5f")},
                                          {QStringLiteral("storageMode"), QStringLiteral("appData")},
                                      }));

    suites->failSynchronize = true; // a write now would fail: the repeat writes nothing
    EXPECT_EQ(registry->beginAccountCredentialCreation(candidate(QStringLiteral("ada@example.org")),
                                                       CredentialStorageMode::appData),
              entry);
    EXPECT_EQ(registry->accountCredentialCreationJournals(), QList<AccountCredentialCreationJournal>{entry});
}

TEST_F(RecoveryJournalsTest, AnotherBeginForTheSameProfileWaitsForRecoveryOthersDoNot)
{
    registry->beginAccountCredentialCreation(candidate(), CredentialStorageMode::keychain);
    const QString refused = QStringLiteral(
        "A previous account setup must be recovered before another credential can be staged for this workspace.");

    MailAccountProfile asGraph = candidate();
    asGraph.transport = MailTransportKind::graph;
    asGraph.graphClientID = kPreviousClientID;
    const std::pair<MailAccountProfile, CredentialStorageMode> attempts[] = {
        {candidate(), CredentialStorageMode::appData},
        {candidate(QStringLiteral("bob@example.org")), CredentialStorageMode::keychain},
        {asGraph, CredentialStorageMode::keychain},
    };
    for (const auto &[profile, mode] : attempts)
        EXPECT_EQ(registryErrorOf([&] { registry->beginAccountCredentialCreation(profile, mode); }),
                  MailAccountRegistryError::invalidRegistry(refused));

    const MailAccountProfile bob = exchangeProfile(QStringLiteral("bob@example.org"));
    registry->beginAccountCredentialCreation(bob, CredentialStorageMode::keychain);
    EXPECT_EQ(registry->accountCredentialCreationJournals().size(), 2);
}

TEST_F(RecoveryJournalsTest, GraphEntriesNameTheRefreshTokenAccountAndNeedARegistration)
{
    MailAccountProfile graph = graphProfile(QStringLiteral("g@example.org"), kPreviousClientID, candidateID);
    const AccountCredentialCreationJournal entry =
        registry->beginAccountCredentialCreation(graph, CredentialStorageMode::keychain);
    EXPECT_EQ(entry.credentialAccount,
              QStringLiteral("profile:6f1c2e7a-9b3d-4c55-8e21-0a1b2c3d4e5f:graph-refresh:") + kPreviousClientID);
    EXPECT_EQ(entry.graphClientID, kPreviousClientID);

    graph.id = QUuid::createUuid();
    graph.graphClientID.reset();
    EXPECT_EQ(registryErrorOf([&] { registry->beginAccountCredentialCreation(graph, CredentialStorageMode::keychain); }),
              MailAccountRegistryError::invalidRegistry(QStringLiteral(
                  "A Microsoft 365 account needs a registration before its credential can be staged.")));
}

TEST_F(RecoveryJournalsTest, AnEntryThatWouldMakeTheJournalUnreadableIsRefused)
{
    // An empty user name, or a client ID on an Exchange candidate, would be
    // written and then refuse every later read, the recovery's included.
    MailAccountProfile exchangeWithClient = candidate();
    exchangeWithClient.graphClientID = kPreviousClientID;
    for (const MailAccountProfile &profile : {candidate(QStringLiteral("  ")), exchangeWithClient}) {
        EXPECT_EQ(registryErrorOf([&] { registry->beginAccountCredentialCreation(profile, CredentialStorageMode::keychain); }),
                  MailAccountRegistryError::invalidRegistry(kCredentialReadable));
    }
    EXPECT_FALSE(storedJournal(MailAccountRegistry::credentialCreationsKey));
    EXPECT_TRUE(registry->accountCredentialCreationJournals().isEmpty());
}

TEST_F(RecoveryJournalsTest, ClearingKeepsTheOthersInOrderAndTheLastOneRemovesTheKey)
{
    const MailAccountProfile a = exchangeProfile(QStringLiteral("a@example.org"));
    const MailAccountProfile b = exchangeProfile(QStringLiteral("b@example.org"));
    const MailAccountProfile c = exchangeProfile(QStringLiteral("c@example.org"));
    for (const MailAccountProfile &profile : {a, b, c})
        registry->beginAccountCredentialCreation(profile, CredentialStorageMode::keychain);

    registry->clearAccountCredentialCreation(b.id);
    QList<QUuid> remaining;
    for (const AccountCredentialCreationJournal &entry : registry->accountCredentialCreationJournals())
        remaining.append(entry.profileID);
    EXPECT_EQ(remaining, (QList<QUuid>{a.id, c.id}));

    registry->clearAccountCredentialCreation(QUuid::createUuid()); // nothing to remove: rewritten unchanged
    EXPECT_EQ(registry->accountCredentialCreationJournals().size(), 2);
    registry->clearAccountCredentialCreation(a.id);
    registry->clearAccountCredentialCreation(c.id);
    EXPECT_FALSE(registryDefaults().contains(MailAccountRegistry::credentialCreationsKey));
}

TEST_F(RecoveryJournalsTest, AStoredCredentialJournalThatBreaksARuleBlocksEveryUse)
{
    const QString id = QStringLiteral("6F1C2E7A-9B3D-4C55-8E21-0A1B2C3D4E5F");
    const QString account = QStringLiteral("profile:6f1c2e7a-9b3d-4c55-8e21-0a1b2c3d4e5f");
    const auto entry = [&](const QString &username, const QString &transport, const QJsonValue &clientID,
                           const QString &credentialAccount) {
        QJsonObject object{{QStringLiteral("profileID"), id},
                           {QStringLiteral("normalizedUsername"), username},
                           {QStringLiteral("transport"), transport},
                           {QStringLiteral("credentialAccount"), credentialAccount},
                           {QStringLiteral("storageMode"), QStringLiteral("keychain")}};
        if (!clientID.isUndefined())
            object.insert(QStringLiteral("graphClientID"), clientID);
        return object;
    };
    const QJsonValue none(QJsonValue::Undefined);
    const QJsonObject good = entry(QStringLiteral("ada@example.org"), QStringLiteral("ews"), none, account);
    struct Case
    {
        const char *name;
        QJsonArray journal;
    };
    const Case cases[] = {
        {"exchange with client ID", {entry(QStringLiteral("a"), QStringLiteral("ews"), kPreviousClientID, account)}},
        {"empty user name", {entry(QString(), QStringLiteral("ews"), none, account)}},
        {"upper-case account", {entry(QStringLiteral("a"), QStringLiteral("ews"), none, account.toUpper())}},
        {"two entries for one profile", {good, good}},
        {"graph without client ID", {entry(QStringLiteral("a"), QStringLiteral("graph"), none, account)}},
        {"graph client ID padded",
         {entry(QStringLiteral("a"), QStringLiteral("graph"), QLatin1Char(' ') + kPreviousClientID,
                account + QStringLiteral(":graph-refresh:") + kPreviousClientID)}},
    };
    for (const Case &c : cases) {
        registryDefaults().setData(MailAccountRegistry::credentialCreationsKey, QJsonDocument(c.journal).toJson());
        const MailAccountRegistryError expected = MailAccountRegistryError::invalidRegistry(kCredentialReadable);
        EXPECT_EQ(registryErrorOf([&] { registry->accountCredentialCreationJournals(); }), expected) << c.name;
        EXPECT_EQ(registryErrorOf([&] { registry->beginAccountCredentialCreation(candidate(QStringLiteral("z")), CredentialStorageMode::keychain); }),
                  expected)
            << c.name;
        EXPECT_EQ(registryErrorOf([&] { registry->clearAccountCredentialCreation(candidateID); }), expected) << c.name;
    }

    registryDefaults().setData(MailAccountRegistry::credentialCreationsKey, QByteArray("{\"not\":\"an array\"}"));
    const MailAccountRegistryError unreadable = registryErrorOf([&] { registry->accountCredentialCreationJournals(); });
    EXPECT_TRUE(unreadable.text().startsWith(QStringLiteral("The account credential recovery journal could not be read: ")))
        << unreadable.what();
}

TEST_F(RecoveryJournalsTest, AStoredTransitionJournalThatBreaksARuleBlocksEveryUse)
{
    const QString id = UuidText::write(candidateID);
    const auto entry = [&](const QString &previous, const QString &staged) {
        return QJsonObject{{QStringLiteral("profileID"), id},
                           {QStringLiteral("previousClientID"), previous},
                           {QStringLiteral("stagedClientID"), staged}};
    };
    const QJsonArray cases[] = {
        {entry(kPreviousClientID, kPreviousClientID)},
        {entry(kPreviousClientID.toUpper(), kStagedClientID)},
        {entry(kPreviousClientID, QLatin1Char(' ') + kStagedClientID)},
        {entry(kPreviousClientID, kStagedClientID), entry(kStagedClientID, kOther)},
    };
    for (const QJsonArray &journal : cases) {
        registryDefaults().setData(MailAccountRegistry::graphRegistrationTransitionsKey, QJsonDocument(journal).toJson());
        EXPECT_EQ(registryErrorOf([&] { registry->graphRegistrationTransition(candidateID); }),
                  MailAccountRegistryError::invalidRegistry(kTransitionReadable));
        EXPECT_EQ(registryErrorOf([&] { registry->clearGraphRegistrationTransition(candidateID); }),
                  MailAccountRegistryError::invalidRegistry(kTransitionReadable));
    }
}

TEST_F(RecoveryJournalsTest, ACreationCountsAsCommittedOnlyForTheSameSavedAccount)
{
    const MailAccountProfile exchange = registry->create(
        candidateID, QStringLiteral(" ADA@example.org"), QString(), QStringLiteral("Exchange2013_SP1"),
        QStringLiteral("Basic"), false, std::nullopt, std::nullopt, true);
    const MailAccountProfile graph = addGraph(QStringLiteral("g@example.org"), kPreviousClientID);

    AccountCredentialCreationJournal forExchange{exchange.id, QStringLiteral("ada@example.org"),
                                                 MailTransportKind::ews, std::nullopt, exchange.keychainAccount(),
                                                 CredentialStorageMode::keychain};
    AccountCredentialCreationJournal forGraph{graph.id, QStringLiteral("g@example.org"), MailTransportKind::graph,
                                              kPreviousClientID, GraphClientIDs::refreshTokenAccount(graph.id, kPreviousClientID),
                                              CredentialStorageMode::keychain};
    EXPECT_TRUE(registry->accountCredentialCreationWasCommitted(forExchange)); // no transport reads as Exchange
    EXPECT_TRUE(registry->accountCredentialCreationWasCommitted(forGraph));

    AccountCredentialCreationJournal otherClient = forGraph;
    otherClient.graphClientID = kStagedClientID;
    AccountCredentialCreationJournal otherName = forExchange;
    otherName.normalizedUsername = QStringLiteral("bob@example.org");
    AccountCredentialCreationJournal otherTransport = forExchange;
    otherTransport.transport = MailTransportKind::graph;
    AccountCredentialCreationJournal unknown = forExchange;
    unknown.profileID = QUuid::createUuid();
    for (const AccountCredentialCreationJournal &entry : {otherClient, otherName, otherTransport, unknown})
        EXPECT_FALSE(registry->accountCredentialCreationWasCommitted(entry));
}

TEST_F(RecoveryJournalsTest, TheRecoveryPlanFollowsTheClientIDTheSavedProfileNames)
{
    const MailAccountProfile graph = addGraph(QStringLiteral("g@example.org"), kPreviousClientID);
    EXPECT_FALSE(registry->graphRegistrationRecoveryPlan(graph.id)); // no entry

    registry->beginGraphRegistrationTransition(graph.id, kPreviousClientID, kStagedClientID);
    EXPECT_EQ(registry->graphRegistrationTransition(graph.id),
              (GraphRegistrationTransitionJournal{graph.id, kPreviousClientID, kStagedClientID}));
    struct Case
    {
        std::optional<QString> saved;
        GraphRegistrationRecoveryPlan plan;
    };
    const Case cases[] = {
        {kPreviousClientID, GraphRegistrationRecoveryPlan::discardStaged},
        {kStagedClientID, GraphRegistrationRecoveryPlan::discardPrevious},
        {kOther, GraphRegistrationRecoveryPlan::mismatch},
        {std::nullopt, GraphRegistrationRecoveryPlan::mismatch},
    };
    for (const Case &c : cases) {
        MailAccountProfile saved = graph;
        saved.graphClientID = c.saved;
        PersistedRegistry record;
        record.profiles = {saved};
        record.activeProfileID = saved.id;
        storeRecord(record);
        auto reopened = openRegistry();
        EXPECT_EQ(reopened->graphRegistrationRecoveryPlan(graph.id), c.plan) << (c.saved ? c.saved->toStdString() : "none");
    }

    // An entry for an account that is no longer registered.
    const QUuid gone = QUuid::createUuid();
    QJsonArray journal{QJsonObject{{QStringLiteral("profileID"), UuidText::write(gone)},
                                   {QStringLiteral("previousClientID"), kPreviousClientID},
                                   {QStringLiteral("stagedClientID"), kStagedClientID}}};
    registryDefaults().setData(MailAccountRegistry::graphRegistrationTransitionsKey, QJsonDocument(journal).toJson());
    EXPECT_EQ(registryErrorOf([&] { openRegistry()->graphRegistrationRecoveryPlan(gone); }),
              MailAccountRegistryError::profileNotFound(gone));
}

TEST_F(RecoveryJournalsTest, ATransitionBeginsOnlyFromTheRegistrationTheProfileNames)
{
    const MailAccountProfile graph = addGraph(QStringLiteral("g@example.org"), kPreviousClientID);
    const MailAccountProfile exchange = registry->create(
        QUuid::createUuid(), QStringLiteral("e@example.org"), QString(), QStringLiteral("Exchange2013_SP1"),
        QStringLiteral("Basic"), false, std::nullopt, std::nullopt, false);
    const MailAccountRegistryError changed = MailAccountRegistryError::invalidRegistry(
        QStringLiteral("The Microsoft registration changed before sign-in could be staged."));
    struct Case
    {
        const char *name;
        QUuid id;
        QString previous;
        QString staged;
    };
    const Case cases[] = {
        {"exchange profile", exchange.id, kPreviousClientID, kStagedClientID},
        {"another previous ID", graph.id, kOther, kStagedClientID},
        {"invalid staged ID", graph.id, kPreviousClientID, QStringLiteral("nope")},
        {"unchanged ID", graph.id, kPreviousClientID, kPreviousClientID.toUpper()},
        {"previous ID not canonical", graph.id, kPreviousClientID.toUpper(), kStagedClientID},
    };
    for (const Case &c : cases)
        EXPECT_EQ(registryErrorOf([&] { registry->beginGraphRegistrationTransition(c.id, c.previous, c.staged); }),
                  changed)
            << c.name;
    const QUuid unknown = QUuid::createUuid();
    EXPECT_EQ(registryErrorOf([&] { registry->beginGraphRegistrationTransition(unknown, kPreviousClientID, kStagedClientID); }),
              MailAccountRegistryError::profileNotFound(unknown));
    EXPECT_FALSE(registryDefaults().contains(MailAccountRegistry::graphRegistrationTransitionsKey));

    registry->beginGraphRegistrationTransition(graph.id, kPreviousClientID, QStringLiteral(" 7D2E4A10-3C4B-4F5E-8A9B-0C1D2E3F4A5B"));
    registry->beginGraphRegistrationTransition(graph.id, kPreviousClientID, kStagedClientID); // same entry: harmless
    EXPECT_EQ(registryErrorOf([&] { registry->beginGraphRegistrationTransition(graph.id, kPreviousClientID, kOther); }),
              MailAccountRegistryError::invalidRegistry(QStringLiteral(
                  "A previous Microsoft registration change must be recovered before starting another one.")));
    EXPECT_EQ(registry->graphRegistrationTransitionJournals().size(), 1);

    registry->clearGraphRegistrationTransition(graph.id);
    EXPECT_FALSE(registryDefaults().contains(MailAccountRegistry::graphRegistrationTransitionsKey));
}

TEST_F(RecoveryJournalsTest, AJournalWriteThatDoesNotReachTheDiskIsReported)
{
    suites->failSynchronize = true;
    EXPECT_EQ(registryErrorOf([&] { registry->beginAccountCredentialCreation(candidate(), CredentialStorageMode::keychain); }),
              MailAccountRegistryError::preferencesUnavailable(MailAccountRegistry::credentialCreationsKey));
    suites->failSynchronize = false;
    const MailAccountProfile graph = addGraph(QStringLiteral("g@example.org"), kPreviousClientID);
    suites->failSynchronize = true;
    EXPECT_EQ(registryErrorOf([&] { registry->beginGraphRegistrationTransition(graph.id, kPreviousClientID, kStagedClientID); }),
              MailAccountRegistryError::preferencesUnavailable(MailAccountRegistry::graphRegistrationTransitionsKey));
}

TEST_F(RecoveryJournalsTest, UpdatingTheClientIDStoresItsCanonicalFormOnGraphProfilesOnly)
{
    const MailAccountProfile graph = addGraph(QStringLiteral("g@example.org"), kPreviousClientID);
    const MailAccountProfile updated =
        registry->updateGraphClientID(graph.id, QStringLiteral("\t7D2E4A10-3C4B-4F5E-8A9B-0C1D2E3F4A5B "));
    EXPECT_EQ(updated.graphClientID, kStagedClientID);
    EXPECT_EQ(openRegistry()->profile(graph.id), updated);

    const MailAccountProfile exchange = registry->create(
        QUuid::createUuid(), QStringLiteral("e@example.org"), QString(), QStringLiteral("Exchange2013_SP1"),
        QStringLiteral("Basic"), false, std::nullopt, std::nullopt, false);
    const MailAccountRegistryError needsID = MailAccountRegistryError::invalidRegistry(
        QStringLiteral("A Microsoft 365 profile needs a valid Application (client) ID."));
    EXPECT_EQ(registryErrorOf([&] { registry->updateGraphClientID(exchange.id, kStagedClientID); }), needsID);
    EXPECT_EQ(registryErrorOf([&] { registry->updateGraphClientID(graph.id, QStringLiteral("x")); }), needsID);
}

class OnboardingConversionTest : public RecoveryJournalsTest
{
protected:
    void SetUp() override
    {
        RecoveryJournalsTest::SetUp();
        placeholder = registry->create(candidateID, QString(), QString(), QStringLiteral("Exchange2013_SP1"),
                                       QStringLiteral("Basic"), false, std::nullopt, std::nullopt, true);
    }

    MailAccountProfile placeholder;
};

TEST_F(OnboardingConversionTest, ThePlaceholderBecomesAMicrosoft365AccountUnderItsOwnId)
{
    registryDefaults().setString(MailAccountRegistry::legacyGraphClientIDKey, kPreviousClientID);
    const MailAccountProfile converted = registry->preflightGraphOnboardingConversion(
        placeholder.id, QStringLiteral("  Ada@Example.org "), kPreviousClientID.toUpper(), false);
    EXPECT_EQ(converted.id, placeholder.id);
    EXPECT_EQ(converted.username, QStringLiteral("Ada@Example.org"));
    EXPECT_EQ(converted.transport, MailTransportKind::graph);
    EXPECT_EQ(converted.graphClientID, kPreviousClientID);
    EXPECT_EQ(registry->profile(placeholder.id), placeholder); // nothing saved yet

    EXPECT_EQ(registry->convertOnboardingPlaceholderToGraph(converted), converted);
    EXPECT_EQ(openRegistry()->activeProfile(), converted);
    EXPECT_FALSE(registryDefaults().contains(MailAccountRegistry::legacyGraphClientIDKey));
}

TEST_F(OnboardingConversionTest, DraftExchangeFieldsAreDiscardedOnlyWithPermission)
{
    MailAccountProfile drafted = placeholder;
    drafted.serverURL = QStringLiteral("https://typed.example/EWS/Exchange.asmx");
    registry->update(drafted);

    EXPECT_EQ(registryErrorOf([&] {
                  registry->preflightGraphOnboardingConversion(placeholder.id, QStringLiteral("a@example.org"),
                                                               kPreviousClientID, false);
              }),
              MailAccountRegistryError::notOnboardingPlaceholder(placeholder.id));
    const MailAccountProfile converted = registry->preflightGraphOnboardingConversion(
        placeholder.id, QStringLiteral("a@example.org"), kPreviousClientID, true);
    EXPECT_TRUE(converted.serverURL.isEmpty());
}

TEST_F(OnboardingConversionTest, PreflightRefusals)
{
    const MailAccountProfile other = registry->create(QUuid::createUuid(), QStringLiteral("taken@example.org"),
                                                      QString(), QStringLiteral("Exchange2013_SP1"),
                                                      QStringLiteral("Basic"), false, std::nullopt, std::nullopt,
                                                      false);
    EXPECT_EQ(registryErrorOf([&] {
                  registry->preflightGraphOnboardingConversion(placeholder.id, QStringLiteral("   "), kPreviousClientID, true);
              }),
              MailAccountRegistryError::invalidRegistry(QStringLiteral("Microsoft 365 returned an empty mailbox address.")));
    EXPECT_EQ(registryErrorOf([&] {
                  registry->preflightGraphOnboardingConversion(placeholder.id, QStringLiteral(" TAKEN@example.org"),
                                                               kPreviousClientID, true);
              }),
              MailAccountRegistryError::duplicateUsername(QStringLiteral(" TAKEN@example.org")));
    EXPECT_EQ(registryErrorOf([&] {
                  registry->preflightGraphOnboardingConversion(placeholder.id, QStringLiteral("a@example.org"),
                                                               QStringLiteral("x"), true);
              }),
              MailAccountRegistryError::invalidRegistry(
                  QStringLiteral("A Microsoft 365 profile needs a valid Application (client) ID.")));
    // Not the active profile.
    EXPECT_EQ(registryErrorOf([&] {
                  registry->preflightGraphOnboardingConversion(other.id, QStringLiteral("a@example.org"), kPreviousClientID,
                                                               true);
              }),
              MailAccountRegistryError::notOnboardingPlaceholder(other.id));
}

TEST_F(OnboardingConversionTest, APlaceholderChangedDuringSignInIsNotConverted)
{
    const MailAccountProfile converted = registry->preflightGraphOnboardingConversion(
        placeholder.id, QStringLiteral("a@example.org"), kPreviousClientID, true);

    // The user name and server address alone do not matter: the conversion replaces both.
    MailAccountProfile typed = placeholder;
    typed.username = QStringLiteral("typed@example.org");
    typed.serverURL = QStringLiteral("https://typed.example");
    registry->update(typed);
    EXPECT_NO_THROW(registry->preflightGraphOnboardingConversion(placeholder.id, QStringLiteral("a@example.org"),
                                                                 kPreviousClientID, true));

    MailAccountProfile changed = typed;
    changed.authMode = QStringLiteral("Automatic");
    registry->update(changed);
    const MailAccountRegistryError error =
        registryErrorOf([&] { registry->convertOnboardingPlaceholderToGraph(converted); });
    EXPECT_EQ(error, MailAccountRegistryError::invalidRegistry(
                         QStringLiteral("The onboarding account changed before Microsoft sign-in completed.")));
    EXPECT_EQ(registry->profile(placeholder.id), changed);
}
