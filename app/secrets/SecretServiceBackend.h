#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The item calls the keyring store is built on: one item per pair of service
// and account attributes, holding bytes. The live implementation talks to the
// desktop's Secret Service; tests substitute one that fails on demand.
//
// Calls are synchronous and may block on D-Bus; they are made by the Keychain
// store, which serialises them.
class SecretServiceBackend
{
public:
    // The answer of one call. A failure carries the service's error code for
    // the status sentence ("… failed (status N).").
    struct Status
    {
        enum class Kind { success, notFound, failed };
        Kind kind = Kind::success;
        int code = 0;

        static Status success() { return {Kind::success, 0}; }
        static Status notFound() { return {Kind::notFound, 0}; }
        static Status failed(int code) { return {Kind::failed, code}; }
        bool operator==(const Status &) const = default;
    };

    struct Lookup
    {
        Status status;
        QByteArray data; // the secret, on success
    };

    // One listed item. An attribute or secret that could not be read is
    // absent, which the store reports as an unexpected item format.
    struct Item
    {
        std::optional<QString> account;
        std::optional<QByteArray> data;
    };

    struct Search
    {
        Status status; // notFound when the service holds no item
        QList<Item> items;
    };

    // Error code reported when the keyring holding an item is locked: the
    // item may exist but cannot be read now.
    static constexpr int lockedCode = 2;

    virtual ~SecretServiceBackend() = default;

    // The item of one service and account. A locked item is a failure.
    virtual Lookup lookup(const QString &service, const QString &account) = 0;
    // Writes the item, replacing the one with the same service and account.
    virtual Status store(const QString &service, const QString &account, const QByteArray &data) = 0;
    // Removes the items of one service and account; nothing there is success.
    virtual Status remove(const QString &service, const QString &account) = 0;
    // Every item of a service, with its account and secret. A locked item
    // makes the whole listing fail: a partial list would read as missing.
    virtual Search search(const QString &service) = 0;
};
