// Attachment lists stored only for the message versions they were fetched for.
#include "TeamCollabFixture.h"

namespace {

// The shared account database of the collaboration suites serves here too.
using MailAttachmentBatchTest = TeamCollabTest;

TEST_F(MailAttachmentBatchTest, storesOnlyListsOfMessagesStillAtTheirExpectedVersion)
{
    exec(QStringLiteral("DELETE FROM emails"));
    for (const char *id : {"current", "changed", "unchecked"})
        exec(QStringLiteral("INSERT INTO emails (item_id, change_key, subject, date_received, has_attachments) "
                            "VALUES (?, 'ck-' || ?, 'S', 1700000000, 1)"),
             {QLatin1String(id), QLatin1String(id)});
    const auto list = [](const QString &id) {
        return QList<EWSAttachmentInfo>{{id + QStringLiteral("-a1"), QStringLiteral("report.pdf"),
                                         QStringLiteral("application/pdf"), true, 1200}};
    };
    const QMap<QString, QList<EWSAttachmentInfo>> attachments = {{QStringLiteral("current"), list("current")},
                                                                 {QStringLiteral("changed"), list("changed")},
                                                                 {QStringLiteral("unchecked"), list("unchecked")},
                                                                 {QStringLiteral("gone"), list("gone")}};
    const QMap<QString, QString> expected = {{QStringLiteral("current"), QStringLiteral("ck-current")},
                                             {QStringLiteral("changed"), QStringLiteral("ck-before")},
                                             {QStringLiteral("gone"), QStringLiteral("ck-gone")}};

    EXPECT_EQ(store().setMailAttachmentMetadataBatch(attachments, expected), QSet<QString>{QStringLiteral("current")});
    EXPECT_EQ(rows(QStringLiteral("SELECT email_id, id FROM mail_attachments ORDER BY id")), "current|current-a1");
    EXPECT_EQ(rows(QStringLiteral("SELECT email_id FROM mail_attachment_index")), "current");
    exec(QStringLiteral("DELETE FROM emails"));
}

} // namespace
