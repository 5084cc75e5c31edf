#pragma once

#include "platform/UserDefaults.h"
#include "secrets/SecretReadOutcome.h"

#include <QString>
#include <QUuid>

#include <functional>

// The language-model access key is one secret for the whole installation.
// Earlier versions kept it per account ("ai-api-key:" and the account's id)
// or, in single-account installations, under "ai-api-key"; a key found there
// is copied to the shared item once, and markers in the defaults record that
// the move is over, after which a missing shared key means no key is set.
namespace SharedAIKeyAdoption {

inline const QString sharedKeyAccount = QStringLiteral("hb-lyj-xrx:rud");
// Shared defaults: the installation's move is over.
inline const QString migrationFinalizedKey = QStringLiteral("intelligence.keyMigrationFinalized.v1");
// Account defaults: this account's move is over.
inline const QString promotedKey = QStringLiteral("intelligenceKeyPromoted.v1");

struct Operations
{
    // Reads the shared item.
    std::function<SecretReadOutcome(const QString &account)> readShared;
    // Reads an earlier per-account or installation item.
    std::function<SecretReadOutcome(const QString &account)> readEarlier;
    // Writes the shared item; true on success.
    std::function<bool(const QString &secret, const QString &account)> writeShared;
};

struct Result
{
    // `found` also for an earlier key that was copied to the shared item; the
    // markers are then to be set.
    SecretReadOutcome outcome;
    bool setsMarkers = false;
};

// The earlier items tried for an account, in order.
QStringList earlierAccounts(const QUuid &profileID, bool legacyLayout);

// Reads the shared key, and while no marker is set adopts an earlier one.
// Blocking; run where secret-store calls may block.
Result adopt(const QUuid &profileID, bool legacyLayout, bool markerSet, const Operations &operations);

// The storage step of the user's change of the key, bound to one store.
struct KeyChangeOperations
{
    // Writes the shared item; true on success.
    std::function<bool(const QString &secret, const QString &account)> writeSecret;
    // Deletes the shared item; true when nothing is left.
    std::function<bool(const QString &account)> deleteSecret;
    // Makes the shared defaults durable; true on success.
    std::function<bool(const UserDefaults &defaults)> synchronize = [](const UserDefaults &defaults) {
        return defaults.synchronize();
    };
};

// Stores the user's new key under the shared item, or removes it for an empty
// key. A removal first records that the move from earlier places is over (and
// deletes nothing unless that record is durable): otherwise the next re-read
// would find an earlier per-account key and bring it back. A new key records
// the same once it is written. True when the store holds what was asked.
// Blocking; run where secret-store calls may block.
bool persistSharedAIKeyChange(const QString &key, UserDefaults sharedDefaults, const KeyChangeOperations &operations);

} // namespace SharedAIKeyAdoption
