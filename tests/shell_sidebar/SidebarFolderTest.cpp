#include "SidebarTestFixture.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

class SidebarFolderTest : public SidebarWidgetTest
{
protected:
    void SetUp() override
    {
        SidebarWidgetTest::SetUp();
        state->mailView().mailFolders.set({inbox, projects, child, empty});
        state->mailView().mailFolderCounts.set({{"inbox", 40}, {"folder:x", 3}});
    }

    // Records every call the dialogs start.
    void installOperations()
    {
        auto &operations = state->sidebarOperations();
        operations.renameMailFolder = [this](const MailFolder &f, const QString &name) {
            calls.append("rename " + f.id + " to [" + name + "]");
        };
        operations.createMailFolder = [this](const QString &name, const std::optional<MailFolder> &parent) {
            calls.append("create [" + name + "] under " + (parent ? parent->id : QStringLiteral("top")));
        };
        operations.deleteMailFolder = [this](const MailFolder &f) { calls.append("delete " + f.id); };
        operations.triageFolder = [this](const QString &key, TriageStatus verdict) {
            calls.append("triage " + key + " as " + toRaw(verdict));
        };
    }

    MailFolder inbox = folder("in", "Inbox", "", true);
    MailFolder projects = folder("x", "Projects");
    MailFolder child = folder("y", "Grants", "x");
    MailFolder empty = folder("z", "Empty");
    QStringList calls;
};

} // namespace

TEST_F(SidebarFolderTest, MailFoldersAreListedUnderMailWithCountsKeysAndDepth)
{
    MailFolder vanished = folder("v", "Vanished");
    vanished.missingSince = QDateTime::currentDateTimeUtc();
    state->mailView().mailFolders.mutate([&](QList<MailFolder> &folders) { folders.append(vanished); });
    build();

    const QStringList keys = list().selectableKeys();
    const auto mailAt = keys.indexOf("space:mail");
    ASSERT_GE(mailAt, 0);
    EXPECT_EQ(keys.mid(mailAt, 5), (QStringList{"space:mail", "folder:inbox", "folder:folder:z", "folder:folder:x",
                                                 "folder:folder:y"}));
    EXPECT_FALSE(keys.contains("folder:folder:v")) << "a folder gone from the server is not listed under Mail";
    EXPECT_EQ(row("folder:inbox")->badgeLabel()->text(), "40");
    EXPECT_FALSE(row("folder:folder:z")->badgeLabel()->isVisibleTo(row("folder:folder:z")));
    EXPECT_EQ(row("folder:folder:x")->content().indentation, 18);
    EXPECT_EQ(row("folder:folder:x")->content().symbol, "tray");
    EXPECT_EQ(row("folder:folder:y")->content().indentation, 30);
    EXPECT_EQ(row("folder:folder:y")->content().symbol, "folder");

    QTest::mouseClick(row("folder:folder:y"), Qt::LeftButton);
    EXPECT_EQ(state->navigation().mode(), AppMode::mail);
    EXPECT_EQ(state->mailView().filters().folderKey, "folder:y");
    EXPECT_EQ(list().highlightedKey(), "folder:folder:y");
}

TEST_F(SidebarFolderTest, CollapsingMailIsRememberedAndLeavesTheSelectionAlone)
{
    state->navigation().mode.set(AppMode::calendar);
    build();
    QToolButton *chevron = row("space:mail")->disclosureButton();
    ASSERT_NE(chevron, nullptr);
    EXPECT_EQ(chevron->accessibleName(), "Collapse");
    EXPECT_EQ(chevron->property("rotationDegrees").toInt(), 90);

    chevron->click();
    EXPECT_EQ(standardSuite().boolean("sidebarMailFoldersShown"), false);
    EXPECT_EQ(row("folder:inbox"), nullptr);
    EXPECT_EQ(row("space:mail")->disclosureButton()->accessibleName(), "Expand");
    EXPECT_EQ(state->navigation().mode(), AppMode::calendar);

    // A new sidebar (relaunch, account switch) starts collapsed.
    sidebar.reset();
    build();
    EXPECT_EQ(row("folder:inbox"), nullptr);
    EXPECT_EQ(row("space:mail")->disclosureButton()->property("rotationDegrees").toInt(), 0);
}

