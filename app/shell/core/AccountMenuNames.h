#pragma once

#include "accounts/MailAccountProfile.h"

#include <QList>
#include <QString>

class AppState;

// The names the two account menus show for registered mail accounts.
namespace AccountMenuNames {

// The toolbar menu: "Demo Account"; the open account's sender name; the
// owner's name read from the address; else the user name as stored.
QString accountName(AppState &state, const MailAccountProfile &profile);
// The toolbar label: the open account's name, "Mail account" when the
// registry does not list it.
QString currentAccountName(AppState &state, const QList<MailAccountProfile> &profiles);

// The onboarding menu: "Demo Account"; the trimmed user name; "Set up account".
QString onboardingLabel(const MailAccountProfile &profile);
// The onboarding button: the open account's label, or the state's user name
// exactly as stored when the registry does not list it.
QString onboardingCurrentLabel(AppState &state, const QList<MailAccountProfile> &profiles);

// The registered accounts, or none when the state has no registry.
QList<MailAccountProfile> registeredProfiles(AppState &state);

// Chat or the lab directory is available, and availability can be set
// (demo mode, or the server supports it and the member's own preferences
// are loaded).
bool teamCanSetAvailability(AppState &state);

} // namespace AccountMenuNames
