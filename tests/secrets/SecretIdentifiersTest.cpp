#include "secrets/CredentialStorageMode.h"
#include "secrets/SecretItemID.h"
#include "secrets/SecretLookup.h"
#include "secrets/SecretReadOutcome.h"

#include "SecretTestSupport.h"

#include <QJsonDocument>

#include <algorithm>

struct CandidateCase
{
    const char *name;
    const char *account;
    QList<SecretItemID> expected;
};

class LookupCandidates : public ::testing::TestWithParam<CandidateCase>
{
};

TEST_P(LookupCandidates, FollowTheFullThenTheLocalName)
{
    EXPECT_EQ(SecretLookup::candidates(QString::fromUtf8(GetParam().account)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, LookupCandidates,
    ::testing::Values(
        CandidateCase{"FullAndLocal", "x@y",
                      {currentID(QStringLiteral("x@y")), legacyID(QStringLiteral("x@y")), currentID(QStringLiteral("x")),
                       legacyID(QStringLiteral("x"))}},
        // Only the first "@" separates the local part.
        CandidateCase{"FirstAtOnly", "a@b@c",
                      {currentID(QStringLiteral("a@b@c")), legacyID(QStringLiteral("a@b@c")),
                       currentID(QStringLiteral("a")), legacyID(QStringLiteral("a"))}},
        CandidateCase{"LeadingAt", "@host", {currentID(QStringLiteral("@host")), legacyID(QStringLiteral("@host"))}},
        CandidateCase{"NoAt", "hb-lyj-xrx:rud",
                      {currentID(QStringLiteral("hb-lyj-xrx:rud")), legacyID(QStringLiteral("hb-lyj-xrx:rud"))}},
        CandidateCase{"TrailingAt", "user@",
                      {currentID(QStringLiteral("user@")), legacyID(QStringLiteral("user@")),
                       currentID(QStringLiteral("user")), legacyID(QStringLiteral("user"))}}),
    [](const ::testing::TestParamInfo<CandidateCase> &info) { return std::string(info.param.name); });

TEST(SecretItemIDTest, CanonicalOrderPutsCurrentFirstThenScalarOrder)
{
    QList<SecretItemID> ids{legacyID(QStringLiteral("a")), currentID(QStringLiteral("b")), currentID(QStringLiteral("a")),
                            // U+E000 sorts before U+1F600 by scalar value, though not by UTF-16 unit.
                            currentID(QStringLiteral("\U0001F600")), currentID(QStringLiteral("\uE000"))};
    std::sort(ids.begin(), ids.end());
    const QList<SecretItemID> expected{currentID(QStringLiteral("a")), currentID(QStringLiteral("b")),
                                       currentID(QStringLiteral("\uE000")), currentID(QStringLiteral("\U0001F600")),
                                       legacyID(QStringLiteral("a"))};
    EXPECT_EQ(ids, expected);
}

TEST(SecretItemIDTest, CanonicallyEquivalentAccountsAreOneIdentity)
{
    const SecretItemID composed = currentID(QStringLiteral("ren\u00E9@lab.example"));
    const SecretItemID decomposed = currentID(QStringLiteral("rene\u0301@lab.example"));
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    EXPECT_EQ(composed <=> decomposed, std::strong_ordering::equal);
    EXPECT_NE(composed, legacyID(composed.account));
}

TEST(SecretItemIDTest, JsonFormNamesNamespaceAndAccount)
{
    const SecretItemID id = legacyID(QStringLiteral("profile:abc"));
    EXPECT_EQ(QJsonDocument(id.toJson()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"account":"profile:abc","namespace":"legacy"})"));
    EXPECT_EQ(SecretItemID::fromJson(id.toJson()), id);
    EXPECT_THROW(SecretItemID::fromJson(QJsonObject{{QStringLiteral("namespace"), QStringLiteral("older")},
                                                    {QStringLiteral("account"), QStringLiteral("a")}}),
                 DecodingError);
}

TEST(SecretReadOutcomeTest, EqualityLooksAtTheTextOnlyWhenFound)
{
    EXPECT_EQ(SecretReadOutcome::found(QStringLiteral("pw")), SecretReadOutcome::found(QStringLiteral("pw")));
    EXPECT_NE(SecretReadOutcome::found(QStringLiteral("pw")), SecretReadOutcome::found(QStringLiteral("other")));
    EXPECT_NE(SecretReadOutcome::missing(), SecretReadOutcome::unavailable());
    EXPECT_NE(SecretReadOutcome::found(QString()), SecretReadOutcome::missing());
}

TEST(SecretLookupTest, DecodeTextRefusesBadUtf8AndKeepsAByteOrderMark)
{
    EXPECT_EQ(SecretLookup::decodeText(QByteArray("p\xC3\xA4ss")), QStringLiteral("p\u00E4ss"));
    EXPECT_EQ(SecretLookup::decodeText(QByteArray("\xEF\xBB\xBFpw")), QStringLiteral("\uFEFFpw"));
    EXPECT_EQ(SecretLookup::decodeText(QByteArray("\xFF\xFE")), std::nullopt);
    EXPECT_EQ(SecretLookup::decodeText(QByteArray("cut\xC3")), std::nullopt);
}

TEST(CredentialStorageModeTest, RawTextsRoundTripInDeclarationOrder)
{
    const QList<CredentialStorageMode> expected{CredentialStorageMode::keychain, CredentialStorageMode::appData};
    EXPECT_EQ(allCredentialStorageModes(), expected);
    for (const CredentialStorageMode mode : allCredentialStorageModes())
        EXPECT_EQ(fromRaw<CredentialStorageMode>(toRaw(mode)), mode);
    EXPECT_EQ(toRaw(CredentialStorageMode::appData), QStringLiteral("appData"));
    EXPECT_EQ(fromRaw<CredentialStorageMode>(QStringLiteral("AppData")), std::nullopt);
}
