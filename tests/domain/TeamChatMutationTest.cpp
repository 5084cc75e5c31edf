#include "domain/TeamChannelMutation.h"
#include "domain/TeamChatMutation.h"
#include "domain/TeamChatReactionMutation.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(TeamChatMutationKinds, RawTextsAreExactAndSeparatePerRecord)
{
    EXPECT_EQ(toRaw(TeamChatMutation::Kind::edit), QStringLiteral("edit"));
    EXPECT_EQ(toRaw(TeamChatMutation::Kind::delete_), QStringLiteral("delete"));
    EXPECT_EQ(fromRaw<TeamChatMutation::Kind>(QStringLiteral("edit")), TeamChatMutation::Kind::edit);
    EXPECT_EQ(fromRaw<TeamChatMutation::Kind>(QStringLiteral("delete")), TeamChatMutation::Kind::delete_);
    EXPECT_EQ(fromRaw<TeamChatMutation::Kind>(QStringLiteral("Edit")), std::nullopt);
    EXPECT_EQ(fromRaw<TeamChatMutation::Kind>(QStringLiteral("set")), std::nullopt);
    EXPECT_EQ(fromRaw<TeamChatMutation::Kind>(QStringLiteral("delete_")), std::nullopt);

    EXPECT_EQ(toRaw(TeamChannelMutation::Kind::create), QStringLiteral("create"));
    EXPECT_EQ(toRaw(TeamChannelMutation::Kind::set), QStringLiteral("set"));
    EXPECT_EQ(toRaw(TeamChannelMutation::Kind::delete_), QStringLiteral("delete"));
    EXPECT_EQ(fromRaw<TeamChannelMutation::Kind>(QStringLiteral("set")), TeamChannelMutation::Kind::set);
    EXPECT_EQ(fromRaw<TeamChannelMutation::Kind>(QStringLiteral("delete")), TeamChannelMutation::Kind::delete_);
    EXPECT_EQ(fromRaw<TeamChannelMutation::Kind>(QStringLiteral("create")), TeamChannelMutation::Kind::create);
    EXPECT_EQ(fromRaw<TeamChannelMutation::Kind>(QStringLiteral("edit")), std::nullopt);
    EXPECT_EQ(fromRaw<TeamChannelMutation::Kind>(QStringLiteral("Create")), std::nullopt);
}

TEST(TeamChatMutation, DeletionCarriesNoTextAndEditCarriesItsText)
{
    const TeamChatMutation deletion = TeamChatMutation::makeDeletion(
        QStringLiteral("op2"), QStringLiteral("m1"), QStringLiteral("u1"), QStringLiteral("hlc-2"));
    EXPECT_EQ(deletion.kind, TeamChatMutation::Kind::delete_);
    EXPECT_EQ(deletion.body, std::nullopt);
    EXPECT_TRUE(deletion.mentions.isEmpty());
    EXPECT_EQ(deletion.editedAt, std::nullopt);

    const QDateTime editedAt(QDate(2026, 3, 2), QTime(9, 45), Qt::UTC);
    const TeamChatMutation edit =
        TeamChatMutation::makeEdit(QStringLiteral("op3"), QStringLiteral("m1"), QStringLiteral("u1"),
                                   QStringLiteral("hlc-3"), QString(), {QStringLiteral("u2")}, editedAt);
    EXPECT_EQ(edit.kind, TeamChatMutation::Kind::edit);
    // An edit to the empty text still carries a body.
    EXPECT_EQ(edit.body, QString());
    EXPECT_EQ(edit.mentions, QStringList{QStringLiteral("u2")});
    EXPECT_EQ(edit.editedAt, editedAt);
}

TEST(TeamChannelMutation, AbsentFieldsDifferFromPresentOnes)
{
    TeamChannelMutation archiveOnly;
    archiveOnly.opID = QStringLiteral("op1");
    archiveOnly.channelID = QStringLiteral("c1");
    archiveOnly.authorMemberID = QStringLiteral("u1");
    archiveOnly.kind = TeamChannelMutation::Kind::set;
    archiveOnly.hlc = QStringLiteral("hlc-1");
    archiveOnly.archived = true;

    // Setting research tools off is a change; leaving them absent is none.
    TeamChannelMutation alsoTools = archiveOnly;
    alsoTools.researchTools = false;
    EXPECT_NE(alsoTools, archiveOnly);
    EXPECT_NE(qHash(alsoTools), qHash(archiveOnly));

    TeamChannelMutation clearsDescription = archiveOnly;
    clearsDescription.description = QString();
    EXPECT_NE(clearsDescription, archiveOnly);
    EXPECT_NE(qHash(clearsDescription), qHash(archiveOnly));

    const TeamChatReactionMutation set{QStringLiteral("op5"), QStringLiteral("m1"), QStringLiteral("u2"),
                                       TeamChatReactionKind::question, true, QStringLiteral("hlc-5")};
    TeamChatReactionMutation cleared = set;
    cleared.isActive = false;
    EXPECT_NE(cleared, set);
    EXPECT_NE(qHash(cleared), qHash(set));
}

} // namespace
