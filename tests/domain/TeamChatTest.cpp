#include "domain/Localized.h"
#include "domain/TeamChatMessage.h"
#include "domain/TeamChatReaction.h"
#include "domain/TeamChatRef.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(TeamChatRef, IdentifierAndIcon)
{
    struct Row
    {
        const char *kind;
        const char *icon;
    };
    const Row rows[] = {
        {"person", "person"},     {"todo", "checkmark.circle"}, {"grant", "diamond"},
        {"email", "envelope"},    {"attachment", "link"},       {"teamProject", "link"},
        {"Person", "link"}, // kinds compare case-sensitively
        {"", "link"},
    };
    for (const Row &row : rows) {
        const TeamChatRef ref{QString::fromUtf8(row.kind), QStringLiteral("Ada"), QString(), QStringLiteral("p1")};
        EXPECT_EQ(ref.icon(), QString::fromUtf8(row.icon)) << row.kind;
    }

    const TeamChatRef ref{QStringLiteral("person"), QStringLiteral("Ada: PI"), QStringLiteral("x"),
                          QStringLiteral("p1")};
    EXPECT_EQ(ref.id(), QStringLiteral("person:p1:Ada: PI"));

    // Equal identifiers do not make equal references.
    TeamChatRef otherDetail = ref;
    otherDetail.detail = QStringLiteral("y");
    EXPECT_EQ(otherDetail.id(), ref.id());
    EXPECT_NE(otherDetail, ref);
    EXPECT_NE(qHash(otherDetail), qHash(ref));
}

TEST(TeamChatRef, JsonBytesKeepFieldOrderAndEscapeText)
{
    const TeamChatRef ref{QStringLiteral("attachment"), QStringLiteral("Plan \"v2\" / Größe.pdf"),
                          QStringLiteral("{\"contentType\":\"application/pdf\"}\n\t\x1f"), QStringLiteral("a\\b")};
    const QByteArray expected =
        R"({"kind":"attachment","label":"Plan \"v2\" / Größe.pdf",)"
        R"("detail":"{\"contentType\":\"application/pdf\"}\n\t\u001f","key":"a\\b"})";
    EXPECT_EQ(ref.toJsonBytes(), expected);
    EXPECT_EQ(TeamChatRef::encodeList({ref, ref}), "[" + expected + "," + expected + "]");
    EXPECT_EQ(TeamChatRef::encodeList({}), "[]");

    EXPECT_EQ(TeamChatRef::fromJson(Json::parseObject(expected)), ref);
    EXPECT_EQ(TeamChatRef::fromJson(ref.toJson()), ref);
    const QList<TeamChatRef> list = {ref, TeamChatRef{QStringLiteral("todo"), QStringLiteral("Order"), QString(),
                                                      QStringLiteral("t1")}};
    EXPECT_EQ(TeamChatRef::decodeList(TeamChatRef::encodeList(list)), list);
}

TEST(TeamChatRef, LoneSurrogatesSurviveTheRoundTrip)
{
    // As received from another client: the escape is the only way JSON can
    // carry an unpaired surrogate.
    const QByteArray received = R"([{"kind":"k","label":"\ud800","detail":"","key":"x"}])";
    const QList<TeamChatRef> refs = TeamChatRef::decodeList(received);
    ASSERT_EQ(refs.size(), 1);
    ASSERT_EQ(refs.first().label, QString(QChar(0xD800)));
    EXPECT_EQ(TeamChatRef::encodeList(refs), received);

    // A lone low surrogate and a reversed pair are escaped unit by unit; a
    // proper pair (an emoji) is written as its UTF-8 bytes.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const TeamChatRef mixed{QStringLiteral("k"), QString(QChar(0xDC01)) + u'a' + QChar(0xDC00) + QChar(0xD83D),
                            emoji, QString(QChar(0xD83D)) + emoji};
    EXPECT_EQ(mixed.toJsonBytes(), QByteArray(R"({"kind":"k","label":"\udc01a\udc00\ud83d","detail":")")
                                       + emoji.toUtf8() + R"(","key":"\ud83d)" + emoji.toUtf8() + R"("})");
    EXPECT_EQ(TeamChatRef::decodeList(TeamChatRef::encodeList({mixed})), QList<TeamChatRef>{mixed});
}

