#include "addons/TimesheetsAddon.h"

#include "addons/AddonWorkspaceViews.h"

const AddonRegistration &TimesheetsAddon::registration()
{
    static const AddonRegistration value = [] {
        using enum AddonDataOperation;
        using enum AddonDataLocation;
        using enum AddonDataTrigger;
        const QString id = QStringLiteral("timesheets");
        AddonDescriptor descriptor;
        descriptor.id = id;
        descriptor.name = QStringLiteral("Timesheet Tracker");
        descriptor.summary = QStringLiteral("Collect monthly timesheets and track both signatures.");
        descriptor.features = {
            QStringLiteral("Hand in your timesheet for each month."),
            QStringLiteral("See whether you and your supervisor have signed."),
            QStringLiteral("Get notified when a timesheet needs your attention."),
            QStringLiteral("Use the same tracker on the web."),
        };
        descriptor.icon = QStringLiteral("doc.badge.clock");
        descriptor.version = QStringLiteral("1.0");
        descriptor.platforms = {
            {AddonPlatform::macOS, QStringLiteral("1.0"), QString()},
            {AddonPlatform::web, QStringLiteral("1.0"), QString()},
        };
        descriptor.scope = AddonScope::collaboration;
        descriptor.dataUses = {
            {QStringLiteral("lab-timesheets"), QStringLiteral("Lab timesheets"), {read, write}, labWorkspace,
             labCollaboration,
             QStringLiteral("Reads and updates your timesheets and their signature state on the lab server.")},
            {QStringLiteral("timesheet-files"), QStringLiteral("Timesheet files"), {read, write}, selectedFiles,
             userAction,
             QStringLiteral("Reads timesheet files you choose to upload, and saves downloaded files where you "
                            "choose.")},
            {QStringLiteral("timesheet-notifications"), QStringLiteral("Timesheet notifications"), {send},
             systemNotifications, whileInstalled,
             QStringLiteral("Sends a notice to desktop notifications when a timesheet needs your attention.")},
        };
        descriptor.destination = AddonDestination::workspace();
        descriptor.availability = AddonAvailability::optional;
        descriptor.privacyNotes = {
            QStringLiteral("Lab administrators who manage the tracker can see the timesheets you hand in."),
        };
        descriptor.installationNotes = {
            QStringLiteral("Timesheets stay on the lab server while the shared tracker is enabled."),
        };
        AddonRegistration registration;
        registration.descriptor = descriptor;
        registration.workspace = AddonWorkspaceViews::factory(id);
        return registration;
    }();
    return value;
}
