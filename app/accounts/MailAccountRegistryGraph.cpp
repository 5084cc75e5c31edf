// Registry changes of Microsoft 365 accounts: a new client ID after signing in
// again, and the onboarding placeholder turned into a Graph profile.
#include "accounts/MailAccountRegistry.h"

#include "accounts/AccountsLogging.h"
#include "accounts/GraphClientIDs.h"
#include "domain/Localized.h"

namespace {

MailAccountRegistryError needsValidClientID()
{
    return MailAccountRegistryError::invalidRegistry(
        localized(QStringLiteral("A Microsoft 365 profile needs a valid Application (client) ID.")));
}

} // namespace

MailAccountProfile MailAccountRegistry::updateGraphClientID(const QUuid &profileID, const QString &clientID)
{
    requireNormalMode();
    const std::optional<qsizetype> index = indexOf(profileID);
    if (!index)
        throw MailAccountRegistryError::profileNotFound(profileID);
    const std::optional<QString> validated = GraphClientIDs::validated(clientID);
    if (m_profiles.at(*index).transport != MailTransportKind::graph || !validated)
        throw needsValidClientID();

    PersistedRegistry record;
    record.profiles = m_profiles;
    record.profiles[*index].graphClientID = *validated;
    record.activeProfileID = activeProfileID();
    commit(record);
    qCInfo(lcAccounts) << "account" << profileID << "now uses another Microsoft 365 registration";
    return record.profiles.at(*index);
}

MailAccountProfile MailAccountRegistry::preflightGraphOnboardingConversion(const QUuid &id, const QString &username,
                                                                           const QString &graphClientID,
                                                                           bool discardingDraftEWSFields) const
{
    requireNormalMode();
    if (!m_activeProfile || m_activeProfile->id != id)
        throw MailAccountRegistryError::notOnboardingPlaceholder(id);
    const std::optional<qsizetype> index = indexOf(id);
    if (!index)
        throw MailAccountRegistryError::notOnboardingPlaceholder(id);
    const MailAccountProfile &placeholder = m_profiles.at(*index);
    const bool isPlaceholder = !placeholder.kind && placeholder.storageLayout != MailAccountStorageLayout::demo
                               && placeholder.transport != MailTransportKind::graph;
    if (!isPlaceholder)
        throw MailAccountRegistryError::notOnboardingPlaceholder(id);
    const bool hasDraftFields = !placeholder.username.isEmpty() || !placeholder.serverURL.isEmpty();
    if (hasDraftFields && !discardingDraftEWSFields)
        throw MailAccountRegistryError::notOnboardingPlaceholder(id);

    const QString address = username.trimmed();
    if (address.isEmpty())
        throw MailAccountRegistryError::invalidRegistry(
            localized(QStringLiteral("Microsoft 365 returned an empty mailbox address.")));
    const QString normalized = address.toLower();
    for (const MailAccountProfile &other : m_profiles) {
        if (other.id != id && MailAccountNames::normalizedUsername(other.username) == normalized)
            throw MailAccountRegistryError::duplicateUsername(username);
    }
    const std::optional<QString> clientID = GraphClientIDs::validated(graphClientID);
    if (!clientID)
        throw needsValidClientID();

    MailAccountProfile converted = placeholder;
    converted.username = address;
    converted.serverURL.clear();
    converted.transport = MailTransportKind::graph;
    converted.graphClientID = *clientID;
    return converted;
}

MailAccountProfile MailAccountRegistry::convertOnboardingPlaceholderToGraph(const MailAccountProfile &converted)
{
    const MailAccountProfile expected = preflightGraphOnboardingConversion(
        converted.id, converted.username, converted.graphClientID.value_or(QString()), true);
    if (!(expected == converted))
        throw MailAccountRegistryError::invalidRegistry(
            localized(QStringLiteral("The onboarding account changed before Microsoft sign-in completed.")));
    const std::optional<qsizetype> index = indexOf(converted.id);
    if (!index)
        throw MailAccountRegistryError::profileNotFound(converted.id);

    PersistedRegistry record;
    record.profiles = m_profiles;
    record.profiles[*index] = converted;
    record.activeProfileID = converted.id;
    commit(record);
    removeLegacyGraphClientID();
    qCInfo(lcAccounts) << "the onboarding account" << converted.id << "became a Microsoft 365 account";
    return converted;
}
