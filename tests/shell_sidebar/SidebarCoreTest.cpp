#include "shell/core/MailFolderTree.h"
#include "shell/core/SidebarChatFolding.h"
#include "shell/core/SidebarFolders.h"
#include "shell/core/SidebarSpaces.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

MailFolder folder(const QString &id, const QString &name, const QString &parent = QString(), bool inbox = false)
{
    MailFolder result;
    result.id = id;
    result.displayName = name;
    result.parentId = parent;
    result.isInbox = inbox;
    return result;
}

QStringList describe(const QList<MailFolderTree::Node> &nodes)
{
    QStringList result;
    for (const auto &node : nodes)
        result.append(QString::number(node.depth) + u' ' + node.folder.id);
    return result;
}

} // namespace

TEST(MailFolderTreeTest, OrdersDepthFirstWithInboxFirstAndNamesCaseInsensitively)
{
    const QList<MailFolder> folders{
        folder("p", "projects"), folder("a", "Archive"), folder("in", "Inbox", "", true),
        folder("p2", "beta", "p"), folder("p1", "Alpha", "p"), folder("x", "Deep", "p1"),
        folder("self", "Self", "self"), folder("orphan", "Orphan", "gone"),
    };
    EXPECT_EQ(describe(MailFolderTree::orderedNodes(folders)),
              (QStringList{"0 in", "0 a", "0 orphan", "0 p", "1 p1", "2 x", "1 p2", "0 self"}));
}

TEST(MailFolderTreeTest, EveryFolderAppearsOnceEvenInAParentCycleOrPastTheDepthLimit)
{
    // A cycle has no top-level folder to start from.
    const QList<MailFolder> cycle{folder("a", "A", "b"), folder("b", "B", "a")};
    EXPECT_EQ(describe(MailFolderTree::orderedNodes(cycle)), (QStringList{"0 a", "1 b"}));

    QList<MailFolder> chain{folder("f0", "F0")};
    for (int i = 1; i <= 70; ++i)
        chain.append(folder(QStringLiteral("f%1").arg(i), QStringLiteral("F%1").arg(i), QStringLiteral("f%1").arg(i - 1)));
    const auto nodes = MailFolderTree::orderedNodes(chain);
    ASSERT_EQ(nodes.size(), chain.size());
    int deepest = 0;
    for (const auto &node : nodes)
        deepest = std::max(deepest, node.depth);
    EXPECT_EQ(deepest, MailFolderTree::kMaxDepth);
}

TEST(SidebarFoldersTest, KeysNodesAndRowGeometry)
{
    MailFolder missing = folder("m", "Vanished");
    missing.missingSince = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const QList<MailFolder> folders{folder("in", "Inbox", "", true), folder("x", "Projects"),
                                    folder("y", "Child", "x"), missing};

    EXPECT_EQ(SidebarFolders::folderKey(folders[0]), "inbox");
    EXPECT_EQ(SidebarFolders::folderKey(folders[2]), "folder:y");
    EXPECT_EQ(describe(SidebarFolders::mailFolderNodes(folders)), (QStringList{"0 in", "0 x", "1 y"}));

    // Triage lists only folders with waiting cards, missing ones included.
    const QHash<QString, qint64> waiting{{"folder:m", 3}, {"folder:y", 1}, {"inbox", 0}};
    EXPECT_EQ(describe(SidebarFolders::triageFolderNodes(folders, waiting)), (QStringList{"1 y", "0 m"}));

    EXPECT_EQ(SidebarFolders::indentation(0), 18);
    EXPECT_EQ(SidebarFolders::indentation(1), 30);
    EXPECT_EQ(SidebarFolders::symbol(0), "tray");
    EXPECT_EQ(SidebarFolders::symbol(2), "folder");
    EXPECT_EQ(SidebarFolders::count(waiting, folders[1]), 0);
}

