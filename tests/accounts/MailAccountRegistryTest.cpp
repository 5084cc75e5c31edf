#include "AccountsTestSupport.h"

#include "domain/UuidText.h"
#include "secrets/CredentialStorage.h"
#include "store/FileSystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString kMailAccountRegistryClientID = QStringLiteral("0b8c1f8e-5a6d-4e3f-9a2b-1c2d3e4f5a6b");

PersistedRegistry recordOf(const QList<MailAccountProfile> &profiles, std::optional<QUuid> active)
{
    PersistedRegistry record;
    record.profiles = profiles;
    record.activeProfileID = active;
    return record;
}

} // namespace

class MailAccountRegistryTest : public RegistryTest
{
};

TEST_F(MailAccountRegistryTest, FirstBootstrapWithoutAnythingSavesAnEmptyVersionOneList)
{
    auto registry = makeRegistry();
    EXPECT_FALSE(registry->bootstrap(false));
    EXPECT_EQ(registry->bootstrapMode(), MailAccountRegistry::BootstrapMode::normal);

    const std::optional<QByteArray> saved = registryDefaults().data(MailAccountRegistry::registryKey);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, QByteArray(R"({"profiles":[],"version":1})"));
    EXPECT_EQ(PersistedRegistry::fromJsonBytes(*saved), PersistedRegistry{});
}

TEST_F(MailAccountRegistryTest, SavedListRoundTripsThroughAFreshRegistry)
{
    const MailAccountProfile ada = exchangeProfile(QStringLiteral("ada@example.org"));
    const MailAccountProfile bob = graphProfile(QStringLiteral("bob@example.org"), kMailAccountRegistryClientID);
    storeRecord(QByteArray("{ \"version\" : 1, \"profiles\" : [") + QJsonDocument(ada.toJson()).toJson() + ","
                + QJsonDocument(bob.toJson()).toJson() + "], \"activeProfileID\" : \""
                + UuidText::write(bob.id).toUtf8() + "\" }");

    auto registry = makeRegistry();
    EXPECT_EQ(registry->bootstrap(false), bob);
    EXPECT_EQ(registry->profiles(), (QList<MailAccountProfile>{ada, bob}));

    // The list is written back at every bootstrap, in the compact form.
    const QByteArray rewritten = *registryDefaults().data(MailAccountRegistry::registryKey);
    EXPECT_EQ(PersistedRegistry::fromJsonBytes(rewritten), recordOf({ada, bob}, bob.id));
    EXPECT_FALSE(rewritten.contains(' '));
}

