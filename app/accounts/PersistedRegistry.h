#pragma once

#include "accounts/MailAccountProfile.h"

#include <QByteArray>
#include <QList>
#include <QUuid>

#include <optional>

// The saved account list, stored as JSON bytes under "mailAccountRegistry.v1":
// {"version": 1, "profiles": [...], "activeProfileID": "<UUID>"} with the
// active id left out when there is none.
struct PersistedRegistry
{
    static constexpr qint64 currentVersion = 1;

    qint64 version = currentVersion;
    QList<MailAccountProfile> profiles;
    std::optional<QUuid> activeProfileID;

    QByteArray toJsonBytes() const;
    // Reads any version; throws DecodingError when the bytes are not a
    // record of this shape.
    static PersistedRegistry fromJsonBytes(const QByteArray &bytes);

    bool operator==(const PersistedRegistry &other) const = default;
};

// The registry's rules over a whole saved list, checked before it is accepted
// or written. Throws the first broken rule as MailAccountRegistryError:
// unsupportedRegistryVersion, or invalidRegistry with the rule's sentence.
void validateProductionState(const PersistedRegistry &record);

class DecodingError;

// A decoding failure as the sentences of the registry quote it: the key path
// and what was wrong with it.
QString describeDecodingFailure(const DecodingError &error);
