#include "AccountsTestSupport.h"

#include "store/FileSystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

MailAccountProfile addExchange(MailAccountRegistry &registry, const QString &username)
{
    return registry.create(QUuid::createUuid(), username, QString(), QStringLiteral("Exchange2013_SP1"),
                           QStringLiteral("Basic"), false, std::nullopt, std::nullopt, false);
}

void touch(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile handle(file);
    ASSERT_TRUE(handle.open(QIODevice::WriteOnly));
    handle.write("x");
}

} // namespace

class BundledDemoAccountTest : public RegistryTest
{
};

TEST_F(BundledDemoAccountTest, AFreshRegistryIsGivenTheDemoAccountOnceAndItBecomesActive)
{
    auto registry = openRegistry();
    const std::optional<MailAccountProfile> demo = registry->provisionBundledDemoAccountIfNeeded();
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->kind, MailAccountKind::demo);
    EXPECT_EQ(demo->storageLayout, MailAccountStorageLayout::isolated);
    EXPECT_TRUE(demo->username.isEmpty());
    EXPECT_TRUE(demo->serverURL.isEmpty());
    EXPECT_EQ(demo->authMode, QStringLiteral("Automatic"));
    EXPECT_FALSE(demo->transport);
    EXPECT_EQ(registry->activeProfile(), demo); // the registry never holds accounts without an active one
    EXPECT_EQ(permissionBits(registry->paths(*demo).rootDirectory), 0700);
    EXPECT_EQ(registryDefaults().boolean(MailAccountRegistry::bundledDemoProvisionedKey), true);

    // Every later launch finds the same account.
    auto next = openRegistry();
    EXPECT_EQ(next->provisionBundledDemoAccountIfNeeded(), demo);
    EXPECT_EQ(next->profiles().size(), 1);
}

TEST_F(BundledDemoAccountTest, ADemoAccountThatIsNotActiveStaysInactiveBesideARealAccount)
{
    auto registry = openRegistry();
    const MailAccountProfile ada = addExchange(*registry, QStringLiteral("ada@example.org"));
    const std::optional<MailAccountProfile> demo = registry->provisionBundledDemoAccountIfNeeded();
    ASSERT_TRUE(demo);
    EXPECT_EQ(registry->activeProfile(), ada);

    // Asked for again with makeActive, the same account becomes active; no second one is made.
    EXPECT_EQ(registry->createBundledDemoAccount(true), *demo);
    EXPECT_EQ(registry->activeProfile(), demo);
    EXPECT_EQ(registry->profiles().size(), 2);
}

TEST_F(BundledDemoAccountTest, AnAlreadySavedDemoAccountIsReturnedAndMarked)
{
    MailAccountProfile saved = exchangeProfile(QString());
    saved.serverURL.clear();
    saved.kind = MailAccountKind::demo;
    PersistedRegistry record;
    record.profiles = {saved};
    record.activeProfileID = saved.id;
    storeRecord(record);

    auto registry = openRegistry();
    EXPECT_EQ(registry->provisionBundledDemoAccountIfNeeded(), saved);
    EXPECT_EQ(registryDefaults().boolean(MailAccountRegistry::bundledDemoProvisionedKey), true);
    EXPECT_FALSE(QFileInfo::exists(registry->paths(saved).rootDirectory)); // nothing was created
}

TEST_F(BundledDemoAccountTest, ARemovedDemoAccountIsNotGivenBackButCanBeCreatedAgain)
{
    auto registry = openRegistry();
    const MailAccountProfile ada = addExchange(*registry, QStringLiteral("ada@example.org"));
    const MailAccountProfile demo = *registry->provisionBundledDemoAccountIfNeeded();
    registry->removeBundledDemoAccount(demo.id);

    auto next = openRegistry();
    EXPECT_FALSE(next->provisionBundledDemoAccountIfNeeded());
    EXPECT_EQ(next->profiles(), QList<MailAccountProfile>{ada});

    const MailAccountProfile again = next->createBundledDemoAccount(false);
    EXPECT_NE(again.id, demo.id);
    EXPECT_EQ(next->activeProfile(), ada);
}

