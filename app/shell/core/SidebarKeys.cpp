#include "shell/core/SidebarKeys.h"

#include "shell/core/SidebarFolders.h"
#include "shell/core/SidebarOperations.h"
#include "state/AppState.h"

namespace SidebarKeys {

namespace {

const QString kSpace = QStringLiteral("space:");
const QString kAddon = QStringLiteral("addon:");
const QString kChat = QStringLiteral("chat:");
const QString kActivity = QStringLiteral("chat-activity");
const QString kChannel = QStringLiteral("channel:");
const QString kFolder = QStringLiteral("folder:");
const QString kReview = QStringLiteral("review:");

// Only the standard 36-character form counts as a valid UUID text.
std::optional<QUuid> uuidFromText(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.toString(QUuid::WithoutBraces).compare(text, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return uuid;
}

void setMailFolderFilter(AppState &state, const std::optional<QString> &folderKey)
{
    SearchFilters filters = state.mailView().filters();
    filters.folderKey = folderKey;
    state.mailView().filters.set(filters);
}

void leaveSettings(AppState &state)
{
    if (state.navigation().showSettings())
        state.navigation().showSettings.set(false);
}

} // namespace

QString spaceKey(AppMode mode)
{
    return kSpace + toRaw(mode);
}

QString addonKey(const QString &addonID)
{
    return kAddon + addonID;
}

QString chatKey(const QUuid &sessionID)
{
    return kChat + sessionID.toString(QUuid::WithoutBraces).toUpper();
}

QString activityKey()
{
    return kActivity;
}

QString channelKey(const QString &channelID)
{
    return kChannel + channelID;
}

QString mailFolderKey(const MailFolder &folder)
{
    return kFolder + SidebarFolders::folderKey(folder);
}

QString triageFolderKey(const MailFolder &folder)
{
    return kReview + SidebarFolders::folderKey(folder);
}

QString currentKey(AppState &state)
{
    const AppMode mode = state.navigation().mode();
    for (const AddonDescriptor &entry : state.sidebarLayout().addonSidebarEntries()) {
        const bool matches = entry.destination.isWorkspace()
            ? (mode == AppMode::addons && state.addons().selectedAddonID() == entry.id)
            : entry.destination.isSpace(mode);
        if (matches)
            return addonKey(entry.id);
    }
    // Saved conversations ("chat:" keys) are highlighted once the assistant's
    // conversation store exists; until then the Ask row stands for them.
    const auto &chat = state.teamChatView();
    if (mode == AppMode::teamChat && chat.teamChatActivityOpen())
        return kActivity;
    if (mode == AppMode::teamChat && chat.teamChatSelectedChannelID())
        return channelKey(*chat.teamChatSelectedChannelID());
    if (mode == AppMode::mail && state.mailView().filters().folderKey)
        return kFolder + *state.mailView().filters().folderKey;
    if (mode == AppMode::review && state.folderScopes().reviewFolderKey())
        return kReview + *state.folderScopes().reviewFolderKey();
    return spaceKey(mode);
}

void apply(AppState &state, const std::optional<QString> &key)
{
    if (!key)
        return;
    auto &navigation = state.navigation();
    if (*key == kActivity) {
        leaveSettings(state);
        navigation.mode.set(AppMode::teamChat);
        state.teamChatView().teamChatActivityOpen.set(true);
        return;
    }
    if (key->startsWith(kAddon)) {
        leaveSettings(state);
        state.addonOperations().openAddon(key->mid(kAddon.size()));
        return;
    }
    if (key->startsWith(kChat)) {
        const auto session = uuidFromText(key->mid(kChat.size()));
        if (!session)
            return;
        leaveSettings(state);
        navigation.mode.set(AppMode::intelligence);
        state.assistantPresentation().pendingIntelligenceSessionReveal.set(*session);
        return;
    }
    if (key->startsWith(kChannel)) {
        leaveSettings(state);
        navigation.mode.set(AppMode::teamChat);
        if (const auto &select = state.sidebarOperations().teamSelectChannel)
            select(key->mid(kChannel.size()));
        return;
    }
    if (key->startsWith(kFolder)) {
        leaveSettings(state);
        navigation.mode.set(AppMode::mail);
        setMailFolderFilter(state, key->mid(kFolder.size()));
        return;
    }
    if (key->startsWith(kReview)) {
        leaveSettings(state);
        navigation.mode.set(AppMode::review);
        state.folderScopes().reviewFolderKey.set(key->mid(kReview.size()));
        return;
    }
    if (!key->startsWith(kSpace))
        return;
    const auto mode = fromRaw<AppMode>(key->mid(kSpace.size()));
    if (!mode)
        return;
    leaveSettings(state);
    navigation.mode.set(*mode);
    if (*mode == AppMode::review && state.folderScopes().reviewFolderKey())
        state.folderScopes().reviewFolderKey.set(std::nullopt);
    if (*mode == AppMode::mail)
        setMailFolderFilter(state, std::nullopt);
}

} // namespace SidebarKeys
