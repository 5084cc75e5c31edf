#include "addons/AISubscriptionsAddon.h"

#include "addons/AddonWorkspaceViews.h"

const AddonRegistration &AISubscriptionsAddon::registration()
{
    static const AddonRegistration value = [] {
        using enum AddonDataOperation;
        using enum AddonDataLocation;
        using enum AddonDataTrigger;
        const QString id = QStringLiteral("ai-subscriptions");
        AddonDescriptor descriptor;
        descriptor.id = id;
        descriptor.name = QStringLiteral("Invoice Tracker");
        descriptor.summary = QStringLiteral("Collect recurring invoices and receipts for your lab in one place.");
        descriptor.features = {
            QStringLiteral("Track the recurring plans and services your lab pays for."),
            QStringLiteral("Collect each month's invoices and receipts in one place."),
            QStringLiteral("See which members take part in each plan."),
            QStringLiteral("Attach invoice files you choose to the right month."),
            QStringLiteral("Spot missing invoices before the month closes."),
            QStringLiteral("Get reminders when an invoice is due."),
            QStringLiteral("Review totals per plan and per month."),
            QStringLiteral("Use the same collection on the web."),
        };
        descriptor.icon = QStringLiteral("doc.text.below.ecg");
        descriptor.version = QStringLiteral("1.1");
        descriptor.platforms = {
            {AddonPlatform::macOS, QStringLiteral("1.1"), QString()},
            {AddonPlatform::web, QStringLiteral("1.1"), QString()},
        };
        descriptor.scope = AddonScope::collaboration;
        descriptor.dataUses = {
            {QStringLiteral("lab-subscriptions"), QStringLiteral("Lab invoice collection"), {read, write},
             labWorkspace, labCollaboration,
             QStringLiteral("Reads and updates the lab's plans, participants and invoice records on the lab "
                            "server.")},
            {QStringLiteral("billing-files"), QStringLiteral("Invoice files"), {read, write}, selectedFiles,
             userAction,
             QStringLiteral("Reads invoice and receipt files you choose to upload, and saves downloaded files where "
                            "you choose.")},
            {QStringLiteral("billing-reminders"), QStringLiteral("Invoice reminders"), {send}, systemNotifications,
             whileInstalled, QStringLiteral("Sends a reminder to desktop notifications when an invoice is due.")},
        };
        descriptor.destination = AddonDestination::workspace();
        descriptor.availability = AddonAvailability::optional;
        descriptor.privacyNotes = {
            QStringLiteral("Invoices and participants are visible to the lab members who have access to the "
                           "collection."),
        };
        descriptor.installationNotes = {
            QStringLiteral("Invoices stay on the lab server when you remove the add-on."),
        };
        AddonRegistration registration;
        registration.descriptor = descriptor;
        registration.workspace = AddonWorkspaceViews::factory(id);
        return registration;
    }();
    return value;
}
