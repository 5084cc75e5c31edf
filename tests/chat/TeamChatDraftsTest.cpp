#include "QtPrinters.h"

#include "chat/TeamChatDrafts.h"
#include "domain/JsonDecoding.h"

#include <gtest/gtest.h>

namespace {

TeamChatAttachment file(const QString &id)
{
    return {id, QStringLiteral("notes.txt"), QStringLiteral("text/plain"), 3, QString(64, u'0'), std::nullopt,
            std::nullopt};
}

TEST(TeamChatDraftsTest, ClearingASubmissionKeepsWhatWasTypedSinceTheSend)
{
    TeamChatDrafts drafts;
    drafts.channelDrafts.insert(QStringLiteral("c"), QStringLiteral("hello and more"));
    drafts.channelDraftMentions.insert(QStringLiteral("c"), {{QStringLiteral("Ann"), QStringLiteral("ann")}});
    drafts.setAttachments({file(QStringLiteral("a")), file(QStringLiteral("b"))}, QStringLiteral("c"), QString());
    drafts.clearSubmitted(QStringLiteral("c"), QString(), QStringLiteral("hello"), {QStringLiteral("a")});
    EXPECT_EQ(drafts.channelDrafts.value(QStringLiteral("c")), "hello and more");
    EXPECT_TRUE(drafts.channelDraftMentions.contains(QStringLiteral("c")));
    EXPECT_EQ(drafts.attachments(QStringLiteral("c"), QString()), QList<TeamChatAttachment>{file(QStringLiteral("b"))});

    drafts.clearSubmitted(QStringLiteral("c"), QString(), QStringLiteral("hello and more"), {});
    EXPECT_FALSE(drafts.channelDrafts.contains(QStringLiteral("c")));
    EXPECT_FALSE(drafts.channelDraftMentions.contains(QStringLiteral("c")));
    EXPECT_EQ(drafts.attachments(QStringLiteral("c"), QString()).size(), 1);
}

TEST(TeamChatDraftsTest, AThreadKeepsItsChannelWhileFilesRemain)
{
    TeamChatDrafts drafts;
    drafts.threadDrafts.insert(QStringLiteral("root"), QStringLiteral("reply"));
    drafts.setAttachments({file(QStringLiteral("a")), file(QStringLiteral("b"))}, QStringLiteral("c"),
                          QStringLiteral("root"));
    drafts.plateEditors.insert(QStringLiteral(R"(["c","root"])"), {{QStringLiteral("editor"), 1}});

    drafts.clearSubmitted(QStringLiteral("c"), QStringLiteral("root"), QStringLiteral("reply"), {QStringLiteral("a")});
    EXPECT_FALSE(drafts.threadDrafts.contains(QStringLiteral("root")));
    EXPECT_EQ(drafts.threadDraftChannelIDs.value(QStringLiteral("root")), "c");
    drafts.clearSubmitted(QStringLiteral("c"), QStringLiteral("root"), QString(), {QStringLiteral("b")});
    EXPECT_FALSE(drafts.threadAttachments.contains(QStringLiteral("root")));
    // Only a cleared text takes the channel entry along.
    EXPECT_TRUE(drafts.threadDraftChannelIDs.contains(QStringLiteral("root")));
    EXPECT_EQ(drafts.plateEditors.size(), 1);
}

TEST(TeamChatDraftsTest, MergeAppliesOnlyChangedAndRetriedEntries)
{
    TeamChatDrafts stored;
    stored.channelDrafts = {{QStringLiteral("a"), QStringLiteral("stored a")},
                            {QStringLiteral("b"), QStringLiteral("b")}};
    stored.threadDrafts = {{QStringLiteral("t"), QStringLiteral("stored t")}};
    TeamChatDrafts from;
    from.channelDrafts = {{QStringLiteral("a"), QStringLiteral("old a")}, {QStringLiteral("b"), QStringLiteral("b")}};
    from.threadDrafts = {{QStringLiteral("t"), QStringLiteral("memory t")}};
    TeamChatDrafts to = from;
    to.channelDrafts.remove(QStringLiteral("b"));

    TeamChatDrafts wildcard = stored;
    wildcard.merge(from, to, {QStringLiteral("*")});
    EXPECT_EQ(wildcard.channelDrafts, (QMap<QString, QString>{{QStringLiteral("a"), QStringLiteral("stored a")}}));
    EXPECT_EQ(wildcard.threadDrafts, stored.threadDrafts);

    stored.merge(from, to, {QStringLiteral("threadText:t"), QStringLiteral("channelMentions:a")});
    EXPECT_EQ(stored.threadDrafts.value(QStringLiteral("t")), "memory t");
    EXPECT_EQ(stored.channelDrafts.value(QStringLiteral("a")), "stored a");
    EXPECT_TRUE(stored.channelDraftMentions.isEmpty());
}

TEST(TeamChatDraftsTest, JsonFormCarriesAllEightMapsAndRefusesWrongShapes)
{
    TeamChatDrafts drafts;
    drafts.channelDrafts.insert(QStringLiteral("c"), QStringLiteral("text"));
    drafts.threadDraftMentions.insert(QStringLiteral("r"), {{QStringLiteral("Bo"), QStringLiteral("bo")}});
    drafts.threadDraftChannelIDs.insert(QStringLiteral("r"), QStringLiteral("c"));
    drafts.threadAttachments.insert(QStringLiteral("r"), {file(QStringLiteral("f"))});
    drafts.plateEditors.insert(QStringLiteral(R"(["c",""])"), {{QStringLiteral("originalLocation"), 4}});
    const QByteArray bytes = drafts.toJsonBytes();
    EXPECT_EQ(TeamChatDrafts::fromJsonBytes(bytes), drafts);
    EXPECT_EQ(Json::parseObject(TeamChatDrafts().toJsonBytes()).size(), 8);

    EXPECT_EQ(TeamChatDrafts::fromJsonBytes(R"({"channelDrafts":null,"other":1})"), TeamChatDrafts());
    for (const char *bad : {"[]", "{", R"({"threadDrafts":{"r":1}})", R"({"channelAttachments":{"c":[{"id":"x"}]}})",
                            R"({"plateEditors":{"k":"v"}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TeamChatDrafts::fromJsonBytes(bad), DecodingError);
    }
}

} // namespace