TEST_F(BundledDemoAccountTest, RemovingTheActiveDemoAccountActivatesItsNeighbour)
{
    struct Case
    {
        const char *name;
        int demoPosition;  // among three accounts, or the only one when -1
        int expectedActive; // position in the remaining list, -1 for none
    };
    const Case cases[] = {
        {"middle", 1, 1},
        {"first", 0, 0},
        {"last", 2, 1},
        {"only", -1, -1},
    };
    for (const Case &c : cases) {
        // A fresh set of files per case (every handle of the last case is gone).
        QDir(path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(path()));
        auto registry = openRegistry();
        QList<MailAccountProfile> others;
        std::optional<MailAccountProfile> demo;
        const int count = c.demoPosition < 0 ? 1 : 3;
        for (int position = 0; position < count; ++position) {
            if (position == c.demoPosition || c.demoPosition < 0)
                demo = registry->createBundledDemoAccount(false);
            else
                others.append(addExchange(*registry, QStringLiteral("user%1@example.org").arg(position)));
        }
        registry->setActive(demo->id);
        UserDefaults demoSettings = registry->preferences(*demo);
        demoSettings.setBoolean(QStringLiteral("showAIChat"), true);
        const QString suiteFile = suites->filePath(registry->preferenceSuiteName(*demo));

        const MailAccountRemoval removal = registry->removeBundledDemoAccount(demo->id);

        const std::optional<QUuid> expected =
            c.expectedActive < 0 ? std::nullopt : std::optional<QUuid>(others.at(c.expectedActive).id);
        EXPECT_EQ(removal.nextActiveProfileID, expected) << c.name;
        EXPECT_EQ(removal.profile, *demo) << c.name;
        EXPECT_EQ(registry->profiles(), others) << c.name;
        EXPECT_EQ(registry->activeProfile() ? std::optional<QUuid>(registry->activeProfile()->id) : std::nullopt,
                  expected)
            << c.name;
        EXPECT_FALSE(QFileInfo::exists(suiteFile)) << c.name;           // its settings are gone
        EXPECT_TRUE(QFileInfo::exists(removal.paths.rootDirectory)) << c.name; // its files are not, yet
        EXPECT_TRUE(demoSettings.keys().isEmpty()) << c.name;
    }
}

TEST_F(BundledDemoAccountTest, RemovingAnInactiveDemoKeepsTheActiveAccountAndRealAccountsCannotBeRemoved)
{
    auto registry = openRegistry();
    const MailAccountProfile ada = addExchange(*registry, QStringLiteral("ada@example.org"));
    const MailAccountProfile demo = registry->createBundledDemoAccount(false);

    EXPECT_EQ(registryErrorOf([&] { registry->removeBundledDemoAccount(ada.id); }),
              MailAccountRegistryError::notBundledDemoProfile(ada.id));
    const QUuid unknown = QUuid::createUuid();
    EXPECT_EQ(registryErrorOf([&] { registry->removeBundledDemoAccount(unknown); }),
              MailAccountRegistryError::profileNotFound(unknown));

    EXPECT_EQ(registry->removeBundledDemoAccount(demo.id).nextActiveProfileID, ada.id);
    EXPECT_EQ(registry->activeProfile(), ada);
}

TEST_F(BundledDemoAccountTest, DeletingAnIsolatedAccountRemovesItsFolderAndAMissingFolderIsFine)
{
    auto registry = openRegistry();
    const MailAccountProfile demo = registry->createBundledDemoAccount(true);
    const MailAccountRemoval removal = registry->removeBundledDemoAccount(demo.id);
    touch(removal.paths.databaseURL);
    touch(removal.paths.attachmentsDirectory + QStringLiteral("/a.pdf"));

    removal.deleteLocalData();
    EXPECT_FALSE(QFileInfo::exists(removal.paths.rootDirectory));
    EXPECT_TRUE(QFileInfo::exists(applicationSupportRoot() + QStringLiteral("/Accounts")));
    EXPECT_NO_THROW(removal.deleteLocalData());
}

TEST_F(BundledDemoAccountTest, DeletingALegacyAccountRemovesOnlyItsOwnItems)
{
    MailAccountProfile legacy = exchangeProfile(QStringLiteral("ada@example.org"));
    legacy.storageLayout = MailAccountStorageLayout::legacy;
    const MailAccountPaths paths = MailAccountPaths::make(legacy, applicationSupportRoot(), path(QStringLiteral("tmp")));
    const QString root = applicationSupportRoot();
    const QStringList own = {
        QStringLiteral("mail.sqlite"),         QStringLiteral("mail.sqlite-wal"),
        QStringLiteral("mail.sqlite-shm"),     QStringLiteral("Attachments/a.pdf"),
        QStringLiteral("Addons/notepad.json"), QStringLiteral("SpamModel.mlmodelc/model"),
        QStringLiteral("ActionModel.mlmodelc/model"),
    };
    const QStringList shared = {
        QStringLiteral("Secrets/secrets-v1.json"),
        QStringLiteral("Models/manifest.json"),
        QStringLiteral("Accounts/other/mail.sqlite"),
    };
    for (const QString &item : own + shared)
        touch(root + QLatin1Char('/') + item);

    MailAccountRemoval{legacy, paths, std::nullopt}.deleteLocalData();

    for (const QString &item : own)
        EXPECT_FALSE(QFileInfo::exists(root + QLatin1Char('/') + item)) << item.toStdString();
    for (const QString &folder : {QStringLiteral("Attachments"), QStringLiteral("Addons"),
                                  QStringLiteral("SpamModel.mlmodelc"), QStringLiteral("ActionModel.mlmodelc")})
        EXPECT_FALSE(QFileInfo::exists(root + QLatin1Char('/') + folder)) << folder.toStdString();
    for (const QString &item : shared)
        EXPECT_TRUE(QFileInfo::exists(root + QLatin1Char('/') + item)) << item.toStdString();
}
