#include "addons/NotepadAddon.h"

#include "addons/NotepadAddonLifecycle.h"

const AddonRegistration &NotepadAddon::registration()
{
    static const AddonRegistration value = [] {
        using enum AddonDataOperation;
        using enum AddonDataLocation;
        using enum AddonDataTrigger;
        AddonDescriptor descriptor;
        descriptor.id = QStringLiteral("notepad");
        descriptor.name = QStringLiteral("Notepad");
        descriptor.summary = QStringLiteral("Private notes and shared lab knowledge.");
        descriptor.features = {
            QStringLiteral("Write weekly notes and keep sections for topics and projects."),
            QStringLiteral("Share lab notes with your lab and capture notes from anywhere."),
        };
        descriptor.icon = QStringLiteral("list.bullet");
        descriptor.version = QStringLiteral("1.0");
        descriptor.platforms = {
            {AddonPlatform::macOS, QStringLiteral("1.0"), QString()},
            {AddonPlatform::web, QStringLiteral("1.1"),
             QStringLiteral("Shared lab notes. Private notes and sections are available in the desktop app.")},
        };
        descriptor.scope = AddonScope::privateAndCollaboration;
        descriptor.dataUses = {
            {QStringLiteral("local-notes"), QStringLiteral("Local notes"), {read, write}, accountOnDevice, duringUse,
             QStringLiteral("Keeps your notes, sections and drafts in this account on this computer.")},
            {QStringLiteral("reference-lookup"), QStringLiteral("References"), {read}, appRecords, userAction,
             QStringLiteral("Looks up the people, mail, tasks and projects you mention when you insert a "
                            "reference.")},
            {QStringLiteral("linked-tasks"), QStringLiteral("Linked tasks"), {read, write}, appRecords, userAction,
             QStringLiteral("Creates tasks from note lines and keeps them linked when you choose to.")},
            {QStringLiteral("meeting-context"), QStringLiteral("Meeting context"), {read}, appRecords, userAction,
             QStringLiteral("Reads a calendar event's details when you take notes for it.")},
            {QStringLiteral("work-time-context"), QStringLiteral("Work time context"), {read}, appRecords,
             duringUse, QStringLiteral("Reads your recorded work sessions to show them beside the week's notes.")},
            {QStringLiteral("assistant-note-search"), QStringLiteral("Assistant note search"), {send},
             intelligenceEndpoint, userAction,
             QStringLiteral("Sends matching note text to your configured assistant service when you ask it about "
                            "your notes.")},
            {QStringLiteral("lab-notes"), QStringLiteral("Shared lab notes"), {read, write}, labWorkspace,
             labCollaboration,
             QStringLiteral("Reads your lab's shared notes and syncs your changes with the lab server.")},
        };
        descriptor.destination = AddonDestination::space(AppMode::notepad);
        descriptor.availability = AddonAvailability::optional;
        descriptor.installationNotes = {
            QStringLiteral("Your notes stay in this account when you uninstall Notepad."),
            QStringLiteral("Uninstalling turns off the Log capture shortcut until you install Notepad again."),
        };
        AddonRegistration registration;
        registration.descriptor = descriptor;
        registration.lifecycle = NotepadAddonLifecycle::callbacks();
        return registration;
    }();
    return value;
}
