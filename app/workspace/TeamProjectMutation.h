#pragma once

#include "domain/RawValue.h"
#include "workspace/TeamProjectField.h"

#include <QMap>
#include <QString>

#include <optional>

// One operation on a shared project (entity "directoryProject"). Each field
// carries its own clock: of two writes of one field the greater (hlc, opID)
// pair wins on every device, whatever order they arrive in.
struct TeamProjectMutation
{
    enum class Kind {
        create,
        set,
        archive,
        restore,
    };

    QString opID;
    QString projectID;
    QString authorMemberID;
    Kind kind = Kind::create;
    QString hlc; // hybrid-logical-clock stamp; stamps order as plain text
    QMap<TeamProjectField, QString> fields;

    // The fields the operation writes: an archive exactly {"removed": "1"}
    // and a restore exactly {"removed": "0"}, whatever `fields` holds; a
    // create or set its fields without "removed" (only archive and restore
    // change the removed flag).
    QMap<TeamProjectField, QString> effectiveFields() const;

    bool operator==(const TeamProjectMutation &) const = default;
};

QString toRaw(TeamProjectMutation::Kind kind);
template<>
std::optional<TeamProjectMutation::Kind> fromRaw<TeamProjectMutation::Kind>(const QString &raw);

inline size_t qHash(TeamProjectMutation::Kind kind, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(kind), seed);
}