TEST_F(MailAccountRegistryTest, ListsThatBreakARuleAreRefusedAndLeftAsTheyAre)
{
    MailAccountProfile ada = exchangeProfile(QStringLiteral("ada@example.org"));
    MailAccountProfile adaAgain = exchangeProfile(QStringLiteral("  ADA@example.org "));
    MailAccountProfile legacyOne = exchangeProfile(QStringLiteral("one@example.org"));
    legacyOne.storageLayout = MailAccountStorageLayout::legacy;
    MailAccountProfile legacyTwo = exchangeProfile(QStringLiteral("two@example.org"));
    legacyTwo.storageLayout = MailAccountStorageLayout::legacy;
    MailAccountProfile demoA = exchangeProfile(QString());
    demoA.serverURL.clear();
    demoA.kind = MailAccountKind::demo;
    MailAccountProfile demoB = demoA;
    demoB.id = QUuid::createUuid();
    MailAccountProfile demoWithServer = demoA;
    demoWithServer.serverURL = QStringLiteral("https://x.example/EWS/Exchange.asmx");
    MailAccountProfile runDemo = demoA;
    runDemo.kind.reset();
    runDemo.storageLayout = MailAccountStorageLayout::demo;
    MailAccountProfile exchangeWithClient = ada;
    exchangeWithClient.graphClientID = kMailAccountRegistryClientID;
    MailAccountProfile badClient = graphProfile(QStringLiteral("g@example.org"), QStringLiteral("not-a-uuid"));
    MailAccountProfile blank = exchangeProfile(QStringLiteral("   "));
    const QString adaID = UuidText::write(ada.id);

    struct Case
    {
        const char *name;
        QByteArray json;
        MailAccountRegistryError expected;
    };
    const Case cases[] = {
        {"version 2", R"({"version":2,"profiles":[]})", MailAccountRegistryError::unsupportedRegistryVersion(2)},
        {"duplicate mailbox", recordOf({ada, adaAgain}, ada.id).toJsonBytes(),
         MailAccountRegistryError::invalidRegistry(
             QStringLiteral("Mailbox ada@example.org appears in more than one profile."))},
        {"duplicate id", recordOf({ada, ada}, ada.id).toJsonBytes(),
         MailAccountRegistryError::invalidRegistry(QStringLiteral("Profile UUID %1 appears more than once.").arg(adaID))},
        {"profiles without active", recordOf({ada}, std::nullopt).toJsonBytes(),
         MailAccountRegistryError::invalidRegistry(
             QStringLiteral("A non-empty account registry must have an active profile."))},
        {"empty with active", recordOf({}, ada.id).toJsonBytes(),
         MailAccountRegistryError::invalidRegistry(
             QStringLiteral("An empty account registry cannot have an active profile."))},
        {"active not registered", recordOf({ada}, legacyOne.id).toJsonBytes(),
         MailAccountRegistryError::invalidRegistry(QStringLiteral("Active profile %1 is not present in the registry.")
                                                       .arg(UuidText::write(legacyOne.id)))},
        {"two legacy", recordOf({legacyOne, legacyTwo}, legacyOne.id).toJsonBytes(),
         MailAccountRegistryError::invalidRegistry(
             QStringLiteral("The production registry contains more than one legacy workspace profile."))},
        {"two bundled demos", recordOf({demoA, demoB}, demoA.id).toJsonBytes(),
         MailAccountRegistryError::invalidRegistry(
             QStringLiteral("The production registry contains more than one bundled demo profile."))},
        {"demo with server", recordOf({demoWithServer}, demoWithServer.id).toJsonBytes(),
         MailAccountRegistryError::invalidRegistry(
             QStringLiteral("The bundled demo profile must use an empty isolated workspace."))},
        {"run demo saved", recordOf({runDemo}, runDemo.id).toJsonBytes(),
         MailAccountRegistryError::invalidRegistry(QStringLiteral("Demo profile %1 cannot be saved in the production "
                                                                  "registry.")
                                                       .arg(UuidText::write(runDemo.id)))},
        {"exchange with client ID", recordOf({exchangeWithClient}, ada.id).toJsonBytes(),
         MailAccountRegistryError::invalidRegistry(
             QStringLiteral("Exchange profile %1 carries a Graph client ID.").arg(adaID))},
        {"invalid client ID", recordOf({badClient}, badClient.id).toJsonBytes(),
         MailAccountRegistryError::invalidRegistry(QStringLiteral("Microsoft 365 profile %1 has an invalid client ID.")
                                                       .arg(UuidText::write(badClient.id)))},
        {"blank user name", recordOf({blank}, blank.id).toJsonBytes(),
         MailAccountRegistryError::invalidRegistry(QStringLiteral("Profile %1 has a username that contains only "
                                                                  "whitespace.")
                                                       .arg(UuidText::write(blank.id)))},
    };
    for (const Case &c : cases) {
        storeRecord(c.json);
        auto registry = makeRegistry();
        const MailAccountRegistryError error = registryErrorOf([&] { registry->bootstrap(false); });
        EXPECT_EQ(error, c.expected) << c.name << ": " << error.what();
        EXPECT_FALSE(registry->bootstrapMode()) << c.name;
        EXPECT_TRUE(registry->profiles().isEmpty()) << c.name;
        EXPECT_EQ(registryDefaults().data(MailAccountRegistry::registryKey), c.json) << c.name;
    }
    EXPECT_EQ(MailAccountRegistryError::unsupportedRegistryVersion(2).localizedDescription(),
              QStringLiteral("Mail account registry version 2 is not supported."));
}

TEST_F(MailAccountRegistryTest, DataThatIsNotARecordIsUnreadableButAValueOfAnotherTypeIsNoRecord)
{
    storeRecord(QByteArray(R"({"version":1,"profiles":[{"id":"x"}]})"));
    const MailAccountRegistryError error = registryErrorOf([&] { makeRegistry()->bootstrap(false); });
    EXPECT_EQ(error.kind(), MailAccountRegistryError::Kind::invalidRegistry);
    EXPECT_TRUE(error.localizedDescription().startsWith(QStringLiteral("The saved mail account list could not be read: ")))
        << error.what();

    registryDefaults().setString(MailAccountRegistry::registryKey, QStringLiteral("not data"));
    auto registry = makeRegistry();
    EXPECT_FALSE(registry->bootstrap(false));
    EXPECT_TRUE(registryDefaults().data(MailAccountRegistry::registryKey));
}

