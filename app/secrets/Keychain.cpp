#include "secrets/Keychain.h"

#include "secrets/LibsecretBackend.h"
#include "secrets/SecretLookup.h"
#include "secrets/SecretsLogging.h"

#include <algorithm>

namespace {

std::recursive_mutex &keychainMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

using Status = SecretServiceBackend::Status;

} // namespace

Keychain::Services Keychain::applicationServices()
{
    return {QStringLiteral("de.quorvex.mail.ews"), QStringLiteral("de.brenvo.ews")};
}

Keychain::Keychain(std::shared_ptr<SecretServiceBackend> backend)
    : Keychain(std::move(backend), applicationServices())
{
}

Keychain::Keychain(std::shared_ptr<SecretServiceBackend> backend, Services services)
    : m_backend(std::move(backend))
    , m_services(std::move(services))
{
    Q_ASSERT(m_backend);
}

Keychain Keychain::live()
{
    static const auto backend = std::make_shared<LibsecretBackend>();
    return Keychain(backend);
}

std::unique_lock<std::recursive_mutex> Keychain::lockStore()
{
    return std::unique_lock(keychainMutex());
}

QString Keychain::service(SecretNamespace ns) const
{
    return ns == SecretNamespace::current ? m_services.current : m_services.legacy;
}

Keychain::PasswordReadOutcome Keychain::readItem(const QString &account, const QString &service) const
{
    const SecretServiceBackend::Lookup lookup = m_backend->lookup(service, account);
    switch (lookup.status.kind) {
    case Status::Kind::notFound:
        return PasswordReadOutcome::missing();
    case Status::Kind::failed:
        return PasswordReadOutcome::unavailable();
    case Status::Kind::success:
        break;
    }
    if (const auto text = SecretLookup::decodeText(lookup.data))
        return PasswordReadOutcome::found(*text);
    return PasswordReadOutcome::unavailable();
}

Keychain::PasswordReadOutcome Keychain::readPassword(const QString &account) const
{
    auto lock = lockStore();
    const QList<SecretItemID> candidates = SecretLookup::candidates(account);
    for (qsizetype index = 0; index < candidates.size(); ++index) {
        const SecretItemID &candidate = candidates.at(index);
        const PasswordReadOutcome outcome = readItem(candidate.account, service(candidate.secretNamespace));
        if (outcome.kind == PasswordReadOutcome::Kind::missing)
            continue;
        if (outcome.isFound() && index > 0) {
            // Adopt under the current name; the legacy item of the full
            // account goes only once the current one is written. Items under
            // the local part are copied, never removed by a read.
            if (setPassword(outcome.text, account, m_services.current))
                deletePassword(account, m_services.legacy);
        }
        return outcome;
    }
    return PasswordReadOutcome::missing();
}

bool Keychain::setPassword(const QString &password, const QString &account, const QString &service) const
{
    auto lock = lockStore();
    return m_backend->store(service, account, password.toUtf8()).kind == Status::Kind::success;
}

bool Keychain::setPassword(const QString &password, const QString &account) const
{
    auto lock = lockStore();
    if (!setPassword(password, account, m_services.current))
        return false;
    deletePassword(account, m_services.legacy);
    return true;
}

bool Keychain::deletePassword(const QString &account, const QString &service) const
{
    auto lock = lockStore();
    return m_backend->remove(service, account).kind != Status::Kind::failed;
}

bool Keychain::deletePassword(const QString &account) const
{
    auto lock = lockStore();
    QStringList accounts{account};
    if (const auto local = SecretLookup::localPart(account))
        accounts.append(*local);
    // Legacy items first, then the current ones from the short name back to
    // the full one: an interrupted sequence leaves the newest copy longest.
    for (const QString &name : std::as_const(accounts)) {
        if (!deletePassword(name, m_services.legacy))
            return false;
    }
    for (auto name = accounts.crbegin(); name != accounts.crend(); ++name) {
        if (!deletePassword(*name, m_services.current))
            return false;
    }
    return true;
}

SecretSnapshot Keychain::snapshot() const
{
    auto lock = lockStore();
    SecretSnapshot result;
    for (const SecretNamespace ns : {SecretNamespace::current, SecretNamespace::legacy}) {
        const SecretServiceBackend::Search search = m_backend->search(service(ns));
        if (search.status.kind == Status::Kind::notFound)
            continue;
        if (search.status.kind == Status::Kind::failed)
            throw SnapshotError::keychain(search.status.code);
        for (const SecretServiceBackend::Item &item : search.items) {
            if (!item.account || !item.data)
                throw SnapshotError::malformedResult();
            if (!result.items.emplace(SecretItemID{ns, *item.account}, *item.data).second)
                throw SnapshotError::malformedResult();
        }
    }
    return result;
}

void Keychain::upsert(const QByteArray &bytes, const SecretItemID &id) const
{
    const Status status = m_backend->store(service(id.secretNamespace), id.account, bytes);
    if (status.kind != Status::Kind::success)
        throw SnapshotError::keychain(status.code);
}

void Keychain::installPreservingExisting(const SecretSnapshot &snapshot) const
{
    auto lock = lockStore();
    SecretSnapshot expected = this->snapshot();
    for (const auto &[id, bytes] : snapshot.items) {
        // Replace rather than assign, so that the given spelling of an
        // equivalent account is what the keyring is expected to hold.
        expected.items.erase(id);
        expected.items.emplace(id, bytes);
    }
    for (const auto &[id, bytes] : snapshot.items)
        upsert(bytes, id);
    if (!(this->snapshot() == expected))
        throw SnapshotError::verificationFailed();
}

void Keychain::removeSnapshotItems(const QSet<SecretItemID> &ids) const
{
    auto lock = lockStore();
    QList<SecretItemID> ordered(ids.cbegin(), ids.cend());
    std::sort(ordered.begin(), ordered.end());
    for (const SecretItemID &id : std::as_const(ordered)) {
        const Status status = m_backend->remove(service(id.secretNamespace), id.account);
        if (status.kind == Status::Kind::failed)
            throw SnapshotError::keychain(status.code);
    }
}
