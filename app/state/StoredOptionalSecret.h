#pragma once

#include "state/SecretWriteKind.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// An optional secret of the account held by a feature of the state (the
// calendar feed list, the collaboration member token). The credential state
// re-reads every registered one after a change of store and on the user's
// retry, and includes them in the in-memory snapshot of a direct vault setup.
class StoredOptionalSecret
{
public:
    // Runs on the main thread once the read finished, while the state assigns
    // loaded values (their change handlers write nothing back). Assigns what
    // was read and answers false when the store could not be read, in which
    // case the property keeps its value.
    using Apply = std::function<bool()>;
    // Runs on the state's secret worker: blocking secret-store calls only,
    // with everything it needs captured by value (never the state).
    using Read = std::function<Apply()>;

    virtual ~StoredOptionalSecret() = default;

    virtual SecretWriteKind secretWriteKind() const = 0;
    // Captures what the read needs, on the main thread.
    virtual Read prepareReload() = 0;
    // The account key and bytes of the value held in memory; none when it is
    // empty. Throws when the value cannot be encoded.
    virtual std::optional<std::pair<QString, QByteArray>> inMemorySecret() const = 0;
};
