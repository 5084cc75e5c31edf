// The two recovery journals. Each is a JSON array in the registry's
// preferences, read and validated whole on every use, written whole and
// synchronised to disk before the caller goes on to touch a secret.
#include "accounts/MailAccountRegistry.h"

#include "accounts/AccountsLogging.h"
#include "accounts/GraphClientIDs.h"
#include "domain/JsonDecoding.h"
#include "domain/Localized.h"

namespace {

[[noreturn]] void invalid(const QString &english)
{
    throw MailAccountRegistryError::invalidRegistry(localized(english));
}

} // namespace

void MailAccountRegistry::writeJournal(const QString &key, const QByteArray &bytes, bool empty)
{
    if (empty)
        m_registryDefaults.remove(key);
    else
        m_registryDefaults.setData(key, bytes);
    if (!m_suites->synchronize(m_registryDefaults)) {
        qCWarning(lcAccounts) << "a recovery journal could not be saved:" << key;
        throw MailAccountRegistryError::preferencesUnavailable(key);
    }
    checkpoint(Checkpoint::journalWritten);
}

// --- Credential creation -------------------------------------------------------

QList<AccountCredentialCreationJournal> MailAccountRegistry::accountCredentialCreationJournals() const
{
    requireNormalMode();
    const std::optional<QByteArray> bytes = m_registryDefaults.data(credentialCreationsKey);
    if (!bytes)
        return {};
    QList<AccountCredentialCreationJournal> entries;
    try {
        entries = AccountCredentialCreationJournals::decode(*bytes);
    } catch (const DecodingError &error) {
        throw MailAccountRegistryError::invalidRegistry(
            localizedFormat(QStringLiteral("The account credential recovery journal could not be read: %@"),
                            {describeDecodingFailure(error)}));
    }
    if (!AccountCredentialCreationJournals::isConsistent(entries))
        invalid(QStringLiteral("The account credential recovery journal is inconsistent."));
    return entries;
}

AccountCredentialCreationJournal MailAccountRegistry::beginAccountCredentialCreation(
    const MailAccountProfile &candidate, CredentialStorageMode storageMode)
{
    requireNormalMode();
    AccountCredentialCreationJournal entry;
    entry.profileID = candidate.id;
    entry.normalizedUsername = MailAccountNames::normalizedUsername(candidate.username);
    entry.transport = candidate.transportKind();
    entry.graphClientID = candidate.graphClientID;
    entry.storageMode = storageMode;
    if (candidate.transport == MailTransportKind::graph) {
        if (!candidate.graphClientID)
            invalid(QStringLiteral("A Microsoft 365 account needs a registration before its credential can be staged."));
        entry.credentialAccount = GraphClientIDs::refreshTokenAccount(candidate.id, *candidate.graphClientID);
    } else {
        entry.credentialAccount = candidate.keychainAccount();
    }

    QList<AccountCredentialCreationJournal> entries = accountCredentialCreationJournals();
    for (const AccountCredentialCreationJournal &existing : std::as_const(entries)) {
        if (existing.profileID != candidate.id)
            continue;
        if (existing == entry)
            return existing; // a repeated begin changes nothing
        invalid(QStringLiteral(
            "A previous account setup must be recovered before another credential can be staged for this workspace."));
    }
    entries.append(entry);
    // An entry that breaks the journal's own rules (an empty user name, a
    // client ID on an Exchange candidate) would make the journal unreadable
    // for every later begin and for the recovery: refuse it here instead.
    if (!AccountCredentialCreationJournals::isConsistent(entries))
        invalid(QStringLiteral("The account credential recovery journal is inconsistent."));
    writeJournal(credentialCreationsKey, AccountCredentialCreationJournals::encode(entries), false);
    return entry;
}

bool MailAccountRegistry::accountCredentialCreationWasCommitted(const AccountCredentialCreationJournal &entry) const
{
    for (const MailAccountProfile &profile : m_profiles) {
        if (profile.id != entry.profileID)
            continue;
        if (MailAccountNames::normalizedUsername(profile.username) != entry.normalizedUsername)
            return false;
        if (profile.transportKind() != entry.transport)
            return false;
        return entry.transport != MailTransportKind::graph || profile.graphClientID == entry.graphClientID;
    }
    return false;
}

void MailAccountRegistry::clearAccountCredentialCreation(const QUuid &profileID)
{
    QList<AccountCredentialCreationJournal> entries = accountCredentialCreationJournals();
    entries.removeIf([&](const AccountCredentialCreationJournal &entry) { return entry.profileID == profileID; });
    writeJournal(credentialCreationsKey, AccountCredentialCreationJournals::encode(entries), entries.isEmpty());
}

