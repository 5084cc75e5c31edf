#include "addons/WorkTimeAddon.h"

#include "addons/AddonWorkspaceViews.h"

const AddonRegistration &WorkTimeAddon::registration()
{
    static const AddonRegistration value = [] {
        using enum AddonDataOperation;
        using enum AddonDataLocation;
        using enum AddonDataTrigger;
        const QString id = QStringLiteral("work-time");
        AddonDescriptor descriptor;
        descriptor.id = id;
        descriptor.name = QStringLiteral("Work Time");
        descriptor.summary = QStringLiteral("Track your working day and review your hours.");
        descriptor.features = {
            QStringLiteral("Start and stop a timer for your working day."),
            QStringLiteral("Review today's sessions and this week's hours."),
            QStringLiteral("Compare your hours with your working hours."),
        };
        descriptor.icon = QStringLiteral("clock");
        descriptor.version = QStringLiteral("1.0");
        descriptor.platforms = {{AddonPlatform::macOS, QStringLiteral("1.0"), QString()}};
        descriptor.scope = AddonScope::privateOnly;
        descriptor.dataUses = {
            {QStringLiteral("work-sessions"), QStringLiteral("Work sessions"), {read, write}, accountOnDevice,
             whileInstalled, QStringLiteral("Records when you start and stop working, in this account only.")},
            {QStringLiteral("working-hours"), QStringLiteral("Working hours"), {read}, appRecords, whileInstalled,
             QStringLiteral("Reads your working hours to show how your day compares with them.")},
        };
        descriptor.destination = AddonDestination::workspace();
        descriptor.availability = AddonAvailability::optional;
        descriptor.installationNotes = {
            QStringLiteral("Uninstalling Work Time stops a running timer and keeps your history."),
        };
        AddonRegistration registration;
        registration.descriptor = descriptor;
        registration.workspace = AddonWorkspaceViews::factory(id);
        return registration;
    }();
    return value;
}