TEST_F(SidebarFolderTest, WithoutFoldersMailIsAPlainRowWithoutMenu)
{
    state->mailView().mailFolders.set({});
    build();
    EXPECT_EQ(row("space:mail")->disclosureButton(), nullptr);
    EXPECT_EQ(list().contextMenu("space:mail"), nullptr);
}

TEST_F(SidebarFolderTest, ItemsWhoseOperationIsMissingAreDisabled)
{
    build();
    EXPECT_EQ(menuItems("folder:folder:x"), (QStringList{"New Folder Inside…", "Rename…", "--", "Delete Folder…"}));
    EXPECT_FALSE(choose("folder:folder:x", "Rename…"));
    EXPECT_FALSE(choose("folder:folder:x", "Delete Folder…"));
    EXPECT_FALSE(choose("space:mail", "New Folder…"));
    EXPECT_EQ(dialogs().renameDialog(), nullptr);
}

TEST_F(SidebarFolderTest, RenameSendsTheNameAsTypedAndClosesAtOnce)
{
    installOperations();
    build();
    ASSERT_TRUE(choose("folder:folder:x", "Rename…"));
    SidebarAlert *alert = dialogs().renameDialog();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Rename Folder");
    EXPECT_EQ(alert->message(), "The folder is renamed on the server too, so Outlook shows the new name.");
    EXPECT_EQ(alert->textField()->placeholderText(), "Folder name");
    EXPECT_EQ(alert->textField()->text(), "Projects");

    alert->textField()->setText(" \t  ");
    EXPECT_FALSE(alert->button("Rename")->isEnabled());
    alert->textField()->setText(" Lab Projects ");
    EXPECT_TRUE(alert->button("Rename")->isEnabled());

    alert->button("Rename")->click();
    EXPECT_EQ(calls, QStringList{"rename x to [ Lab Projects ]"});
    EXPECT_EQ(dialogs().renaming(), std::nullopt);
    EXPECT_EQ(dialogs().renameDialog(), nullptr);
}

TEST_F(SidebarFolderTest, NewFolderInsideStartsEmptyWhileTheTopLevelDialogKeepsACancelledName)
{
    installOperations();
    build();
    ASSERT_TRUE(choose("space:mail", "New Folder…"));
    SidebarAlert *top = dialogs().newFolderDialog();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->title(), "New Folder");
    EXPECT_EQ(top->message(), "");
    EXPECT_FALSE(top->button("Create")->isEnabled());
    top->textField()->setText("Reading");
    top->button("Cancel")->click();
    EXPECT_FALSE(dialogs().creatingAtRoot());
    EXPECT_EQ(dialogs().newFolderDialog(), nullptr);

    ASSERT_TRUE(choose("space:mail", "New Folder…"));
    EXPECT_EQ(dialogs().newFolderDialog()->textField()->text(), "Reading");
    dialogs().newFolderDialog()->button("Create")->click();
    EXPECT_EQ(calls, QStringList{"create [Reading] under top"});
    EXPECT_EQ(dialogs().newFolderName(), "");

    ASSERT_TRUE(choose("folder:folder:x", "New Folder Inside…"));
    SidebarAlert *inside = dialogs().newFolderDialog();
    EXPECT_EQ(inside->textField()->text(), "");
    EXPECT_EQ(inside->message(), "Created inside \"Projects\" — in Outlook too.");
    inside->textField()->setText("2026");
    inside->button("Create")->click();
    EXPECT_EQ(calls.last(), "create [2026] under x");
}