TEST_F(MailAccountRegistryTest, EarlierClientIDSettingIsAdoptedByGraphProfilesAndThenRemoved)
{
    const MailAccountProfile graph = graphProfile(QStringLiteral("g@example.org"), std::nullopt);
    storeRecord(recordOf({graph}, graph.id));
    registryDefaults().setString(MailAccountRegistry::legacyGraphClientIDKey,
                                 QStringLiteral("  0B8C1F8E-5A6D-4E3F-9A2B-1C2D3E4F5A6B\n"));

    auto registry = openRegistry();
    EXPECT_EQ(registry->profiles().first().graphClientID, kMailAccountRegistryClientID);
    EXPECT_FALSE(registryDefaults().contains(MailAccountRegistry::legacyGraphClientIDKey));
}

TEST_F(MailAccountRegistryTest, EarlierClientIDSettingStaysWithoutAGraphProfileOrWhenInvalid)
{
    const MailAccountProfile exchange = exchangeProfile(QStringLiteral("e@example.org"));
    storeRecord(recordOf({exchange}, exchange.id));
    registryDefaults().setString(MailAccountRegistry::legacyGraphClientIDKey, kMailAccountRegistryClientID);
    auto registry = openRegistry();
    EXPECT_EQ(registry->profiles(), QList<MailAccountProfile>{exchange});
    EXPECT_EQ(registryDefaults().string(MailAccountRegistry::legacyGraphClientIDKey), kMailAccountRegistryClientID);

    // A Graph profile registered later removes it.
    registry->create(QUuid::createUuid(), QStringLiteral("g@example.org"), QString(), QStringLiteral("Exchange2013_SP1"),
                     QStringLiteral("Automatic"), false, MailTransportKind::graph, kMailAccountRegistryClientID, false);
    EXPECT_FALSE(registryDefaults().contains(MailAccountRegistry::legacyGraphClientIDKey));
}

TEST_F(MailAccountRegistryTest, CreateMakesAnOwnerOnlyFolderAndTheFirstAccountActive)
{
    auto registry = openRegistry();
    QSignalSpy profilesChanged(registry.get(), &MailAccountRegistry::profilesChanged);
    QSignalSpy activeChanged(registry.get(), &MailAccountRegistry::activeProfileChanged);
    const QUuid id = QUuid::createUuid();

    const MailAccountProfile created =
        registry->create(id, QStringLiteral(" Ada@Example.org "), QStringLiteral("https://mail.example.org"),
                         QStringLiteral("Exchange2010_SP2"), QStringLiteral("Basic"), true, std::nullopt, std::nullopt,
                         false);

    EXPECT_EQ(created.username, QStringLiteral(" Ada@Example.org ")); // as given
    EXPECT_EQ(created.storageLayout, MailAccountStorageLayout::isolated);
    EXPECT_FALSE(created.transport);
    EXPECT_EQ(registry->activeProfile(), created); // makeActive false, but nothing else was active
    EXPECT_EQ(profilesChanged.count(), 1);
    EXPECT_EQ(activeChanged.count(), 1);
    const MailAccountPaths paths = registry->paths(created);
    EXPECT_EQ(paths.rootDirectory,
              applicationSupportRoot() + QStringLiteral("/Accounts/") + MailAccountNames::lowerCaseID(id));
    EXPECT_EQ(permissionBits(paths.rootDirectory), 0700);

    // A fresh registry on the same files sees the same list.
    auto reopened = openRegistry();
    EXPECT_EQ(reopened->profiles(), QList<MailAccountProfile>{created});
    EXPECT_EQ(reopened->activeProfile(), created);
}

