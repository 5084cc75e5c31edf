#pragma once

#include "AccountsTestSupport.h"

#include "secrets/CredentialStorage.h"

// A registry test with a secret storage beside it: the vault file in the data
// folder (created, so the data-folder mode works) and a keyring in memory
// that can refuse deletions.
class SecretStoreTest : public RegistryTest
{
protected:
    void SetUp() override;

    std::unique_ptr<CredentialStorage> makeStorage() const;
    // Every account held by the vault file.
    QSet<QString> vaultAccounts() const;

    QString vaultPath() const { return applicationSupportRoot() + QStringLiteral("/Secrets/secrets-v1.json"); }

    std::shared_ptr<InMemorySecretService> keyring = std::make_shared<InMemorySecretService>();
    std::unique_ptr<CredentialStorage> storage;
};
