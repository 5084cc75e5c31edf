#include "QtPrinters.h"

#include "chat/TeamChatAttachment.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

TeamChatAttachment valid()
{
    return {QStringLiteral("file_1-A"), QStringLiteral("plate map.csv"), QStringLiteral("text/csv"), 1024,
            QString(64, u'f'), std::nullopt, std::nullopt};
}

TEST(TeamChatAttachmentTest, RecordRuleChecksEveryField)
{
    EXPECT_TRUE(valid().isValid());
    struct Case
    {
        const char *name;
        std::function<void(TeamChatAttachment &)> change;
        bool valid;
    };
    const Case cases[] = {
        {"charset suffix on text", [](auto &a) { a.contentType = QStringLiteral("text/csv; charset=utf-8"); }, true},
        {"largest size", [](auto &a) { a.byteCount = TeamChatAttachment::kMaxByteCount; }, true},
        {"empty file", [](auto &a) { a.byteCount = 0; }, false},
        {"above the ceiling", [](auto &a) { a.byteCount = TeamChatAttachment::kMaxByteCount + 1; }, false},
        {"other type", [](auto &a) { a.contentType = QStringLiteral("text/plain"); }, false},
        {"charset on an image",
         [](auto &a) {
             a.fileName = QStringLiteral("gel.png");
             a.contentType = QStringLiteral("image/png; charset=utf-8");
         },
         false},
        {"unknown extension", [](auto &a) { a.fileName = QStringLiteral("run.exe"); }, false},
        {"upper-case extension", [](auto &a) { a.fileName = QStringLiteral("PLATE.CSV"); }, true},
        {"upper-case digest", [](auto &a) { a.sha256 = QString(64, u'F'); }, false},
        {"short digest", [](auto &a) { a.sha256 = QString(63, u'f'); }, false},
        {"slash in id", [](auto &a) { a.id = QStringLiteral("a/b"); }, false},
        {"129-byte id", [](auto &a) { a.id = QString(129, u'a'); }, false},
        {"hidden file", [](auto &a) { a.fileName = QStringLiteral(".plate.csv"); }, false},
        {"padded name", [](auto &a) { a.fileName = QStringLiteral(" plate.csv"); }, false},
        {"folder in name", [](auto &a) { a.fileName = QStringLiteral("runs:plate.csv"); }, false},
        {"bidirectional override", [](auto &a) { a.fileName = QStringLiteral("plate\u202Evsc.csv"); }, false},
        {"201-byte name", [](auto &a) { a.fileName = QString(197, u'p') + QStringLiteral(".csv"); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeamChatAttachment attachment = valid();
        c.change(attachment);
        EXPECT_EQ(attachment.isValid(), c.valid);
    }
}

TEST(TeamChatAttachmentTest, MessageReferencesYieldOnlyValidAttachments)
{
    const TeamChatRef good{QStringLiteral("attachment"), QStringLiteral("plate map.csv"),
                           QStringLiteral(R"({"contentType":"text\/csv","byteCount":1024,"sha256":"%1"})")
                               .arg(QString(64, u'f')),
                           QStringLiteral("file_1-A")};
    TeamChatRef broken = good;
    broken.detail = QStringLiteral("{");
    TeamChatRef person{QStringLiteral("person"), QStringLiteral("Ann"), QString(), QStringLiteral("p1")};
    TeamChatRef unsafeKey = good;
    unsafeKey.key = QStringLiteral("../x");
    EXPECT_EQ(TeamChatAttachment::fromRefs({broken, person, good, unsafeKey}), QList<TeamChatAttachment>{valid()});
}

TEST(TeamChatAttachmentTest, JsonFormLeavesAbsentTimesOut)
{
    TeamChatAttachment attachment = valid();
    EXPECT_FALSE(attachment.toJson().contains(QStringLiteral("createdAt")));
    attachment.createdAt = 1700000000;
    EXPECT_EQ(TeamChatAttachment::fromJson(attachment.toJson()), attachment);
}

} // namespace
