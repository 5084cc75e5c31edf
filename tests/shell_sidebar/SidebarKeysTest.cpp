#include "shell/core/SidebarOperations.h"
#include "shell/core/SidebarKeys.h"
#include "state/AppState.h"

#include "StateSuitesTest.h"

#include <gtest/gtest.h>

namespace {

class SidebarKeysTest : public StateSuitesTest
{
protected:
    void SetUp() override
    {
        StateSuitesTest::SetUp();
        state = makeState();
    }

    void setFolderFilter(const std::optional<QString> &key)
    {
        SearchFilters filters = state->mailView().filters();
        filters.folderKey = key;
        state->mailView().filters.set(filters);
    }

    AppMode mode() const { return state->navigation().mode(); }

    std::unique_ptr<AppState> state;
};

} // namespace

TEST_F(SidebarKeysTest, TheHighlightedKeyIsReadFromWhereTheUserIs)
{
    state->navigation().mode.set(AppMode::calendar);
    EXPECT_EQ(SidebarKeys::currentKey(*state), "space:calendar");

    state->navigation().mode.set(AppMode::mail);
    EXPECT_EQ(SidebarKeys::currentKey(*state), "space:mail");
    setFolderFilter("inbox");
    EXPECT_EQ(SidebarKeys::currentKey(*state), "folder:inbox");
    setFolderFilter("folder:AAMk1");
    EXPECT_EQ(SidebarKeys::currentKey(*state), "folder:folder:AAMk1");

    state->navigation().mode.set(AppMode::review);
    state->folderScopes().reviewFolderKey.set("folder:AAMk1");
    EXPECT_EQ(SidebarKeys::currentKey(*state), "review:folder:AAMk1");

    state->navigation().mode.set(AppMode::teamChat);
    state->teamChatView().teamChatSelectedChannelID.set("general");
    EXPECT_EQ(SidebarKeys::currentKey(*state), "channel:general");
    state->teamChatView().teamChatActivityOpen.set(true);
    EXPECT_EQ(SidebarKeys::currentKey(*state), "chat-activity") << "activity wins over the selected channel";
}

TEST_F(SidebarKeysTest, AnAddonEntryIsHighlightedInsteadOfItsSpace)
{
    state->addons().enabledAddonIDs.set({"projects", "lab-links"});
    state->navigation().mode.set(AppMode::projects);
    EXPECT_EQ(SidebarKeys::currentKey(*state), "addon:projects");

    state->navigation().mode.set(AppMode::addons);
    state->addons().selectedAddonID.set("lab-links");
    EXPECT_EQ(SidebarKeys::currentKey(*state), "addon:lab-links");
    state->addons().selectedAddonID.set(std::nullopt);
    EXPECT_EQ(SidebarKeys::currentKey(*state), "space:addons");
}

TEST_F(SidebarKeysTest, ChoosingAKeyWritesWhereTheUserGoes)
{
    state->navigation().showSettings.set(true);
    SidebarKeys::apply(*state, QStringLiteral("folder:folder:AAMk1"));
    EXPECT_EQ(mode(), AppMode::mail);
    EXPECT_EQ(state->mailView().filters().folderKey, "folder:AAMk1");
    EXPECT_FALSE(state->navigation().showSettings()) << "a chosen space is never left behind settings";

    // The space row shows the whole space again.
    SidebarKeys::apply(*state, QStringLiteral("space:mail"));
    EXPECT_EQ(state->mailView().filters().folderKey, std::nullopt);

    SidebarKeys::apply(*state, QStringLiteral("review:inbox"));
    EXPECT_EQ(mode(), AppMode::review);
    EXPECT_EQ(state->folderScopes().reviewFolderKey(), "inbox");
    SidebarKeys::apply(*state, QStringLiteral("space:review"));
    EXPECT_EQ(state->folderScopes().reviewFolderKey(), std::nullopt);

    SidebarKeys::apply(*state, QStringLiteral("chat-activity"));
    EXPECT_EQ(mode(), AppMode::teamChat);
    EXPECT_TRUE(state->teamChatView().teamChatActivityOpen());

    const QUuid session = QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    SidebarKeys::apply(*state, SidebarKeys::chatKey(session));
    EXPECT_EQ(mode(), AppMode::intelligence);
    EXPECT_EQ(state->assistantPresentation().pendingIntelligenceSessionReveal(), session);
    EXPECT_EQ(SidebarKeys::chatKey(session), "chat:0F8FAD5B-D9CB-469F-A165-70867728950E");
}

TEST_F(SidebarKeysTest, KeysThatNameNothingChangeNothing)
{
    state->navigation().mode.set(AppMode::calendar);
    state->navigation().showSettings.set(true);
    for (const QString &key : {QStringLiteral("space:nowhere"), QStringLiteral("bogus"),
                               QStringLiteral("chat:not-a-uuid"), QStringLiteral("chat:"),
                               QStringLiteral("chat:{0f8fad5b-d9cb-469f-a165-70867728950e}"), QString()}) {
        SidebarKeys::apply(*state, key);
        EXPECT_EQ(mode(), AppMode::calendar) << key.toStdString();
        EXPECT_TRUE(state->navigation().showSettings()) << key.toStdString();
    }
    SidebarKeys::apply(*state, std::nullopt);
    EXPECT_EQ(mode(), AppMode::calendar);
    EXPECT_EQ(state->assistantPresentation().pendingIntelligenceSessionReveal(), std::nullopt);
}

TEST_F(SidebarKeysTest, AChannelKeySwitchesToChatAndAsksTheChatFeatureToSelectIt)
{
    QStringList selected;
    state->sidebarOperations().teamSelectChannel = [&](const QString &id) { selected.append(id); };
    SidebarKeys::apply(*state, QStringLiteral("channel:dm:ada"));
    EXPECT_EQ(mode(), AppMode::teamChat);
    EXPECT_EQ(selected, QStringList{"dm:ada"});
}

TEST_F(SidebarKeysTest, WithoutTheChatFeatureAChannelIsSelectedOnlyWhileChatIsAvailable)
{
    state->teamChatView().teamChatActivityOpen.set(true);
    SidebarKeys::apply(*state, QStringLiteral("channel:general"));
    EXPECT_FALSE(state->teamChatView().teamChatActivityOpen());
    EXPECT_EQ(state->teamChatView().teamChatSelectedChannelID(), std::nullopt);

    state->addonOperations().reactions.isTeamChatAvailable = [] { return true; };
    SidebarKeys::apply(*state, QStringLiteral("channel:general"));
    EXPECT_EQ(state->teamChatView().teamChatSelectedChannelID(), "general");
}