TEST_F(MailAccountRegistryTest, CreateRefusesDuplicatesAndTransportMismatchesBeforeWritingAnything)
{
    auto registry = openRegistry();
    const MailAccountProfile ada = registry->create(QUuid::createUuid(), QStringLiteral("ada@example.org"), QString(),
                                                    QStringLiteral("Exchange2013_SP1"), QStringLiteral("Basic"), false,
                                                    std::nullopt, std::nullopt, true);
    const QByteArray saved = *registryDefaults().data(MailAccountRegistry::registryKey);
    const QUuid blankID = QUuid::createUuid();

    struct Case
    {
        const char *name;
        QUuid id;
        QString username;
        std::optional<MailTransportKind> transport;
        std::optional<QString> clientID;
        MailAccountRegistryError expected;
    };
    const Case cases[] = {
        {"same id", ada.id, QStringLiteral("other@example.org"), std::nullopt, std::nullopt,
         MailAccountRegistryError::duplicateProfileID(ada.id)},
        {"same mailbox", QUuid::createUuid(), QStringLiteral("\tADA@example.org "), std::nullopt, std::nullopt,
         MailAccountRegistryError::duplicateUsername(QStringLiteral("\tADA@example.org "))},
        {"exchange with client ID", QUuid::createUuid(), QStringLiteral("e@example.org"), MailTransportKind::ews,
         kMailAccountRegistryClientID,
         MailAccountRegistryError::invalidRegistry(
             QStringLiteral("An Exchange profile cannot carry a Microsoft Graph client ID."))},
        {"graph without client ID", QUuid::createUuid(), QStringLiteral("g@example.org"), MailTransportKind::graph,
         std::nullopt,
         MailAccountRegistryError::invalidRegistry(
             QStringLiteral("A Microsoft 365 profile needs a valid Application (client) ID."))},
        {"graph with bad client ID", QUuid::createUuid(), QStringLiteral("g@example.org"), MailTransportKind::graph,
         QStringLiteral("client"),
         MailAccountRegistryError::invalidRegistry(
             QStringLiteral("A Microsoft 365 profile needs a valid Application (client) ID."))},
        {"blank user name", blankID, QStringLiteral("  "), std::nullopt, std::nullopt,
         MailAccountRegistryError::invalidRegistry(
             QStringLiteral("Profile %1 has a username that contains only whitespace.").arg(UuidText::write(blankID)))},
    };
    for (const Case &c : cases) {
        const MailAccountRegistryError error = registryErrorOf([&] {
            registry->create(c.id, c.username, QString(), QStringLiteral("Exchange2013_SP1"), QStringLiteral("Basic"),
                             false, c.transport, c.clientID, false);
        });
        EXPECT_EQ(error, c.expected) << c.name << ": " << error.what();
        EXPECT_EQ(registry->profiles(), QList<MailAccountProfile>{ada}) << c.name;
        EXPECT_EQ(registryDefaults().data(MailAccountRegistry::registryKey), saved) << c.name;
        if (c.id != ada.id) {
            EXPECT_FALSE(QFileInfo::exists(applicationSupportRoot() + QStringLiteral("/Accounts/")
                                           + MailAccountNames::lowerCaseID(c.id)))
                << c.name;
        }
    }
    EXPECT_EQ(MailAccountRegistryError::duplicateUsername(QStringLiteral("Ada@example.org")).localizedDescription(),
              QStringLiteral("Ada@example.org is already connected. Choose it from the account switcher instead."));
}

TEST_F(MailAccountRegistryTest, GraphClientIDIsStoredInItsLowerCaseForm)
{
    auto registry = openRegistry();
    const MailAccountProfile created =
        registry->create(QUuid::createUuid(), QStringLiteral("g@example.org"), QString(),
                         QStringLiteral("Exchange2013_SP1"), QStringLiteral("Automatic"), false,
                         MailTransportKind::graph, QStringLiteral(" 0B8C1F8E-5A6D-4E3F-9A2B-1C2D3E4F5A6B "), true);
    EXPECT_EQ(created.graphClientID, kMailAccountRegistryClientID);
}

