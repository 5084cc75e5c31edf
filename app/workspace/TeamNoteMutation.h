#pragma once

#include "domain/RawValue.h"
#include "workspace/TeamNoteField.h"

#include <QMap>
#include <QString>

#include <optional>

// One operation on a shared notepad note. The same operation reaches every
// device, in any order and possibly more than once; its (hlc, opID) pair
// decides which value of a field wins.
struct TeamNoteMutation
{
    enum class Kind {
        create,
        set,
        archive,
        restore,
        delete_, // "delete" (the case name is a C++ keyword)
    };

    QString opID;
    QString itemID;
    QString authorMemberID;
    Kind kind = Kind::create;
    QString hlc; // hybrid-logical-clock stamp; stamps order as plain text
    QMap<TeamNoteField, QString> fields;

    // The fields the operation sets: a create's with "archived" and
    // "deleted" forced to "0", an archive's with "archived" "1", a restore's
    // with "archived" "0", a delete's with "deleted" "1", a set's as given.
    QMap<TeamNoteField, QString> effectiveFields() const;

    bool operator==(const TeamNoteMutation &) const = default;
};

QString toRaw(TeamNoteMutation::Kind kind);
template<>
std::optional<TeamNoteMutation::Kind> fromRaw<TeamNoteMutation::Kind>(const QString &raw);
