#include "shell/core/AccountMenuNames.h"

#include "accounts/MailAccountRegistry.h"
#include "domain/Localized.h"
#include "mail/TemplateEngine.h"
#include "state/AppState.h"

namespace AccountMenuNames {

QString accountName(AppState &state, const MailAccountProfile &profile)
{
    if (profile.isDemoAccount())
        return localized(QStringLiteral("Demo Account"));
    if (profile.id == state.accountProfileID()) {
        const QString sender = state.accountConnection().effectiveSenderName().trimmed();
        if (!sender.isEmpty())
            return sender;
    }
    const QString owner = TemplateEngine::ownerName(profile.username).trimmed();
    if (!owner.isEmpty())
        return owner;
    return profile.username;
}

QString currentAccountName(AppState &state, const QList<MailAccountProfile> &profiles)
{
    for (const MailAccountProfile &profile : profiles) {
        if (profile.id == state.accountProfileID())
            return accountName(state, profile);
    }
    return localized(QStringLiteral("Mail account"));
}

QString onboardingLabel(const MailAccountProfile &profile)
{
    if (profile.isDemoAccount())
        return localized(QStringLiteral("Demo Account"));
    const QString name = profile.username.trimmed();
    if (!name.isEmpty())
        return name;
    return localized(QStringLiteral("Set up account"));
}

QString onboardingCurrentLabel(AppState &state, const QList<MailAccountProfile> &profiles)
{
    for (const MailAccountProfile &profile : profiles) {
        if (profile.id == state.accountProfileID())
            return onboardingLabel(profile);
    }
    return state.accountConnection().username();
}

QList<MailAccountProfile> registeredProfiles(AppState &state)
{
    if (MailAccountRegistry *registry = state.accountRegistry())
        return registry->profiles();
    return {};
}

bool teamCanSetAvailability(AppState &state)
{
    const CollaborationAccessState &access = state.collaborationAccess();
    if (!access.isTeamChatAvailable() && !access.isTeamPeopleAvailable())
        return false;
    if (state.isDemo())
        return true;
    return access.teamAvailabilitySupported() && state.sharedRecords().teamAvailabilityPreferences().has_value();
}

} // namespace AccountMenuNames
