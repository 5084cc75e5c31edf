#include "workspace/TeamPersonGroup.h"

#include "addons/AddonText.h"

#include <QTextBoundaryFinder>
#include <QUuid>

namespace {

constexpr qsizetype kMaxReferenceBytes = 256;
constexpr qsizetype kMaxNameCharacters = 100;

const RawValue::Entry<TeamPersonGroupMutation::Kind> kTeamPersonGroupKinds[] = {
    {TeamPersonGroupMutation::Kind::create, u"groupCreate"},
    {TeamPersonGroupMutation::Kind::rename, u"groupRename"},
    {TeamPersonGroupMutation::Kind::delete_, u"groupDelete"},
    {TeamPersonGroupMutation::Kind::addMember, u"groupAddMember"},
    {TeamPersonGroupMutation::Kind::removeMember, u"groupRemoveMember"},
};

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// The canonical 36-character form, in either letter case.
bool isUuidText(const QString &text)
{
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}

} // namespace

QString toRaw(TeamPersonGroupMutation::Kind kind)
{
    return RawValue::text(kTeamPersonGroupKinds, kind);
}

template<>
std::optional<TeamPersonGroupMutation::Kind> fromRaw<TeamPersonGroupMutation::Kind>(const QString &raw)
{
    return RawValue::find(kTeamPersonGroupKinds, raw);
}

std::optional<TeamPersonGroupMemberReference> TeamPersonGroupMemberReference::make(const QString &kind,
                                                                                   const QString &id)
{
    Kind parsed;
    if (kind == QLatin1String("person"))
        parsed = Kind::person;
    else if (kind == QLatin1String("member"))
        parsed = Kind::member;
    else
        return std::nullopt;
    // Only "!" to "~" is accepted, so UTF-16 units and UTF-8 bytes agree.
    if (id.isEmpty() || id.size() > kMaxReferenceBytes)
        return std::nullopt;
    for (const QChar c : id) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return std::nullopt;
    }
    return TeamPersonGroupMemberReference{parsed, id};
}

QString TeamPersonGroupMemberReference::kindText() const
{
    return kind == Kind::person ? QStringLiteral("person") : QStringLiteral("member");
}

size_t qHash(const TeamPersonGroupMemberReference &reference, size_t seed)
{
    return qHashMulti(seed, static_cast<int>(reference.kind), reference.id);
}

std::optional<QString> TeamPersonGroupMutation::normalizedName(const QString &name)
{
    const QString trimmed = AddonText::trimmed(name);
    const qsizetype characters = graphemeCount(trimmed);
    if (characters < 1 || characters > kMaxNameCharacters || AddonText::containsControlOrFormat(trimmed))
        return std::nullopt;
    return trimmed;
}

bool TeamPersonGroupMutation::isValid() const
{
    if (opID.isEmpty() || !isUuidText(groupID) || authorMemberID.isEmpty() || hlc.isEmpty())
        return false;
    switch (kind) {
    case Kind::create:
    case Kind::rename:
        return name && normalizedName(*name) == name && !member;
    case Kind::delete_:
        return !name && !member;
    case Kind::addMember:
    case Kind::removeMember:
        return !name && member && TeamPersonGroupMemberReference::make(member->kindText(), member->id).has_value();
    }
    return false;
}

QJsonObject TeamPersonGroupMutation::wireFields() const
{
    QJsonObject fields;
    switch (kind) {
    case Kind::create:
    case Kind::rename:
        if (name)
            fields.insert(QStringLiteral("name"), *name);
        break;
    case Kind::delete_:
        break;
    case Kind::addMember:
    case Kind::removeMember:
        if (member) {
            fields.insert(QStringLiteral("memberKind"), member->kindText());
            fields.insert(QStringLiteral("memberId"), member->id);
        }
        break;
    }
    return fields;
}