// --- Microsoft registration transitions ------------------------------------------

QList<GraphRegistrationTransitionJournal> MailAccountRegistry::graphRegistrationTransitionJournals() const
{
    requireNormalMode();
    const std::optional<QByteArray> bytes = m_registryDefaults.data(graphRegistrationTransitionsKey);
    if (!bytes)
        return {};
    QList<GraphRegistrationTransitionJournal> entries;
    try {
        entries = GraphRegistrationTransitionJournals::decode(*bytes);
    } catch (const DecodingError &error) {
        throw MailAccountRegistryError::invalidRegistry(
            localizedFormat(QStringLiteral("The Microsoft registration recovery journal could not be read: %@"),
                            {describeDecodingFailure(error)}));
    }
    if (!GraphRegistrationTransitionJournals::isConsistent(entries))
        invalid(QStringLiteral("The Microsoft registration recovery journal is inconsistent."));
    return entries;
}

void MailAccountRegistry::beginGraphRegistrationTransition(const QUuid &profileID, const QString &previousClientID,
                                                           const QString &stagedClientID)
{
    requireNormalMode();
    const std::optional<qsizetype> index = indexOf(profileID);
    if (!index)
        throw MailAccountRegistryError::profileNotFound(profileID);
    const MailAccountProfile &profile = m_profiles.at(*index);

    const std::optional<QString> previous = GraphClientIDs::validated(previousClientID);
    const std::optional<QString> staged = GraphClientIDs::validated(stagedClientID);
    const bool consistent = profile.transport == MailTransportKind::graph && profile.graphClientID == previous
                            && staged && *staged != previousClientID;
    if (!consistent)
        invalid(QStringLiteral("The Microsoft registration changed before sign-in could be staged."));

    const GraphRegistrationTransitionJournal entry{profileID, previousClientID, *staged};
    QList<GraphRegistrationTransitionJournal> entries = graphRegistrationTransitionJournals();
    for (const GraphRegistrationTransitionJournal &existing : std::as_const(entries)) {
        if (existing.profileID != profileID)
            continue;
        if (existing == entry)
            return;
        invalid(QStringLiteral("A previous Microsoft registration change must be recovered before starting another one."));
    }
    entries.append(entry);
    // A previous ID given in another form than the profile's canonical one
    // would make the journal unreadable; refuse it like any other mismatch.
    if (!GraphRegistrationTransitionJournals::isConsistent(entries))
        invalid(QStringLiteral("The Microsoft registration changed before sign-in could be staged."));
    writeJournal(graphRegistrationTransitionsKey, GraphRegistrationTransitionJournals::encode(entries), false);
}

std::optional<GraphRegistrationTransitionJournal> MailAccountRegistry::graphRegistrationTransition(
    const QUuid &profileID) const
{
    for (const GraphRegistrationTransitionJournal &entry : graphRegistrationTransitionJournals()) {
        if (entry.profileID == profileID)
            return entry;
    }
    return std::nullopt;
}

std::optional<GraphRegistrationRecoveryPlan> MailAccountRegistry::graphRegistrationRecoveryPlan(
    const QUuid &profileID) const
{
    const std::optional<GraphRegistrationTransitionJournal> entry = graphRegistrationTransition(profileID);
    if (!entry)
        return std::nullopt;
    const std::optional<qsizetype> index = indexOf(profileID);
    if (!index)
        throw MailAccountRegistryError::profileNotFound(profileID);
    const std::optional<QString> &clientID = m_profiles.at(*index).graphClientID;
    if (!clientID)
        return GraphRegistrationRecoveryPlan::mismatch;
    if (*clientID == entry->previousClientID)
        return GraphRegistrationRecoveryPlan::discardStaged;
    if (*clientID == entry->stagedClientID)
        return GraphRegistrationRecoveryPlan::discardPrevious;
    return GraphRegistrationRecoveryPlan::mismatch;
}

void MailAccountRegistry::clearGraphRegistrationTransition(const QUuid &profileID)
{
    QList<GraphRegistrationTransitionJournal> entries = graphRegistrationTransitionJournals();
    entries.removeIf([&](const GraphRegistrationTransitionJournal &entry) { return entry.profileID == profileID; });
    writeJournal(graphRegistrationTransitionsKey, GraphRegistrationTransitionJournals::encode(entries),
                 entries.isEmpty());
}
