#include "addons/LabSeminarsAddon.h"

#include "addons/AddonWorkspaceViews.h"
#include "addons/SeminarTalk.h"

const AddonRegistration &LabSeminarsAddon::registration()
{
    static const AddonRegistration value = [] {
        using enum AddonDataOperation;
        using enum AddonDataLocation;
        using enum AddonDataTrigger;
        const QString id = QStringLiteral("lab-seminars");
        AddonDescriptor descriptor;
        descriptor.id = id;
        descriptor.name = QStringLiteral("Lab Seminars");
        descriptor.summary = QStringLiteral("Talks, journal clubs and slides in one place.");
        descriptor.features = {
            QStringLiteral("Plan research talks and journal clubs with presenter, time and place."),
            QStringLiteral("Keep slide links and slide files with each talk."),
            QStringLiteral("See upcoming and past seminars at a glance."),
        };
        descriptor.icon = QStringLiteral("rectangle.on.rectangle");
        descriptor.version = QStringLiteral("1.0");
        descriptor.platforms = {{AddonPlatform::macOS, QStringLiteral("1.0"), QString()}};
        descriptor.scope = AddonScope::privateOnly;
        descriptor.dataUses = {
            {QStringLiteral("seminar-records"), QStringLiteral("Seminar schedule"), {read, write}, accountOnDevice,
             duringUse, QStringLiteral("Keeps your talks, their notes and slide links in this account.")},
            {QStringLiteral("selected-slides"), QStringLiteral("Selected slide files"), {read}, selectedFiles,
             userAction, QStringLiteral("Reads a slide file you choose to attach to a talk.")},
            {QStringLiteral("local-slide-copies"), QStringLiteral("Local slide copies"), {read, write, open},
             accountOnDevice, userAction,
             QStringLiteral("Keeps a private copy of each attached slide file and opens it when you choose it.")},
            {QStringLiteral("slide-links"), QStringLiteral("Slide links"), {open}, webBrowser, userAction,
             QStringLiteral("Opens a talk's slide links in your browser when you click them.")},
        };
        descriptor.destination = AddonDestination::workspace();
        descriptor.availability = AddonAvailability::optional;
        descriptor.privacyNotes = {QStringLiteral("Seminar entries do not create calendar events.")};
        AddonRegistration registration;
        registration.descriptor = descriptor;
        registration.documentFormat =
            AddonDocumentFormat::forRecords<SeminarTalk>(1, [](const SeminarTalk &talk) { talk.validate(); });
        registration.workspace = AddonWorkspaceViews::factory(id);
        return registration;
    }();
    return value;
}