TEST_F(MailAccountRegistryTest, AFolderThatCannotBeMadeLeavesTheRegistryUnchanged)
{
    auto registry = openRegistry();
    QDir().mkpath(applicationSupportRoot());
    QFile blocker(applicationSupportRoot() + QStringLiteral("/Accounts"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_THROW(registry->create(QUuid::createUuid(), QStringLiteral("ada@example.org"), QString(),
                                  QStringLiteral("Exchange2013_SP1"), QStringLiteral("Basic"), false, std::nullopt,
                                  std::nullopt, true),
                 FileSystemError);
    EXPECT_TRUE(registry->profiles().isEmpty());
    EXPECT_EQ(registryDefaults().data(MailAccountRegistry::registryKey), QByteArray(R"({"profiles":[],"version":1})"));
}

TEST_F(MailAccountRegistryTest, UpdateSavesConnectionSettingsAndKeepsLayoutKindTransportAndClientID)
{
    auto registry = openRegistry();
    const MailAccountProfile graph =
        registry->create(QUuid::createUuid(), QStringLiteral("g@example.org"), QString(),
                         QStringLiteral("Exchange2013_SP1"), QStringLiteral("Automatic"), false,
                         MailTransportKind::graph, kMailAccountRegistryClientID, true);
    const MailAccountProfile other = registry->create(QUuid::createUuid(), QStringLiteral("o@example.org"), QString(),
                                                      QStringLiteral("Exchange2013_SP1"), QStringLiteral("Basic"),
                                                      false, std::nullopt, std::nullopt, false);

    MailAccountProfile edited = graph;
    edited.username = QStringLiteral("g2@example.org");
    edited.authMode = QStringLiteral("Basic");
    edited.acceptSelfSignedCertificates = true;
    edited.transport = MailTransportKind::ews;
    edited.storageLayout = MailAccountStorageLayout::legacy;
    edited.kind = MailAccountKind::demo;
    edited.graphClientID.reset();
    registry->update(edited);

    MailAccountProfile expected = graph;
    expected.username = QStringLiteral("g2@example.org");
    expected.authMode = QStringLiteral("Basic");
    expected.acceptSelfSignedCertificates = true;
    EXPECT_EQ(registry->profile(graph.id), expected);
    EXPECT_EQ(registry->activeProfile(), expected);

    MailAccountProfile clash = other;
    clash.username = QStringLiteral(" G2@EXAMPLE.org");
    EXPECT_EQ(registryErrorOf([&] { registry->update(clash); }),
              MailAccountRegistryError::duplicateUsername(QStringLiteral(" G2@EXAMPLE.org")));
    EXPECT_EQ(registryErrorOf([&] { registry->update(exchangeProfile(QStringLiteral("x@example.org"))); }).kind(),
              MailAccountRegistryError::Kind::profileNotFound);
}

TEST_F(MailAccountRegistryTest, ObserversHearOnlyOfRealChanges)
{
    auto registry = openRegistry();
    const MailAccountProfile ada = registry->create(QUuid::createUuid(), QStringLiteral("ada@example.org"), QString(),
                                                    QStringLiteral("Exchange2013_SP1"), QStringLiteral("Basic"), false,
                                                    std::nullopt, std::nullopt, true);
    const MailAccountProfile bob = registry->create(QUuid::createUuid(), QStringLiteral("bob@example.org"), QString(),
                                                    QStringLiteral("Exchange2013_SP1"), QStringLiteral("Basic"), false,
                                                    std::nullopt, std::nullopt, false);
    QSignalSpy profilesChanged(registry.get(), &MailAccountRegistry::profilesChanged);
    QSignalSpy activeChanged(registry.get(), &MailAccountRegistry::activeProfileChanged);

    registry->setActive(ada.id); // already active
    EXPECT_EQ(profilesChanged.count(), 0);
    EXPECT_EQ(activeChanged.count(), 0);

    registry->setActive(bob.id);
    EXPECT_EQ(profilesChanged.count(), 0);
    EXPECT_EQ(activeChanged.count(), 1);
    EXPECT_EQ(openRegistry()->activeProfile(), bob);

    registry->update(ada); // same values
    EXPECT_EQ(profilesChanged.count(), 0);
}

TEST_F(MailAccountRegistryTest, AListThatDoesNotReachTheDiskIsReportedAndNotShown)
{
    auto registry = openRegistry();
    suites->failSynchronize = true;
    QSignalSpy profilesChanged(registry.get(), &MailAccountRegistry::profilesChanged);

    const MailAccountRegistryError error = registryErrorOf([&] {
        registry->create(QUuid::createUuid(), QStringLiteral("ada@example.org"), QString(),
                         QStringLiteral("Exchange2013_SP1"), QStringLiteral("Basic"), false, std::nullopt,
                         std::nullopt, true);
    });
    EXPECT_EQ(error, MailAccountRegistryError::preferencesUnavailable(MailAccountRegistry::registryKey));
    EXPECT_TRUE(registry->profiles().isEmpty());
    EXPECT_FALSE(registry->activeProfile());
    EXPECT_EQ(profilesChanged.count(), 0);
    EXPECT_EQ(registryDefaults().data(MailAccountRegistry::registryKey), QByteArray(R"({"profiles":[],"version":1})"));
}

TEST_F(MailAccountRegistryTest, BootstrapModeIsChosenOnce)
{
    const MailAccountProfile ada = exchangeProfile(QStringLiteral("ada@example.org"));
    storeRecord(recordOf({ada}, ada.id));
    auto registry = openRegistry();

    EXPECT_EQ(registryErrorOf([&] { registry->bootstrap(true); }),
              MailAccountRegistryError::alreadyBootstrappedInAnotherMode());
    // A second normal bootstrap answers from memory without reading again.
    storeRecord(QByteArray("garbage"));
    EXPECT_EQ(registry->bootstrap(false), ada);

    auto unopened = makeRegistry();
    EXPECT_FALSE(unopened->profile(ada.id));
    for (const auto &call : std::initializer_list<std::function<void()>>{
             [&] { unopened->setActive(ada.id); },
             [&] { unopened->paths(ada); },
             [&] { unopened->preferences(ada); },
             [&] { unopened->provisionBundledDemoAccountIfNeeded(); },
             [&] { unopened->accountCredentialCreationJournals(); },
         })
        EXPECT_EQ(registryErrorOf(call), MailAccountRegistryError::notBootstrapped());
}

TEST_F(MailAccountRegistryTest, DemoModeHoldsOneUnsavedDemoProfileAndRefusesChanges)
{
    auto registry = makeRegistry();
    const std::optional<MailAccountProfile> demo = registry->bootstrap(true);
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->storageLayout, MailAccountStorageLayout::demo);
    EXPECT_EQ(demo->kind, MailAccountKind::demo);
    EXPECT_TRUE(demo->username.isEmpty());
    EXPECT_EQ(demo->authMode, QStringLiteral("Automatic"));
    EXPECT_EQ(demo->exchangeVersion, QStringLiteral("Exchange2013_SP1"));
    EXPECT_EQ(registry->profiles(), QList<MailAccountProfile>{*demo});
    EXPECT_FALSE(registryDefaults().contains(MailAccountRegistry::registryKey));

    const MailAccountPaths paths = registry->paths(*demo);
    EXPECT_TRUE(paths.rootDirectory.startsWith(path(QStringLiteral("tmp/QuorvexMail-Demo-"))));
    EXPECT_FALSE(QFileInfo::exists(paths.rootDirectory));
    EXPECT_TRUE(registry->preferenceSuiteName(*demo).startsWith(QStringLiteral("test.registry.account.demo.")));
    EXPECT_TRUE(registry->preferences(*demo).keys().isEmpty());

    registry->setActive(demo->id);
    for (const auto &call : std::initializer_list<std::function<void()>>{
             [&] {
                 registry->create(QUuid::createUuid(), QStringLiteral("a@example.org"), QString(), QString(),
                                  QString(), false, std::nullopt, std::nullopt, true);
             },
             [&] { registry->update(*demo); },
             [&] { registry->provisionBundledDemoAccountIfNeeded(); },
             [&] { registry->createBundledDemoAccount(true); },
             [&] { registry->removeBundledDemoAccount(demo->id); },
             [&] { registry->beginAccountCredentialCreation(*demo, CredentialStorageMode::keychain); },
             [&] { registry->clearGraphRegistrationTransition(demo->id); },
             [&] { registry->updateGraphClientID(demo->id, kMailAccountRegistryClientID); },
         })
        EXPECT_EQ(registryErrorOf(call), MailAccountRegistryError::demoIsReadOnly());
    EXPECT_FALSE(registryDefaults().contains(MailAccountRegistry::registryKey));
}

TEST_F(MailAccountRegistryTest, EachAccountHasItsOwnPreferenceSuite)
{
    auto registry = openRegistry();
    const QUuid id = QUuid::fromString(QStringLiteral("6F1C2E7A-9B3D-4C55-8E21-0A1B2C3D4E5F"));
    const MailAccountProfile ada = registry->create(id, QStringLiteral("ada@example.org"), QString(),
                                                    QStringLiteral("Exchange2013_SP1"), QStringLiteral("Basic"), false,
                                                    std::nullopt, std::nullopt, true);
    const QString suiteName = QStringLiteral("test.registry.account.6f1c2e7a-9b3d-4c55-8e21-0a1b2c3d4e5f");
    EXPECT_EQ(registry->preferenceSuiteName(ada), suiteName);

    UserDefaults preferences = registry->preferences(ada);
    preferences.setBoolean(QStringLiteral("authBlocked"), true);
    EXPECT_EQ(UserDefaults::atPath(suites->filePath(suiteName)).boolean(QStringLiteral("authBlocked")), true);

    auto other = openRegistry();
    suites->refusedSuites.insert(suiteName);
    EXPECT_EQ(registryErrorOf([&] { other->preferences(ada); }),
              MailAccountRegistryError::preferencesUnavailable(suiteName));
    EXPECT_EQ(MailAccountRegistryError::preferencesUnavailable(suiteName).localizedDescription(),
              QStringLiteral("Could not open mail account preferences %1.").arg(suiteName));
    EXPECT_EQ(registryErrorOf([&] { other->paths(exchangeProfile(QStringLiteral("x@example.org"), QUuid())); }),
              MailAccountRegistryError::profileNotFound(QUuid()));
}

class RegistryEnvironmentTest : public TempDirTest
{
protected:
    MailAccountRegistry::Environment environment(const QString &root) const
    {
        return MailAccountRegistry::Environment{root, path(QStringLiteral("Preferences")),
                                                path(QStringLiteral("RealData")), path(QStringLiteral("RealTmp"))};
    }
};

TEST_F(RegistryEnvironmentTest, TestProfileKeepsEverythingInsideItsRoot)
{
    const QString root = path(QStringLiteral("Profile"));
    auto registry = MailAccountRegistry::make(environment(root));
    registry->bootstrap(false);
    const MailAccountProfile ada = registry->create(QUuid::createUuid(), QStringLiteral("ada@example.org"), QString(),
                                                    QStringLiteral("Exchange2013_SP1"), QStringLiteral("Basic"), false,
                                                    std::nullopt, std::nullopt, true);

    const QString suiteName = CredentialStorage::testProfileSuiteName(root);
    EXPECT_EQ(registry->applicationSupportRoot(), root + QStringLiteral("/Application Support/QuorvexMail"));
    EXPECT_TRUE(registry->temporaryRoot().startsWith(root + QStringLiteral("/tmp/QuorvexMail-Demo-")));
    EXPECT_EQ(registry->preferenceSuiteName(ada),
              suiteName + QStringLiteral(".account.") + MailAccountNames::lowerCaseID(ada.id));
    EXPECT_TRUE(UserDefaults::atPath(path(QStringLiteral("Preferences/")) + suiteName + QStringLiteral(".json"))
                    .data(MailAccountRegistry::registryKey));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Preferences/standard.json"))));
}

TEST_F(RegistryEnvironmentTest, AnUnopenableTestProfileIsReportedInsteadOfOpeningTheRealAccounts)
{
    // The user's real registry, with one account.
    const MailAccountProfile real = exchangeProfile(QStringLiteral("real@example.org"));
    PersistedRegistry record;
    record.profiles = {real};
    record.activeProfileID = real.id;
    UserDefaults::atPath(path(QStringLiteral("Preferences/standard.json")))
        .setData(MailAccountRegistry::registryKey, record.toJsonBytes());

    // The test profile's suite file is taken by a folder.
    const QString root = path(QStringLiteral("Profile"));
    const QString suiteName = CredentialStorage::testProfileSuiteName(root);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Preferences/")) + suiteName + QStringLiteral(".json")));

    auto registry = MailAccountRegistry::make(environment(root));
    EXPECT_EQ(registryErrorOf([&] { registry->bootstrap(false); }),
              MailAccountRegistryError::preferencesUnavailable(suiteName));
    EXPECT_TRUE(registry->profiles().isEmpty());
    EXPECT_FALSE(registry->profile(real.id));

    // Without a test profile the same environment opens the real accounts.
    MailAccountRegistry::Environment production = environment(root);
    production.testProfileRoot.reset();
    EXPECT_EQ(MailAccountRegistry::make(production)->bootstrap(false), real);
}
