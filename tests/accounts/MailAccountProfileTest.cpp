#include "AccountsTestSupport.h"

#include "accounts/MailAccountPaths.h"
#include "accounts/MailAccountProfile.h"
#include "domain/JsonDecoding.h"
#include "store/FileSystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QUuid kID = QUuid::fromString(QStringLiteral("6F1C2E7A-9B3D-4C55-8E21-0A1B2C3D4E5F"));

QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

TEST(MailAccountProfileTest, ProfileWithoutTheLaterKeysReadsAsExchangeAndWritesThemNoMore)
{
    const QJsonObject stored = parse(R"({"id":"6F1C2E7A-9B3D-4C55-8E21-0A1B2C3D4E5F","username":" Ada@Example.org ",
        "serverURL":"https://mail.example.org/EWS/Exchange.asmx","exchangeVersion":"Exchange2010_SP2",
        "authMode":"Basic","acceptSelfSignedCertificates":true,"storageLayout":"isolated"})");

    const MailAccountProfile profile = MailAccountProfile::fromJson(stored);

    EXPECT_EQ(profile.id, kID);
    EXPECT_EQ(profile.username, QStringLiteral(" Ada@Example.org ")); // not trimmed
    EXPECT_FALSE(profile.kind);
    EXPECT_FALSE(profile.transport);
    EXPECT_FALSE(profile.graphClientID);
    EXPECT_EQ(profile.transportKind(), MailTransportKind::ews);
    EXPECT_FALSE(profile.isDemoAccount());
    EXPECT_EQ(profile.toJson(), stored);
    EXPECT_EQ(profile.keychainAccount(), QStringLiteral("profile:6f1c2e7a-9b3d-4c55-8e21-0a1b2c3d4e5f"));
}

TEST(MailAccountProfileTest, NullOptionalKeysReadAsAbsentAndAGraphProfileRoundTrips)
{
    const QJsonObject withNulls = parse(R"({"id":"6F1C2E7A-9B3D-4C55-8E21-0A1B2C3D4E5F","username":"","serverURL":"",
        "exchangeVersion":"Exchange2013_SP1","authMode":"Automatic","acceptSelfSignedCertificates":false,
        "storageLayout":"isolated","kind":null,"transport":null,"graphClientID":null})");
    EXPECT_FALSE(MailAccountProfile::fromJson(withNulls).transport);

    MailAccountProfile graph = graphProfile(QStringLiteral("ada@example.org"),
                                            QStringLiteral("0b8c1f8e-5a6d-4e3f-9a2b-1c2d3e4f5a6b"), kID);
    const QJsonObject written = graph.toJson();
    EXPECT_EQ(written.value(QStringLiteral("id")).toString(), QStringLiteral("6F1C2E7A-9B3D-4C55-8E21-0A1B2C3D4E5F"));
    EXPECT_EQ(written.value(QStringLiteral("transport")).toString(), QStringLiteral("graph"));
    EXPECT_EQ(MailAccountProfile::fromJson(written), graph);
}

TEST(MailAccountProfileTest, UnknownRawTextsMissingRequiredKeysAndWrongTypesMakeTheProfileUnreadable)
{
    const char *base = R"({"id":"6F1C2E7A-9B3D-4C55-8E21-0A1B2C3D4E5F","username":"","serverURL":"",
        "exchangeVersion":"Exchange2013_SP1","authMode":"Basic","acceptSelfSignedCertificates":false,
        "storageLayout":"isolated"})";
    struct Case
    {
        const char *name;
        QString key;
        QJsonValue value; // undefined removes the key
    };
    const Case cases[] = {
        {"unknown layout", QStringLiteral("storageLayout"), QStringLiteral("shared")},
        {"missing layout", QStringLiteral("storageLayout"), QJsonValue(QJsonValue::Undefined)},
        {"unknown transport", QStringLiteral("transport"), QStringLiteral("imap")},
        {"unknown kind", QStringLiteral("kind"), QStringLiteral("sample")},
        {"flag as text", QStringLiteral("acceptSelfSignedCertificates"), QStringLiteral("true")},
        {"id not a UUID", QStringLiteral("id"), QStringLiteral("{6F1C2E7A-9B3D-4C55-8E21-0A1B2C3D4E5F}")},
        {"missing user name", QStringLiteral("username"), QJsonValue(QJsonValue::Undefined)},
    };
    for (const Case &c : cases) {
        QJsonObject object = parse(base);
        if (c.value.isUndefined())
            object.remove(c.key);
        else
            object.insert(c.key, c.value);
        EXPECT_THROW(MailAccountProfile::fromJson(object), DecodingError) << c.name;
    }
}

