#include "collab/TeamInvitation.h"
#include "collab/TeamPendingAcceptance.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kToken = QStringLiteral("qxt_") + QString(64, u'a');

TeamPendingAcceptance acceptedRecord()
{
    TeamPendingAcceptance record;
    record.serverURL = QStringLiteral("https://lab.example.org");
    record.code = QStringLiteral("qxi_Abc-123_xyz");
    record.preview = {QStringLiteral("ws-1"), QStringLiteral("Lind Lab"), QStringLiteral("member"),
                      QStringLiteral("ada@example.org"), 1767225600, std::nullopt};
    record.displayName = QStringLiteral("Ada \"A\" Lind");
    record.email = QStringLiteral("ada@example.org");
    record.token = kToken;
    record.acceptedWorkspaceID = QStringLiteral("ws-1");
    record.acceptedMemberID = QStringLiteral("m-7");
    return record;
}

TEST(TeamPendingAcceptanceTest, EncodesInFieldOrderLeavingOutAbsentOptionals)
{
    TeamPendingAcceptance record = acceptedRecord();
    record.acceptedWorkspaceID.reset();
    record.acceptedMemberID.reset();
    EXPECT_EQ(record.toJsonBytes(),
              QByteArray("{\"version\":1,\"serverURL\":\"https://lab.example.org\",\"code\":\"qxi_Abc-123_xyz\","
                         "\"preview\":{\"workspaceId\":\"ws-1\",\"workspaceName\":\"Lind Lab\",\"role\":\"member\","
                         "\"email\":\"ada@example.org\",\"expiresAt\":1767225600},"
                         "\"displayName\":\"Ada \\\"A\\\" Lind\",\"email\":\"ada@example.org\",\"token\":\"")
                  + kToken.toLatin1() + QByteArray("\"}"));
}

TEST(TeamPendingAcceptanceTest, DecodeReturnsWhatWasEncoded)
{
    const TeamPendingAcceptance record = acceptedRecord();
    EXPECT_EQ(TeamPendingAcceptance::decode(QString::fromUtf8(record.toJsonBytes())), record);
}

struct DecodeCase
{
    const char *name;
    std::function<void(TeamPendingAcceptance &)> damage;
};

class TeamPendingAcceptanceRejects : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(TeamPendingAcceptanceRejects, AnInconsistentRecord)
{
    TeamPendingAcceptance record = acceptedRecord();
    GetParam().damage(record);
    EXPECT_EQ(TeamPendingAcceptance::decode(QString::fromUtf8(record.toJsonBytes())), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TeamPendingAcceptanceRejects,
    testing::Values(
        DecodeCase{"version2", [](TeamPendingAcceptance &r) { r.version = 2; }},
        DecodeCase{"upperCaseToken", [](TeamPendingAcceptance &r) { r.token = QStringLiteral("qxt_") + QString(64, u'A'); }},
        DecodeCase{"shortToken", [](TeamPendingAcceptance &r) { r.token.chop(1); }},
        DecodeCase{"nonCanonicalServer", [](TeamPendingAcceptance &r) { r.serverURL += u'/'; }},
        DecodeCase{"plainHttpServer", [](TeamPendingAcceptance &r) { r.serverURL = QStringLiteral("http://lab.example.org"); }},
        DecodeCase{"badCode", [](TeamPendingAcceptance &r) { r.code = QStringLiteral("qxt_Abc-123_xyz"); }},
        DecodeCase{"emptyDisplayName", [](TeamPendingAcceptance &r) { r.displayName.clear(); }},
        DecodeCase{"emptyRole", [](TeamPendingAcceptance &r) { r.preview.role.clear(); }},
        DecodeCase{"memberWithoutWorkspace", [](TeamPendingAcceptance &r) { r.acceptedWorkspaceID.reset(); }},
        DecodeCase{"workspaceWithoutMember", [](TeamPendingAcceptance &r) { r.acceptedMemberID.reset(); }},
        DecodeCase{"emptyMember", [](TeamPendingAcceptance &r) { r.acceptedMemberID = QString(); }},
        DecodeCase{"otherWorkspace", [](TeamPendingAcceptance &r) { r.acceptedWorkspaceID = QStringLiteral("ws-2"); }}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

TEST(TeamPendingAcceptanceTest, TextThatIsNoRecordDecodesToNothing)
{
    EXPECT_EQ(TeamPendingAcceptance::decode(QString()), std::nullopt);
    EXPECT_EQ(TeamPendingAcceptance::decode(QStringLiteral("[1]")), std::nullopt);
    EXPECT_EQ(TeamPendingAcceptance::decode(QStringLiteral("{\"version\":1}")), std::nullopt);
}

TEST(TeamPendingAcceptanceTest, LoopbackServersMayUsePlainHttp)
{
    EXPECT_EQ(TeamInvitation::parse(QStringLiteral("http://127.0.0.1:8080/"), QStringLiteral("qxl_0123456789"))
                  ->serverURL,
              QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(TeamInvitation::parse(QStringLiteral("https://lab.example.org"), QStringLiteral("qxi_short")),
              std::nullopt);
}

TEST(TeamMemberTokenTest, NewTokensHaveTheTokenFormAndDiffer)
{
    const QString first = TeamMemberToken::make();
    EXPECT_TRUE(TeamMemberToken::hasTokenForm(first)) << first.toStdString();
    EXPECT_NE(first, TeamMemberToken::make());
}

} // namespace
