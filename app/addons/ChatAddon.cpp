#include "addons/ChatAddon.h"

const AddonRegistration &ChatAddon::registration()
{
    static const AddonRegistration value = [] {
        using enum AddonDataOperation;
        using enum AddonDataLocation;
        using enum AddonDataTrigger;
        AddonDescriptor descriptor;
        descriptor.id = QStringLiteral("chat");
        descriptor.name = QStringLiteral("Chat");
        descriptor.summary = QStringLiteral("Shared conversations for your lab.");
        descriptor.features = {
            QStringLiteral("Follow lab conversations in shared channels."),
            QStringLiteral("Share messages and files with your lab."),
            QStringLiteral("Count cells with a chamber calculator or mark shared images on desktop and web."),
        };
        descriptor.icon = QStringLiteral("bubble.left.and.bubble.right");
        descriptor.version = QStringLiteral("1.0");
        descriptor.platforms = {
            {AddonPlatform::macOS, QStringLiteral("1.0"), QString()},
            {AddonPlatform::web, QStringLiteral("1.0"), QString()},
        };
        descriptor.scope = AddonScope::collaboration;
        descriptor.dataUses = {
            {QStringLiteral("conversations"), QStringLiteral("Lab conversations"), {read, write}, labWorkspace,
             labCollaboration,
             QStringLiteral("Reads channels, messages, replies, reactions, and attachment details. Syncs your "
                            "messages and changes with the lab server.")},
            {QStringLiteral("member-identity"), QStringLiteral("Member identity and presence"), {read, write},
             labWorkspace, labCollaboration,
             QStringLiteral("Uses member names, work emails, and presence for authors and mentions. The "
                            "collaboration connection reports your online or away state.")},
            {QStringLiteral("local-chat"), QStringLiteral("Local chat data"), {read, write}, accountOnDevice,
             duringUse,
             QStringLiteral("Keeps a local conversation copy, unsent drafts, read status, and personal starred "
                            "messages. Shared image previews are held in memory.")},
            {QStringLiteral("linked-records"), QStringLiteral("Linked app records"), {read}, appRecords, duringUse,
             QStringLiteral("Matches members to People by work email. Resolves person, project, email, and task "
                            "references when you open them.")},
            {QStringLiteral("shared-task-drafts"), QStringLiteral("Shared tasks from messages"), {write},
             labWorkspace, userAction,
             QStringLiteral("Copies a selected message into a shared task draft. The task is created only after "
                            "you review and save it.")},
            {QStringLiteral("shared-files"), QStringLiteral("Shared chat files"), {read, write}, labWorkspace,
             labCollaboration,
             QStringLiteral("Uploads files you choose to the lab server when you attach them, before sending the "
                            "message. Visible shared images download for previews; originals download when you "
                            "choose to save them.")},
            {QStringLiteral("attachments"), QStringLiteral("Selected attachments"), {read, write}, selectedFiles,
             userAction,
             QStringLiteral("Reads files you choose to attach and saves downloaded originals to a location you "
                            "choose.")},
            {QStringLiteral("message-links"), QStringLiteral("Message links"), {open}, externalApps, userAction,
             QStringLiteral("Opens message links in your browser or email app when you click them.")},
            {QStringLiteral("message-notifications"), QStringLiteral("Message notifications"), {send},
             systemNotifications, labCollaboration,
             QStringLiteral("When chat notifications are enabled, sends the author name and message preview to "
                            "desktop notifications.")},
            {QStringLiteral("draft-recovery"), QStringLiteral("Recovered drafts"), {write}, clipboard, userAction,
             QStringLiteral("Copies retained text and attachment names from removed-channel drafts when you choose "
                            "the recovery copy action.")},
        };
        descriptor.destination = AddonDestination::space(AppMode::teamChat);
        descriptor.availability = AddonAvailability::included;
        AddonRegistration registration;
        registration.descriptor = descriptor;
        return registration;
    }();
    return value;
}