TEST(MailAccountProfileTest, DemoAccountByKindOrByLayout)
{
    struct Case
    {
        std::optional<MailAccountKind> kind;
        MailAccountStorageLayout layout;
        bool isDemo;
    };
    const Case cases[] = {
        {std::nullopt, MailAccountStorageLayout::isolated, false},
        {std::nullopt, MailAccountStorageLayout::legacy, false},
        {std::nullopt, MailAccountStorageLayout::demo, true},
        {MailAccountKind::demo, MailAccountStorageLayout::isolated, true},
    };
    for (const Case &c : cases) {
        MailAccountProfile profile = exchangeProfile(QString(), kID);
        profile.kind = c.kind;
        profile.storageLayout = c.layout;
        EXPECT_EQ(profile.isDemoAccount(), c.isDemo) << toRaw(c.layout).toStdString();
    }
}

TEST(MailAccountProfileTest, EqualityAndHashingSeeEveryFieldAndThePresenceOfOptionals)
{
    const MailAccountProfile base = graphProfile(QStringLiteral("ada@example.org"), std::nullopt, kID);
    MailAccountProfile withClientID = base;
    withClientID.graphClientID = QString();
    EXPECT_NE(base, withClientID); // absent differs from present-but-empty
    EXPECT_NE(qHash(base), qHash(withClientID));

    MailAccountProfile otherFlag = base;
    otherFlag.acceptSelfSignedCertificates = true;
    EXPECT_NE(base, otherFlag);
    EXPECT_EQ(base, MailAccountProfile(base));
    EXPECT_EQ(qHash(base, 7), qHash(MailAccountProfile(base), 7));
}

TEST(MailAccountPathsTest, LayoutDecidesTheRootAndTheIdIsWrittenInLowerCase)
{
    MailAccountProfile profile = exchangeProfile(QStringLiteral("ada@example.org"), kID);
    const QString support = QStringLiteral("/data/QuorvexMail");
    const QString temporary = QStringLiteral("/tmp/QuorvexMail-Demo-X");
    struct Case
    {
        MailAccountStorageLayout layout;
        QString root;
    };
    const Case cases[] = {
        {MailAccountStorageLayout::legacy, support},
        {MailAccountStorageLayout::isolated, support + QStringLiteral("/Accounts/6f1c2e7a-9b3d-4c55-8e21-0a1b2c3d4e5f")},
        {MailAccountStorageLayout::demo, temporary + QStringLiteral("/Accounts/6f1c2e7a-9b3d-4c55-8e21-0a1b2c3d4e5f")},
    };
    for (const Case &c : cases) {
        profile.storageLayout = c.layout;
        const MailAccountPaths paths = MailAccountPaths::make(profile, support, temporary);
        EXPECT_EQ(paths.rootDirectory, c.root);
        EXPECT_EQ(paths.databaseURL, c.root + QStringLiteral("/mail.sqlite"));
        EXPECT_EQ(paths.attachmentsDirectory, c.root + QStringLiteral("/Attachments"));
        EXPECT_EQ(paths.spamModelURL, c.root + QStringLiteral("/SpamModel.mlmodelc"));
        EXPECT_EQ(paths.actionModelURL, c.root + QStringLiteral("/ActionModel.mlmodelc"));
        EXPECT_EQ(paths.storageLayout, c.layout);
        EXPECT_EQ(paths.profileID, kID);
    }

    // Paths that differ only in their layout are not equal.
    profile.storageLayout = MailAccountStorageLayout::isolated;
    MailAccountPaths isolated = MailAccountPaths::make(profile, support, temporary);
    MailAccountPaths relabelled = isolated;
    relabelled.storageLayout = MailAccountStorageLayout::demo;
    EXPECT_NE(isolated, relabelled);
}