TEST_F(SidebarFolderTest, DeletingTheInboxOrAFullFolderShowsWhyInsteadOfConfirming)
{
    installOperations();
    build();
    struct Case
    {
        QString row;
        QString message;
    };
    const Case cases[] = {
        {"folder:inbox", "The inbox cannot be deleted."},
        {"folder:folder:x", "\"Projects\" still has subfolders. Delete or move them first."},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(choose(c.row, "Delete Folder…"));
        SidebarAlert *blocker = dialogs().blockerDialog();
        ASSERT_NE(blocker, nullptr) << c.row.toStdString();
        EXPECT_EQ(blocker->title(), "Cannot Delete Folder");
        EXPECT_EQ(blocker->message(), c.message);
        EXPECT_EQ(dialogs().deleteDialog(), nullptr);
        EXPECT_EQ(blocker->buttons().size(), 1);
        blocker->button("OK")->click();
        EXPECT_EQ(dialogs().deletionBlocker(), std::nullopt);
    }
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(SidebarFolderTest, DeletingAnEmptyFolderAsksFirst)
{
    installOperations();
    build();
    ASSERT_TRUE(choose("folder:folder:z", "Delete Folder…"));
    SidebarAlert *confirm = dialogs().deleteDialog();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->title(), "Delete \"Empty\"?");
    EXPECT_TRUE(confirm->message().startsWith("The folder is empty (checked here and on the server"));
    EXPECT_EQ(SidebarAlert::roleOf(confirm->button("Delete Folder")), SidebarAlert::Role::destructive);

    confirm->button("Cancel")->click();
    EXPECT_EQ(dialogs().deleteCandidate(), std::nullopt);
    EXPECT_TRUE(calls.isEmpty());

    ASSERT_TRUE(choose("folder:folder:z", "Delete Folder…"));
    dialogs().deleteDialog()->button("Delete Folder")->click();
    EXPECT_EQ(calls, QStringList{"delete z"});
    EXPECT_EQ(dialogs().deleteDialog(), nullptr);
}

TEST_F(SidebarFolderTest, TriageFoldersCarryTheirWaitingCardsAndBulkActionsAskFirst)
{
    installOperations();
    state->folderScopes().reviewQueueFolderCounts.set({{"inbox", 4}, {"folder:y", 12}, {"folder:z", 0}});
    build();

    QStringList triageKeys;
    for (const QString &key : list().selectableKeys()) {
        if (key.startsWith("review:"))
            triageKeys.append(key);
    }
    EXPECT_EQ(triageKeys, (QStringList{"review:inbox", "review:folder:y"}));
    EXPECT_EQ(row("review:folder:y")->badgeLabel()->text(), "12");
    EXPECT_EQ(list().contextMenu("space:review"), nullptr);

    ASSERT_TRUE(choose("review:folder:y", "Mark All as Spam…"));
    SidebarAlert *spam = dialogs().bulkDialog();
    ASSERT_NE(spam, nullptr);
    EXPECT_EQ(spam->title(), "Mark all 12 cards in “Grants” as spam?");
    EXPECT_EQ(SidebarAlert::roleOf(spam->button("Mark 12 as Spam")), SidebarAlert::Role::destructive);
    spam->button("Mark 12 as Spam")->click();
    EXPECT_EQ(calls, QStringList{"triage folder:y as spam"});
    EXPECT_EQ(dialogs().pendingBulk(), std::nullopt);

    ASSERT_TRUE(choose("review:inbox", "Turn All Into Tasks…"));
    SidebarAlert *tasks = dialogs().bulkDialog();
    EXPECT_EQ(tasks->title(), "Turn all 4 cards in “Inbox” into tasks?");
    EXPECT_EQ(SidebarAlert::roleOf(tasks->button("Add 4 Tasks")), SidebarAlert::Role::normal);
    tasks->button("Add 4 Tasks")->click();
    EXPECT_EQ(calls.last(), "triage inbox as todo");

    // A folder whose count drops to 0 leaves the list.
    state->folderScopes().reviewQueueFolderCounts.set({{"folder:y", 12}});
    EXPECT_EQ(row("review:inbox"), nullptr);
    QTest::mouseClick(row("review:folder:y"), Qt::LeftButton);
    EXPECT_EQ(state->navigation().mode(), AppMode::review);
    EXPECT_EQ(state->folderScopes().reviewFolderKey(), "folder:y");
}

TEST_F(SidebarFolderTest, DismissingADialogClearsItsState)
{
    installOperations();
    build();
    ASSERT_TRUE(choose("folder:folder:x", "Rename…"));
    dialogs().renameDialog()->reject(); // Escape or closing the window
    EXPECT_EQ(dialogs().renaming(), std::nullopt);
    EXPECT_EQ(dialogs().renameText(), "Projects") << "the typed text stays";
    EXPECT_TRUE(calls.isEmpty());
}
