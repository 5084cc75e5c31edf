#include "SidebarTestFixture.h"

#include <QTest>

namespace {

TeamChannel channel(const QString &id, const QString &name, bool archived = false)
{
    TeamChannel result;
    result.id = id;
    result.name = name;
    result.archived = archived;
    return result;
}

class SidebarChatTest : public SidebarWidgetTest
{
protected:
    void SetUp() override
    {
        SidebarWidgetTest::SetUp();
        state->addonOperations().reactions.isTeamChatAvailable = [this] { return chatAvailable; };
        state->sidebarLayout().teamChatIsAvailable = [this] { return chatAvailable; };
        auto &operations = state->sidebarOperations();
        operations.teamJoinedChannel = [this](const QString &id) { return !notJoined.contains(id); };
        operations.teamConversationLabel = [](const TeamChannel &c) { return "#" + c.name; };
        operations.teamDefaultChannelID = [] { return QStringLiteral("general"); };
        operations.teamCanManageChannels = [] { return true; };
        operations.teamMarkWholeChannelRead = [this](const QString &id) { calls.append("read " + id); };
        operations.teamSetChannelMuted = [this](const QString &id, bool muted) {
            calls.append(QStringLiteral("mute %1 %2").arg(id).arg(muted));
        };
        operations.teamSetChannelArchived = [this](const TeamChannel &c, bool archived) {
            calls.append(QStringLiteral("archive %1 %2").arg(c.id).arg(archived));
        };
        state->collaborationAccess().teamChannelDirectorySupported.set(true);
        state->collaborationAccess().teamConversationsSupported.set(true);
        state->collaborationAccess().teamChannelArchiveSupported.set(true);
        state->teamChatView().teamChatChannels.set({
            channel("general", "general"), channel("seminar", "seminar"), channel("old", "old", true),
            channel("lurk", "lurk"), channel("dm:ada", "ada"), channel("group:g1", "reading"),
            channel("private:p1", "secret"),
        });
        state->teamChatView().teamConversations.set({
            TeamConversation{"dm:ada", "dm", "", {"ada", "me"}, "me"},
            TeamConversation{"group:g1", "group", "reading", {"ada", "bo", "me"}, "bo"},
        });
    }

    QStringList channelKeys()
    {
        QStringList keys;
        for (const QString &key : list().selectableKeys()) {
            if (key.startsWith("channel:"))
                keys.append(key);
        }
        return keys;
    }

    bool chatAvailable = true;
    QSet<QString> notJoined{"lurk"};
    QStringList calls;
};

} // namespace

TEST_F(SidebarChatTest, ChatUnfoldsIntoActivityActionsAndJoinedChannels)
{
    state->teamChatView().teamChatUnreadByChannel.set({{"seminar", 3}});
    state->teamChatView().teamChatDrafts.mutate([](TeamChatDrafts &d) { d.channelDrafts.insert("seminar", "half"); });
    build();

    const QStringList ids = list().rowIds();
    const auto chatAt = ids.indexOf("space:teamChat");
    ASSERT_GE(chatAt, 0);
    EXPECT_EQ(ids.mid(chatAt, 10),
              (QStringList{"space:teamChat", "chat-activity", SidebarSpacesList::newMessageRowID,
                           SidebarSpacesList::browseChannelsRowID, "channel:general", "channel:seminar",
                           "channel:dm:ada", "channel:group:g1", "channel:private:p1",
                           SidebarSpacesList::archivedChannelsRowID}));
    EXPECT_EQ(row("channel:seminar")->titleLabel()->text(), "#seminar");
    EXPECT_EQ(row("channel:seminar")->badgeLabel()->text(), "3");
    EXPECT_EQ(row("channel:seminar")->content().markers, QStringList{"Draft"});
    EXPECT_EQ(row("channel:general")->content().symbol, "number");
    EXPECT_EQ(row("channel:dm:ada")->content().symbol, "person.2");
    EXPECT_EQ(row("channel:private:p1")->content().symbol, "lock");

    QTest::mouseClick(row("chat-activity"), Qt::LeftButton);
    EXPECT_EQ(state->navigation().mode(), AppMode::teamChat);
    EXPECT_EQ(list().highlightedKey(), "chat-activity");

    QTest::mouseClick(row(SidebarSpacesList::newMessageRowID), Qt::LeftButton);
    EXPECT_EQ(state->teamChatView().teamNewConversationParticipants(), QStringList());
    state->teamChatView().teamChannelBrowserSelection.set("seminar");
    QTest::mouseClick(row(SidebarSpacesList::browseChannelsRowID), Qt::LeftButton);
    EXPECT_TRUE(state->teamChatView().teamChannelBrowserOpen());
    EXPECT_EQ(state->teamChatView().teamChannelBrowserSelection(), std::nullopt);
}