TEST(TeamChatRef, DecodingRequiresAllFourStringsAndIgnoresOtherKeys)
{
    struct Row
    {
        const char *name;
        const char *json;
        bool decodes;
    };
    const Row rows[] = {
        {"all four", R"({"kind":"email","label":"Re: plan","detail":"","key":"m1"})", true},
        {"extra key", R"({"kind":"email","label":"Re: plan","detail":"","key":"m1","colour":3})", true},
        {"no detail", R"({"kind":"email","label":"Re: plan","key":"m1"})", false},
        {"null detail", R"({"kind":"email","label":"Re: plan","detail":null,"key":"m1"})", false},
        {"numeric key", R"({"kind":"email","label":"Re: plan","detail":"","key":1})", false},
        {"no kind", R"({"label":"Re: plan","detail":"","key":"m1"})", false},
    };
    for (const Row &row : rows) {
        const QJsonObject object = Json::parseObject(row.json);
        if (row.decodes) {
            EXPECT_EQ(TeamChatRef::fromJson(object),
                      (TeamChatRef{QStringLiteral("email"), QStringLiteral("Re: plan"), QString(),
                                   QStringLiteral("m1")}))
                << row.name;
        } else {
            EXPECT_THROW(TeamChatRef::fromJson(object), DecodingError) << row.name;
        }
    }

    // One bad element fails the whole list.
    EXPECT_THROW(TeamChatRef::decodeList(R"([{"kind":"a","label":"b","detail":"c","key":"d"},{"kind":"a"}])"),
                 DecodingError);
    EXPECT_THROW(TeamChatRef::decodeList(R"({"kind":"a","label":"b","detail":"c","key":"d"})"), DecodingError);
    EXPECT_THROW(TeamChatRef::decodeList(R"(["person"])"), DecodingError);
    EXPECT_THROW(TeamChatRef::decodeList(""), DecodingError);
}

TEST(TeamChatReactionKind, RawTextsAndLabels)
{
    const std::tuple<TeamChatReactionKind, QString, QString> expected[] = {
        {TeamChatReactionKind::agree, QStringLiteral("agree"), QStringLiteral("agree")},
        {TeamChatReactionKind::acknowledged, QStringLiteral("acknowledged"), QStringLiteral("Acknowledged")},
        {TeamChatReactionKind::question, QStringLiteral("question"), QStringLiteral("Needs clarification")},
        {TeamChatReactionKind::disagree, QStringLiteral("disagree"), QStringLiteral("disagree")},
    };
    const QList<TeamChatReactionKind> cases = allTeamChatReactionKinds();
    ASSERT_EQ(cases.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const auto &[kind, raw, english] = expected[i];
        EXPECT_EQ(cases[i], kind);
        EXPECT_EQ(toRaw(kind), raw);
        EXPECT_EQ(fromRaw<TeamChatReactionKind>(raw), kind);
        EXPECT_EQ(RawValue::fromJson<TeamChatReactionKind>(QJsonValue(raw)), kind);
        EXPECT_EQ(label(kind), english);
    }
    EXPECT_EQ(fromRaw<TeamChatReactionKind>(QStringLiteral("Agree")), std::nullopt);
    EXPECT_EQ(fromRaw<TeamChatReactionKind>(QStringLiteral("Acknowledged")), std::nullopt);
    EXPECT_THROW(RawValue::fromJson<TeamChatReactionKind>(QJsonValue(QStringLiteral("Agree"))), DecodingError);

    // Only the two worded labels are translated; "agree" stays as it is even
    // when the table has an entry for it.
    StringTable::install({{QStringLiteral("Acknowledged"), QStringLiteral("Zur Kenntnis genommen")},
                          {QStringLiteral("Needs clarification"), QStringLiteral("Unklar")},
                          {QStringLiteral("agree"), QStringLiteral("zustimmen")}});
    EXPECT_EQ(label(TeamChatReactionKind::acknowledged), QStringLiteral("Zur Kenntnis genommen"));
    EXPECT_EQ(label(TeamChatReactionKind::question), QStringLiteral("Unklar"));
    EXPECT_EQ(label(TeamChatReactionKind::agree), QStringLiteral("agree"));
    StringTable::install({});
}