class PrivateDirectoryTest : public TempDirTest
{
};

TEST_F(PrivateDirectoryTest, NewAndExistingFoldersEndOwnerOnlyWhileExistingParentsKeepTheirMode)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a"))));
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("a")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                    | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                                    | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                                    | QFileDevice::ExeOther));
    const QString fresh = path(QStringLiteral("a/b/Accounts/one"));
    createPrivateProfileDirectory(fresh);
    EXPECT_EQ(permissionBits(fresh), 0700);
    // The parents it had to make ("QuorvexMail", "Accounts") list the
    // accounts: they are private too; the one that existed is left alone.
    EXPECT_EQ(permissionBits(path(QStringLiteral("a/b/Accounts"))), 0700);
    EXPECT_EQ(permissionBits(path(QStringLiteral("a/b"))), 0700);
    EXPECT_EQ(permissionBits(path(QStringLiteral("a"))), 0755);

    const QString existing = path(QStringLiteral("existing"));
    ASSERT_TRUE(QDir().mkpath(existing));
    ASSERT_TRUE(QFile::setPermissions(existing, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                    | QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_EQ(permissionBits(existing), 0755);
    createPrivateProfileDirectory(existing);
    EXPECT_EQ(permissionBits(existing), 0700);
}

TEST_F(PrivateDirectoryTest, StartTightensWhatEarlierVersionsLeftOpen)
{
    const auto openUp = [](const QString &target, QFileDevice::Permissions extra) {
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | extra));
    };
    const QFileDevice::Permissions folderExtra = QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                 | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const QString suites = path(QStringLiteral("config/QuorvexMail"));
    const QString support = path(QStringLiteral("share/QuorvexMail"));
    const QString account = support + QStringLiteral("/Accounts/0f8fad5b-d9cb-469f-a165-70867728950e");
    ASSERT_TRUE(QDir().mkpath(suites));
    ASSERT_TRUE(QDir().mkpath(account));
    for (const QString &name : {QStringLiteral("standard.json"), QStringLiteral("de.quorvex.mail.account.x.json")}) {
        QFile suite(suites + QLatin1Char('/') + name);
        ASSERT_TRUE(suite.open(QIODevice::WriteOnly));
        suite.write("{}");
        suite.close();
        openUp(suite.fileName(), QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    for (const QString &folder : {suites, support, support + QStringLiteral("/Accounts"), account})
        openUp(folder, folderExtra);

    tightenApplicationFolders(suites, support);
    for (const QString &folder : {suites, support, support + QStringLiteral("/Accounts"), account})
        EXPECT_EQ(permissionBits(folder), 0700) << qPrintable(folder);
    EXPECT_EQ(permissionBits(suites + QStringLiteral("/standard.json")), 0600);
    EXPECT_EQ(permissionBits(suites + QStringLiteral("/de.quorvex.mail.account.x.json")), 0600);

    // A first start has nothing to tighten, and makes nothing.
    tightenApplicationFolders(path(QStringLiteral("none/config")), path(QStringLiteral("none/share")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none"))));
}

TEST_F(PrivateDirectoryTest, AFileInTheWayIsAFileSystemError)
{
    QFile blocker(path(QStringLiteral("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(createPrivateProfileDirectory(path(QStringLiteral("taken"))), FileSystemError);
    EXPECT_THROW(createPrivateProfileDirectory(path(QStringLiteral("taken/below"))), FileSystemError);
}
