#pragma once

#include "billing/AISubscriptionAccessProjection.h"
#include "state/ObservableProperty.h"
#include "timesheet/TimesheetAccessProjection.h"

#include <QSet>
#include <QString>

#include <optional>

class AppState;

// The add-ons of the account as the add-on framework loaded them, the add-ons
// space's selection, and the lab server's grants of the two tracker add-ons.
// Nothing here is persisted: the installations live in the account database.
class AddonsState
{
public:
    explicit AddonsState(AppState &state);

    // Locally enabled add-on identifiers ("notepad", "projects", "lab-links", …).
    ObservableProperty<QSet<QString>> enabledAddonIDs;
    // Until the first load, the space change handler redirects nothing.
    ObservableProperty<bool> addonsLoaded{false};
    ObservableProperty<std::optional<QString>> addonError;
    ObservableProperty<bool> addonOperationInProgress{false};
    ObservableProperty<bool> notepadAddonOperationInProgress{false};
    ObservableProperty<bool> projectsAddonOperationInProgress{false};
    // Raised by every change of the installations; a load applies its result
    // only while the value it started with is current, and tracker access
    // made for an older value no longer counts.
    ObservableProperty<quint64> addonProjectionGeneration{0};
    // The add-on whose workspace is open in the add-ons space.
    ObservableProperty<std::optional<QString>> selectedAddonID;
    // The add-on whose store detail page is shown in the add-ons space.
    ObservableProperty<std::optional<QString>> selectedAddonDetailID;

    ObservableProperty<std::optional<AISubscriptionAccessProjection>> aiSubscriptionAccessProjection;
    ObservableProperty<std::optional<QString>> aiSubscriptionDiscoveryError;
    ObservableProperty<quint64> aiSubscriptionAccessGeneration{0};
    ObservableProperty<quint64> aiSubscriptionDiscoverySessionGeneration{0};
    ObservableProperty<std::optional<TimesheetAccessProjection>> timesheetAccessProjection;
    ObservableProperty<std::optional<QString>> timesheetDiscoveryError;
    ObservableProperty<quint64> timesheetAccessGeneration{0};
    ObservableProperty<quint64> timesheetDiscoverySessionGeneration{0};
    // Timesheet notifications already posted in this session.
    QSet<QString> timesheetDeliveredNotificationIDs;

    // The stored tracker access while it still belongs to this account
    // session and to the current add-on generation; none otherwise.
    std::optional<AISubscriptionAccessProjection> currentAISubscriptionAccess() const;
    std::optional<TimesheetAccessProjection> currentTimesheetAccess() const;

    // The add-ons that count as enabled: the local ones, with the two tracker
    // add-ons present exactly when the lab server's current access grants
    // them ("ai-subscriptions": access, and installed for the lab where the
    // lab supports participants, else enabled locally; "timesheets":
    // installed for the lab).
    QSet<QString> effectiveEnabledAddonIDs() const;

    static inline const QString aiSubscriptionsAddonID = QStringLiteral("ai-subscriptions");
    static inline const QString timesheetsAddonID = QStringLiteral("timesheets");

private:
    bool isCurrent(const TeamPrivacyContext &context, quint64 addonGeneration) const;

    AppState &m_state;
};
