#include "SecretStoreFixture.h"

void SecretStoreTest::SetUp()
{
    RegistryTest::SetUp();
    storage = makeStorage();
    storage->diskVault().writeSnapshot(SecretSnapshot{});
}

std::unique_ptr<CredentialStorage> SecretStoreTest::makeStorage() const
{
    return std::make_unique<CredentialStorage>(CredentialStorage::Configuration{
        UserDefaults::atPath(path(QStringLiteral("Preferences/secrets-mode.json"))),
        DiskSecretVault::atPath(vaultPath()),
        Keychain(keyring, Keychain::Services{QStringLiteral("test.current"), QStringLiteral("test.legacy")}),
    });
}

QSet<QString> SecretStoreTest::vaultAccounts() const
{
    QSet<QString> accounts;
    for (const auto &[id, bytes] : DiskSecretVault::atPath(vaultPath()).readSnapshot().items)
        accounts.insert(id.account);
    return accounts;
}
