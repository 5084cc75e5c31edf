#pragma once

#include "domain/RawValue.h"

#include <QList>
#include <QString>

#include <optional>

// The settings of the people roster. Each case's raw text is its name; the
// texts are what the account settings store.

enum class PeoplePresentation { timeline, table };

enum class PeopleSort { name, position, entered, contract, mail, lastContact, custom };

enum class PeopleColumn { position, institute, entered, left, contract, extensionStatus, salary, notes, addresses, mail };

// Which people directory the people space shows.
enum class PeopleOwnership { privateDirectory, labDirectory };

QString toRaw(PeoplePresentation presentation);
template<>
std::optional<PeoplePresentation> fromRaw<PeoplePresentation>(const QString &raw);
QString toRaw(PeopleSort sort);
template<>
std::optional<PeopleSort> fromRaw<PeopleSort>(const QString &raw);
QString toRaw(PeopleColumn column);
template<>
std::optional<PeopleColumn> fromRaw<PeopleColumn>(const QString &raw);
QString toRaw(PeopleOwnership ownership);
template<>
std::optional<PeopleOwnership> fromRaw<PeopleOwnership>(const QString &raw);

// Which people the roster lists: the group tabs, everyone else, or one
// custom group (by identifier).
struct PeopleScope
{
    enum class Kind { group, other, custom };

    Kind kind = Kind::group;
    QString customID; // only for `custom`

    static PeopleScope group() { return {}; }
    static PeopleScope other() { return {Kind::other, {}}; }
    static PeopleScope custom(const QString &id) { return {Kind::custom, id}; }

    bool operator==(const PeopleScope &) const = default;
};