TEST_F(SidebarChatTest, UnjoinedChannelsOnlyWhileSelectedAndArchivedOnlyOnRequest)
{
    build();
    EXPECT_FALSE(channelKeys().contains("channel:lurk"));
    EXPECT_FALSE(channelKeys().contains("channel:old"));

    state->teamChatView().teamChatSelectedChannelID.set("lurk");
    EXPECT_TRUE(channelKeys().contains("channel:lurk"));

    EXPECT_EQ(row(SidebarSpacesList::archivedChannelsRowID)->titleLabel()->text(), "Show archived channels");
    QTest::mouseClick(row(SidebarSpacesList::archivedChannelsRowID), Qt::LeftButton);
    EXPECT_TRUE(channelKeys().contains("channel:old"));
    EXPECT_EQ(row("channel:old")->content().markers, QStringList{"Archived"});
    EXPECT_EQ(row(SidebarSpacesList::archivedChannelsRowID)->titleLabel()->text(), "Hide archived channels");
    EXPECT_TRUE(choose("channel:old", "Restore Channel"));
    EXPECT_EQ(calls, QStringList{"archive old 0"});
}

TEST_F(SidebarChatTest, ChannelMenusOfferWhatTheChannelKindAllows)
{
    build();
    struct Case
    {
        QString row;
        QStringList items;
    };
    const Case cases[] = {
        {"channel:general", {"Members and access…", "Mark channel as read", "Mute channel"}},
        {"channel:seminar", {"Members and access…", "Mark channel as read", "Mute channel", "Archive Channel"}},
        {"channel:dm:ada", {"New group…", "Mark channel as read", "Mute channel"}},
        {"channel:group:g1", {"New group…", "Leave group…", "Mark channel as read", "Mute channel"}},
        {"channel:private:p1", {"Members and access…", "Mark channel as read", "Mute channel"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(menuItems(c.row), c.items) << c.row.toStdString();

    ASSERT_TRUE(choose("channel:group:g1", "New group…"));
    EXPECT_EQ(state->teamChatView().teamNewConversationParticipants(), (QStringList{"ada", "bo", "me"}));
    ASSERT_TRUE(choose("channel:group:g1", "Leave group…"));
    EXPECT_EQ(state->teamChatView().teamConversationToLeave(), "group:g1");
    ASSERT_TRUE(choose("channel:private:p1", "Members and access…"));
    EXPECT_EQ(state->teamChatView().teamChannelBrowserSelection(), "private:p1");
    EXPECT_TRUE(state->teamChatView().teamChannelBrowserOpen());
    ASSERT_TRUE(choose("channel:seminar", "Mark channel as read"));
    ASSERT_TRUE(choose("channel:seminar", "Archive Channel"));
    EXPECT_EQ(calls, (QStringList{"read seminar", "archive seminar 1"}));
}

TEST_F(SidebarChatTest, TheMuteToggleShowsTheStoredStateAndAsksForTheOpposite)
{
    state->teamChatView().teamChatMutedChannelIDs.set({"seminar"});
    build();
    auto menu = list().contextMenu("channel:seminar");
    QAction *mute = menuAction(*menu, "Mute channel");
    ASSERT_NE(mute, nullptr);
    EXPECT_TRUE(mute->isChecked());
    mute->trigger();
    EXPECT_EQ(calls, QStringList{"mute seminar 0"});
}

TEST_F(SidebarChatTest, WithoutServerSupportOutsideTheDemoTheDirectoryAndArchivingAreNotOffered)
{
    state->collaborationAccess().teamChannelDirectorySupported.set(false);
    state->collaborationAccess().teamConversationsSupported.set(false);
    state->collaborationAccess().teamChannelArchiveSupported.set(false);
    build();
    EXPECT_EQ(row(SidebarSpacesList::newMessageRowID), nullptr);
    EXPECT_EQ(row(SidebarSpacesList::browseChannelsRowID), nullptr);
    EXPECT_EQ(menuItems("channel:seminar"), (QStringList{"Mark channel as read", "Mute channel"}));
}

TEST_F(SidebarChatTest, UnavailableChatIsAPlainRowWithoutNestedRows)
{
    // The rail may still list chat (its own gate) while the chat feature
    // says it cannot be used now.
    chatAvailable = false;
    state->sidebarLayout().teamChatIsAvailable = [] { return true; };
    build();
    ASSERT_NE(row("space:teamChat"), nullptr);
    EXPECT_EQ(row("space:teamChat")->disclosureButton(), nullptr);
    EXPECT_EQ(row("chat-activity"), nullptr);
    EXPECT_TRUE(channelKeys().isEmpty());

    state->sidebarLayout().teamChatIsAvailable = [] { return false; };
    state->sidebarLayout().sidebarModeOrder.set({"mail"}); // any change redraws the rail
    EXPECT_EQ(row("space:teamChat"), nullptr);
}

class SidebarDemoChatTest : public SidebarChatTest
{
protected:
    void SetUp() override
    {
        isDemo = true;
        SidebarChatTest::SetUp();
    }
};

TEST_F(SidebarDemoChatTest, TheDemoOffersEverythingWithoutServerCapabilities)
{
    state->collaborationAccess().teamChannelDirectorySupported.set(false);
    state->collaborationAccess().teamConversationsSupported.set(false);
    state->collaborationAccess().teamChannelArchiveSupported.set(false);
    build();
    EXPECT_NE(row(SidebarSpacesList::newMessageRowID), nullptr);
    EXPECT_NE(row(SidebarSpacesList::browseChannelsRowID), nullptr);
    EXPECT_EQ(menuItems("channel:seminar"),
              (QStringList{"Members and access…", "Mark channel as read", "Mute channel", "Archive Channel"}));
}
