#include "addons/ProjectsAddon.h"

const AddonRegistration &ProjectsAddon::registration()
{
    static const AddonRegistration value = [] {
        using enum AddonDataOperation;
        using enum AddonDataLocation;
        using enum AddonDataTrigger;
        AddonDescriptor descriptor;
        descriptor.id = QStringLiteral("projects");
        descriptor.name = QStringLiteral("Projects");
        descriptor.summary = QStringLiteral("Private grant planning and shared lab projects.");
        descriptor.features = {
            QStringLiteral("Plan grants with their budgets, people and deadlines."),
            QStringLiteral("Work on shared lab projects with your lab."),
            QStringLiteral("Link tasks, mail and documents to a project."),
            QStringLiteral("Set up a chat channel or notepad section for a project."),
        };
        descriptor.icon = QStringLiteral("target");
        descriptor.version = QStringLiteral("1.0");
        descriptor.platforms = {
            {AddonPlatform::macOS, QStringLiteral("1.0"), QString()},
            {AddonPlatform::web, QStringLiteral("1.0"),
             QStringLiteral("Shared lab projects; private grant planning stays on this computer.")},
        };
        descriptor.scope = AddonScope::privateAndCollaboration;
        descriptor.dataUses = {
            {QStringLiteral("private-projects"), QStringLiteral("Private projects"), {read, write}, accountOnDevice,
             duringUse, QStringLiteral("Keeps your grants and private project plans in this account.")},
            {QStringLiteral("related-work"), QStringLiteral("Related work"), {read}, appRecords, duringUse,
             QStringLiteral("Reads people, mail and tasks that belong to a project to show them with it.")},
            {QStringLiteral("project-tasks"), QStringLiteral("Project tasks"), {read, write}, appRecords, userAction,
             QStringLiteral("Creates and updates tasks for a project when you add them.")},
            {QStringLiteral("document-links"), QStringLiteral("Document links"), {open}, webBrowser, userAction,
             QStringLiteral("Opens a project's document links in your browser when you click them.")},
            {QStringLiteral("lab-projects"), QStringLiteral("Shared lab projects"), {read, write}, labWorkspace,
             labCollaboration,
             QStringLiteral("Reads your lab's shared projects and syncs your changes with the lab server.")},
            {QStringLiteral("linked-chat"), QStringLiteral("Project chat channels"), {read, write}, labWorkspace,
             userAction,
             QStringLiteral("Creates or links a lab chat channel for a project when you set one up.")},
            {QStringLiteral("linked-notepad"), QStringLiteral("Project notepad sections"), {read, write}, appRecords,
             userAction, QStringLiteral("Creates a private notepad section for a project when you set one up.")},
        };
        descriptor.destination = AddonDestination::space(AppMode::projects);
        descriptor.availability = AddonAvailability::optional;
        descriptor.installationNotes = {
            QStringLiteral("Your private projects stay in this account when you uninstall Projects."),
            QStringLiteral("Shared lab projects stay on the lab server for the other members."),
        };
        AddonRegistration registration;
        registration.descriptor = descriptor;
        registration.resourceCapabilities = {AddonResourceCapability::chatChannel,
                                             AddonResourceCapability::privateNotepadSection};
        return registration;
    }();
    return value;
}