TeamChatMessage sampleMessage()
{
    TeamChatMessage message;
    message.id = QStringLiteral("m1");
    message.channelId = QStringLiteral("c1");
    message.body = QStringLiteral("Plate map attached");
    message.senderMemberId = QStringLiteral("u1");
    message.senderName = QStringLiteral("Ada");
    message.sentAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    message.seq = 41;
    message.mentions = {QStringLiteral("u2")};
    message.refs = {TeamChatRef{QStringLiteral("grant"), QStringLiteral("FDN"), QString(), QStringLiteral("g1")}};
    message.reactions = {TeamChatReactionSummary{TeamChatReactionKind::agree, {QStringLiteral("u2")}}};
    message.mutationHLC = QStringLiteral("0000001772443800000-0000-u1");
    message.createOpID = QStringLiteral("op1");
    message.replyCount = 2;
    message.unreadReplyCount = 1;
    message.replyParticipantMemberIDs = {QStringLiteral("u2"), QStringLiteral("u3")};
    message.lastReplyAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    return message;
}

TEST(TeamChatMessage, EveryFieldTakesPartInEqualityAndHash)
{
    const TeamChatMessage base = sampleMessage();
    EXPECT_EQ(base, sampleMessage());
    EXPECT_EQ(qHash(base), qHash(sampleMessage()));

    const std::pair<const char *, std::function<void(TeamChatMessage &)>> changes[] = {
        {"id", [](TeamChatMessage &m) { m.id = QStringLiteral("m2"); }},
        {"channelId", [](TeamChatMessage &m) { m.channelId = QStringLiteral("c2"); }},
        {"body", [](TeamChatMessage &m) { m.body += u'.'; }},
        {"senderMemberId", [](TeamChatMessage &m) { m.senderMemberId = QStringLiteral("u9"); }},
        {"senderName", [](TeamChatMessage &m) { m.senderName = QStringLiteral("Ada L."); }},
        {"sentAt", [](TeamChatMessage &m) { m.sentAt = m.sentAt.addMSecs(1); }},
        {"seq", [](TeamChatMessage &m) { m.seq.reset(); }},
        {"pending", [](TeamChatMessage &m) { m.pending = true; }},
        {"mentions", [](TeamChatMessage &m) { m.mentions.clear(); }},
        {"ref detail", [](TeamChatMessage &m) { m.refs[0].detail = QStringLiteral("x"); }},
        {"reaction members", [](TeamChatMessage &m) { m.reactions[0].memberIDs.append(QStringLiteral("u3")); }},
        {"reaction kind", [](TeamChatMessage &m) { m.reactions[0].kind = TeamChatReactionKind::disagree; }},
        {"editedAt", [](TeamChatMessage &m) { m.editedAt = m.sentAt; }},
        {"mutationHLC", [](TeamChatMessage &m) { m.mutationHLC.clear(); }},
        {"createOpID", [](TeamChatMessage &m) { m.createOpID = QStringLiteral("op2"); }},
        {"threadRootID", [](TeamChatMessage &m) { m.threadRootID = QStringLiteral("m0"); }},
        {"replyCount", [](TeamChatMessage &m) { m.replyCount = 3; }},
        {"unreadReplyCount", [](TeamChatMessage &m) { m.unreadReplyCount = 0; }},
        {"reply participants order",
         [](TeamChatMessage &m) { std::swap(m.replyParticipantMemberIDs[0], m.replyParticipantMemberIDs[1]); }},
        {"lastReplyAt", [](TeamChatMessage &m) { m.lastReplyAt.reset(); }},
        {"isDeleted", [](TeamChatMessage &m) { m.isDeleted = true; }},
    };
    for (const auto &[field, change] : changes) {
        TeamChatMessage changed = sampleMessage();
        change(changed);
        EXPECT_NE(changed, base) << field;
        EXPECT_NE(qHash(changed), qHash(base)) << field;
    }
}

TEST(TeamChatMessage, PagingValuesCompareByAllFields)
{
    const TeamChatThreadPage page{sampleMessage(), {sampleMessage()}, true};
    TeamChatThreadPage complete = page;
    complete.hasOlderReplies = false;
    EXPECT_NE(complete, page);
    TeamChatThreadPage editedReply = page;
    editedReply.replies[0].body = QStringLiteral("edited");
    EXPECT_NE(editedReply, page);

    const TeamChatMessageCursor cursor{QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC), QStringLiteral("m1")};
    EXPECT_EQ(cursor, (TeamChatMessageCursor{cursor.sentAt, QStringLiteral("m1")}));
    EXPECT_NE(cursor, (TeamChatMessageCursor{cursor.sentAt, QStringLiteral("m2")}));
}

} // namespace