TEST(SidebarFoldersTest, DeletionBlockers)
{
    const QList<MailFolder> folders{folder("in", "Inbox", "", true), folder("x", "Projects"),
                                    folder("y", "Child", "x"), folder("z", "Empty")};
    const QHash<QString, qint64> counts{{"folder:y", 1}, {"folder:z", 0}, {"folder:x", 5}};
    struct Case
    {
        MailFolder folder;
        QHash<QString, qint64> counts;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {folders[0], counts, QStringLiteral("The inbox cannot be deleted.")},
        {folders[1], counts, QStringLiteral("\"Projects\" still has subfolders. Delete or move them first.")},
        {folders[2], counts, QStringLiteral("\"Child\" still contains 1 message. Move them out first — deleting never removes mail.")},
        {folders[2], {{"folder:y", 12}}, QStringLiteral("\"Child\" still contains 12 messages. Move them out first — deleting never removes mail.")},
        {folders[3], counts, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SidebarFolders::deletionBlocker(c.folder, folders, c.counts), c.expected) << c.folder.id.toStdString();
}

TEST(SidebarFoldersTest, NamesAreAcceptedUnlessOnlySpacesAndTabs)
{
    EXPECT_FALSE(SidebarFolders::acceptsName(""));
    EXPECT_FALSE(SidebarFolders::acceptsName("  \t "));
    EXPECT_TRUE(SidebarFolders::acceptsName(" Notes "));
    // Only spaces and tabs are trimmed: a line break alone counts as a name
    // here, and the operation's own check refuses it.
    EXPECT_TRUE(SidebarFolders::acceptsName("\n"));
}

TEST(SidebarFoldersTest, DialogTexts)
{
    const MailFolder inbox = folder("in", "Inbox", "", true);
    const MailFolder receipts = folder("r", "Receipts & 50%");
    EXPECT_EQ(SidebarFolders::newFolderMessage(receipts), "Created inside \"Receipts & 50%\" — in Outlook too.");
    EXPECT_EQ(SidebarFolders::newFolderMessage(std::nullopt), "");
    EXPECT_EQ(SidebarFolders::deleteTitle(receipts), "Delete \"Receipts & 50%\"?");

    using SidebarFolders::PendingBulk;
    const PendingBulk tasks{inbox, TriageStatus::todo, 12};
    const PendingBulk spam{folder("n", "News %1"), TriageStatus::spam, 12};
    EXPECT_EQ(SidebarFolders::bulkTitle(tasks), "Turn all 12 cards in “Inbox” into tasks?");
    EXPECT_EQ(SidebarFolders::bulkTitle(spam), "Mark all 12 cards in “News %1” as spam?");
    EXPECT_EQ(SidebarFolders::bulkTitle(std::nullopt), "");
    EXPECT_EQ(SidebarFolders::bulkActionTitle(tasks), "Add 12 Tasks");
    EXPECT_EQ(SidebarFolders::bulkActionTitle(spam), "Mark 12 as Spam");
    EXPECT_EQ(SidebarFolders::bulkActionTitle(std::nullopt), "Mark 0 as Spam");
    EXPECT_FALSE(SidebarFolders::bulkActionIsDestructive(tasks));
    EXPECT_TRUE(SidebarFolders::bulkActionIsDestructive(spam));
}

namespace {

struct Chat
{
    QString name;
    bool pinned = false;
    int updatedAt = 0;
};

QStringList names(const QList<Chat> &chats)
{
    QStringList result;
    for (const Chat &chat : chats)
        result.append(chat.name);
    return result;
}

SidebarChatFolding::Folded<Chat> fold(const QList<Chat> &chats, bool expanded)
{
    return SidebarChatFolding::foldChats(chats, expanded, SidebarChatFolding::kCap,
                                         [](const Chat &chat) { return chat.pinned; },
                                         [](const Chat &chat) { return chat.updatedAt; });
}

} // namespace

TEST(SidebarChatFoldingTest, PinnedFirstThenNewestFiveUnlessExpanded)
{
    const QList<Chat> chats{{"u1", false, 1}, {"p1", true, 1}, {"u2", false, 2}, {"u3", false, 3},
                            {"p2", true, 9}, {"u4", false, 4}, {"u5", false, 5}, {"u6", false, 6},
                            {"u7", false, 7}};
    const auto folded = fold(chats, false);
    EXPECT_EQ(names(folded.shown), (QStringList{"p2", "p1", "u7", "u6", "u5", "u4", "u3"}));
    EXPECT_EQ(folded.hidden, 2);

    const auto all = fold(chats, true);
    EXPECT_EQ(all.shown.size(), 9);
    EXPECT_EQ(all.hidden, 0);
}

TEST(SidebarChatFoldingTest, ExactlyFiveIsNotFoldedAndEqualDatesKeepStoredOrder)
{
    const QList<Chat> five{{"a", false, 1}, {"b", false, 1}, {"c", false, 2}, {"d", false, 1}, {"e", false, 0}};
    const auto folded = fold(five, false);
    EXPECT_EQ(names(folded.shown), (QStringList{"c", "a", "b", "d", "e"}));
    EXPECT_EQ(folded.hidden, 0);

    // Pinned ones are never folded away, however many.
    QList<Chat> pinned;
    for (int i = 0; i < 8; ++i)
        pinned.append({QString::number(i), true, i});
    EXPECT_EQ(fold(pinned, false).shown.size(), 8);
}

TEST(SidebarSpacesTest, TitlesAndExpansionDefaults)
{
    EXPECT_EQ(SidebarSpaces::title(AppMode::intelligence), "Ask");
    EXPECT_EQ(SidebarSpaces::title(AppMode::focus), "Tasks");
    EXPECT_EQ(SidebarSpaces::title(AppMode::review), "Triage");
    EXPECT_EQ(SidebarSpaces::defaultsKey(SidebarSpaces::Expansion::mailFolders), "sidebarMailFoldersShown");
    EXPECT_EQ(SidebarSpaces::defaultsKey(SidebarSpaces::Expansion::askChats), "sidebarAskChatsShown");
    EXPECT_EQ(SidebarSpaces::defaultsKey(SidebarSpaces::Expansion::chatChannels), "sidebarChatChannelsShown");
    EXPECT_EQ(SidebarSpaces::defaultsKey(SidebarSpaces::Expansion::triageFolders), "sidebarTriageFoldersShown");
}
