// The bundled demo account: given to a production registry once, created
// again on request, and unregistered like any account whose files go later.
#include "accounts/MailAccountRegistry.h"

#include "accounts/AccountsLogging.h"

namespace {

std::optional<MailAccountProfile> firstDemoAccount(const QList<MailAccountProfile> &profiles)
{
    for (const MailAccountProfile &profile : profiles) {
        if (profile.isDemoAccount())
            return profile;
    }
    return std::nullopt;
}

} // namespace

std::optional<MailAccountProfile> MailAccountRegistry::provisionBundledDemoAccountIfNeeded()
{
    requireNormalMode();
    if (std::optional<MailAccountProfile> existing = firstDemoAccount(m_profiles)) {
        m_registryDefaults.setBoolean(bundledDemoProvisionedKey, true);
        return existing;
    }
    // Given once: a demo account the user deleted does not come back.
    if (m_registryDefaults.boolean(bundledDemoProvisionedKey) == true)
        return std::nullopt;
    return createBundledDemoAccount(false);
}

MailAccountProfile MailAccountRegistry::createBundledDemoAccount(bool makeActive)
{
    requireNormalMode();
    if (std::optional<MailAccountProfile> existing = firstDemoAccount(m_profiles)) {
        if (makeActive)
            setActive(existing->id);
        return *existing;
    }

    MailAccountProfile demo;
    demo.id = QUuid::createUuid();
    demo.exchangeVersion = QStringLiteral("Exchange2013_SP1");
    demo.authMode = QStringLiteral("Automatic");
    demo.storageLayout = MailAccountStorageLayout::isolated;
    demo.kind = MailAccountKind::demo;

    PersistedRegistry record;
    record.profiles = m_profiles;
    record.profiles.append(demo);
    record.activeProfileID = (makeActive || !m_activeProfile) ? std::optional<QUuid>(demo.id) : activeProfileID();
    // Checked before the folder is made, so a refused list leaves nothing behind.
    validateProductionState(record);

    createPrivateProfileDirectory(MailAccountPaths::make(demo, m_applicationSupportRoot, m_temporaryRoot).rootDirectory);
    checkpoint(Checkpoint::profileFolderMade);
    commit(record);
    m_registryDefaults.setBoolean(bundledDemoProvisionedKey, true);
    qCInfo(lcAccounts) << "created the bundled demo account" << demo.id;
    return demo;
}

MailAccountRemoval MailAccountRegistry::removeBundledDemoAccount(const QUuid &id)
{
    requireNormalMode();
    const std::optional<qsizetype> index = indexOf(id);
    if (!index)
        throw MailAccountRegistryError::profileNotFound(id);
    const MailAccountProfile removed = m_profiles.at(*index);
    if (!removed.isDemoAccount())
        throw MailAccountRegistryError::notBundledDemoProfile(id);

    const MailAccountPaths removedPaths = MailAccountPaths::make(removed, m_applicationSupportRoot, m_temporaryRoot);
    QList<MailAccountProfile> remaining = m_profiles;
    remaining.removeAt(*index);

    std::optional<QUuid> nextActive = activeProfileID();
    if (nextActive == id) {
        // The profile that moves into the removed position, else the new last one.
        if (remaining.isEmpty())
            nextActive.reset();
        else
            nextActive = remaining.at(std::min(*index, remaining.size() - 1)).id;
    }

    PersistedRegistry record;
    record.profiles = remaining;
    record.activeProfileID = nextActive;
    commit(record);

    m_preferenceStores.remove(id);
    m_suites->remove(preferenceSuiteName(removed));
    checkpoint(Checkpoint::removedAccountPreferencesDropped);
    qCInfo(lcAccounts) << "unregistered the bundled demo account" << id;
    return MailAccountRemoval{removed, removedPaths, nextActive};
}
