#include "addons/LabLinksAddon.h"

#include "addons/AddonWorkspaceViews.h"
#include "lab/LabLink.h"

const AddonRegistration &LabLinksAddon::registration()
{
    static const AddonRegistration value = [] {
        using enum AddonDataOperation;
        using enum AddonDataLocation;
        using enum AddonDataTrigger;
        const QString id = QStringLiteral("lab-links");
        AddonDescriptor descriptor;
        descriptor.id = id;
        descriptor.name = QStringLiteral("Lab Links");
        descriptor.summary = QStringLiteral("Useful links for you and your lab.");
        descriptor.features = {
            QStringLiteral("Keep private links to tools, protocols and services."),
            QStringLiteral("Share links with your lab and see the ones it shares."),
            QStringLiteral("Mark favourites so the links you use most stay on top."),
        };
        descriptor.icon = QStringLiteral("link");
        descriptor.version = QStringLiteral("1.0");
        descriptor.platforms = {
            {AddonPlatform::macOS, QStringLiteral("1.0"), QString()},
            {AddonPlatform::web, QStringLiteral("1.0"),
             QStringLiteral("Shared lab links; private links stay on this computer.")},
        };
        descriptor.scope = AddonScope::privateAndCollaboration;
        descriptor.dataUses = {
            {QStringLiteral("private-links"), QStringLiteral("Private links"), {read, write}, accountOnDevice,
             duringUse, QStringLiteral("Keeps your private links and favourites in this account on this computer.")},
            {QStringLiteral("lab-links"), QStringLiteral("Shared lab links"), {read, write}, labWorkspace,
             labCollaboration,
             QStringLiteral("Reads the links your lab shares and syncs the links you add or change with the lab "
                            "server.")},
            {QStringLiteral("open-links"), QStringLiteral("Opening links"), {open}, webBrowser, userAction,
             QStringLiteral("Opens a link in your browser when you choose it.")},
            {QStringLiteral("copy-links"), QStringLiteral("Copying links"), {write}, clipboard, userAction,
             QStringLiteral("Copies a link's address to your clipboard when you choose to copy it.")},
        };
        descriptor.destination = AddonDestination::workspace();
        descriptor.availability = AddonAvailability::optional;
        AddonRegistration registration;
        registration.descriptor = descriptor;
        registration.documentFormat =
            AddonDocumentFormat::forRecords<LabLink>(1, [](const LabLink &link) { link.validate(); });
        registration.workspace = AddonWorkspaceViews::factory(id);
        return registration;
    }();
    return value;
}
