#pragma once

#include "secrets/CredentialStorageMigration.h"
#include "secrets/DiskSecretVaultError.h"
#include "secrets/Keychain.h"
#include "secrets/LibsecretBackend.h"
#include "secrets/SecretReadOutcome.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <ostream>

inline void PrintTo(const SecretReadOutcome &outcome, std::ostream *out)
{
    switch (outcome.kind) {
    case SecretReadOutcome::Kind::found:
        *out << "found(\"" << outcome.text.toStdString() << "\")";
        return;
    case SecretReadOutcome::Kind::missing:
        *out << "missing";
        return;
    case SecretReadOutcome::Kind::unavailable:
        *out << "unavailable";
        return;
    }
}

inline void PrintTo(const SecretItemID &id, std::ostream *out)
{
    *out << "(" << toRaw(id.secretNamespace).toStdString() << ", " << id.account.toStdString() << ")";
}

inline SecretItemID currentID(const QString &account)
{
    return {SecretNamespace::current, account};
}

inline SecretItemID legacyID(const QString &account)
{
    return {SecretNamespace::legacy, account};
}

inline SecretSnapshot snapshotOf(std::initializer_list<std::pair<SecretItemID, QByteArray>> items)
{
    SecretSnapshot snapshot;
    for (const auto &[id, bytes] : items)
        snapshot.items.emplace(id, bytes);
    return snapshot;
}

// Service names no other test uses: tests run in parallel against one keyring.
inline Keychain::Services uniqueServices()
{
    const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return {QStringLiteral("org.quorvex.test.%1.current").arg(tag), QStringLiteral("org.quorvex.test.%1.legacy").arg(tag)};
}

// The real Secret Service with calls that can be made to fail, and a log of
// every call as "<operation> <service> <account>".
class ScriptedSecretServiceBackend final : public SecretServiceBackend
{
public:
    struct Call
    {
        QString operation; // "lookup", "store", "remove", "search"
        QString service;
        QString account;
    };
    // Returns a failure for a call that should fail, or nothing to pass it on.
    using Script = std::function<std::optional<Status>(const Call &call, int index)>;

    Lookup lookup(const QString &service, const QString &account) override
    {
        if (const auto failure = intercept({QStringLiteral("lookup"), service, account}))
            return Lookup{*failure, {}};
        return m_real.lookup(service, account);
    }

    Status store(const QString &service, const QString &account, const QByteArray &data) override
    {
        if (const auto failure = intercept({QStringLiteral("store"), service, account}))
            return *failure;
        return m_real.store(service, account, data);
    }

    Status remove(const QString &service, const QString &account) override
    {
        if (const auto failure = intercept({QStringLiteral("remove"), service, account}))
            return *failure;
        return m_real.remove(service, account);
    }

    Search search(const QString &service) override
    {
        if (const auto failure = intercept({QStringLiteral("search"), service, QString()}))
            return Search{*failure, {}};
        return m_real.search(service);
    }

    void setScript(Script script)
    {
        std::lock_guard lock(m_mutex);
        m_script = std::move(script);
    }

    // Fails the n-th call (counted from 1) of one operation with `code`.
    void failNth(const QString &operation, int n, int code = 9)
    {
        auto count = std::make_shared<int>(0);
        setScript([=](const Call &call, int) -> std::optional<Status> {
            if (call.operation == operation && ++*count == n)
                return Status::failed(code);
            return std::nullopt;
        });
    }

    QList<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    void clearCalls()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

private:
    std::optional<Status> intercept(const Call &call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(call);
        return m_script ? m_script(call, static_cast<int>(m_calls.size())) : std::nullopt;
    }

    LibsecretBackend m_real;
    mutable std::mutex m_mutex;
    Script m_script;
    QList<Call> m_calls;
};

// A keyring store over the real Secret Service, on services of its own, with
// its items removed afterwards.
class KeyringTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        backend->setScript({});
        try {
            QSet<SecretItemID> all;
            for (const auto &item : keychain.snapshot().items)
                all.insert(item.first);
            keychain.removeSnapshotItems(all);
        } catch (const std::exception &) {
        }
    }

    std::shared_ptr<ScriptedSecretServiceBackend> backend = std::make_shared<ScriptedSecretServiceBackend>();
    Keychain keychain{backend, uniqueServices()};
};

// Two stores in memory behind the migration's operations, with failures on
// demand and the order of the calls.
struct InMemoryStores
{
    std::optional<SecretSnapshot> disk;
    SecretSnapshot keychain;
    std::optional<CredentialStorageMode> committed;
    QStringList calls;

    // Run as the named operation begins: throw to make it fail, or change a
    // store to model another writer.
    QHash<QString, std::function<void()>> beforeOperation;
    // Alters what readDisk returns after a write (a copy that does not verify).
    std::function<void(SecretSnapshot &)> corruptReadBack;

    void maybeFail(const QString &operation)
    {
        calls.append(operation);
        if (const auto hook = beforeOperation.value(operation))
            hook();
    }

    CredentialStorageMigrationOperations operations()
    {
        CredentialStorageMigrationOperations ops;
        ops.readKeychain = [this] {
            maybeFail(QStringLiteral("readKeychain"));
            return keychain;
        };
        ops.installKeychainPreservingExisting = [this](const SecretSnapshot &snapshot) {
            maybeFail(QStringLiteral("installKeychain"));
            for (const auto &[id, bytes] : snapshot.items)
                keychain.items.insert_or_assign(id, bytes);
        };
        ops.deleteKeychainItems = [this](const QSet<SecretItemID> &ids) {
            maybeFail(QStringLiteral("deleteKeychainItems"));
            for (const SecretItemID &id : ids)
                keychain.items.erase(id);
        };
        ops.readDisk = [this] {
            maybeFail(QStringLiteral("readDisk"));
            if (!disk)
                throw DiskSecretVaultError::missing();
            SecretSnapshot copy = *disk;
            if (corruptReadBack)
                corruptReadBack(copy);
            return copy;
        };
        ops.writeDisk = [this](const SecretSnapshot &snapshot) {
            maybeFail(QStringLiteral("writeDisk"));
            disk = snapshot;
        };
        ops.deleteDisk = [this] {
            maybeFail(QStringLiteral("deleteDisk"));
            disk.reset();
        };
        ops.commitMode = [this](CredentialStorageMode mode) {
            calls.append(QStringLiteral("commitMode"));
            committed = mode;
        };
        return ops;
    }
};
