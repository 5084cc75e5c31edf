#include "workspace/TeamProjectEditMerge.h"

#include "domain/Localized.h"
#include "workspace/CanonicalJson.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

using CanonicalJson::equal;
using CanonicalJson::equalText;

const QString kEmptyCollection = QStringLiteral("[]");

// One side of a collection: its elements by id, and the ids in array order.
struct Indexed
{
    QHash<QString, QJsonObject> elements;
    QStringList order;
};

// Ids compare as texts do, under canonical equivalence.
QString idKey(const QString &id)
{
    return id.normalized(QString::NormalizationForm_C);
}

// The elements of a collection text by id; none unless the text is an array
// of objects each with a text "id", no id twice.
std::optional<Indexed> indexed(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    Indexed index;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        if (!id.isString())
            return std::nullopt;
        const QString key = idKey(id.toString());
        if (index.elements.contains(key))
            return std::nullopt;
        index.elements.insert(key, object);
        index.order.append(key);
    }
    return index;
}

// "owner" and "ownerMemberID" move together: a missing or non-text value
// counts as the empty text.
struct OwnerPair
{
    QString owner;
    QString ownerMemberID;

    explicit OwnerPair(const QJsonObject &element)
        : owner(element.value(QStringLiteral("owner")).toString())
        , ownerMemberID(element.value(QStringLiteral("ownerMemberID")).toString())
    {
    }

    bool operator==(const OwnerPair &other) const
    {
        return equalText(owner, other.owner) && equalText(ownerMemberID, other.ownerMemberID);
    }
};

// Merges one element both sides kept, key by key; none when both changed a
// key differently or reassigned the element to different owners.
std::optional<QJsonObject> mergeElement(const QJsonObject &base, const QJsonObject &edited,
                                        const QJsonObject &current)
{
    const OwnerPair baseOwner(base);
    const OwnerPair editedOwner(edited);
    const OwnerPair currentOwner(current);
    if (!(editedOwner == baseOwner) && !(currentOwner == baseOwner) && !(editedOwner == currentOwner))
        return std::nullopt;

    QStringList keys = base.keys() + edited.keys() + current.keys();
    keys.removeDuplicates();
    QJsonObject merged;
    for (const QString &key : keys) {
        const QJsonValue b = base.value(key);
        const QJsonValue e = edited.value(key);
        const QJsonValue c = current.value(key);
        QJsonValue taken;
        if (equal(e, b))
            taken = c;
        else if (equal(c, b) || equal(e, c))
            taken = e;
        else
            return std::nullopt;
        if (!taken.isUndefined())
            merged.insert(key, taken);
    }
    return merged;
}

QString defaultValue(TeamProjectField field)
{
    return TeamProjectEditMerge::collections().contains(field) ? kEmptyCollection : QString();
}

QString valueOrDefault(const TeamProjectEditMerge::FieldMap &map, TeamProjectField field)
{
    const auto found = map.constFind(field);
    return found == map.cend() ? defaultValue(field) : *found;
}

bool isOwnerField(TeamProjectField field)
{
    return field == TeamProjectField::owner || field == TeamProjectField::ownerMemberID;
}

} // namespace

TeamProjectEditMerge::Conflict::Conflict(QString field)
    : m_field(std::move(field))
{
    m_what = localizedDescription().toUtf8();
}

QString TeamProjectEditMerge::Conflict::localizedDescription() const
{
    return localized(QStringLiteral("This project changed while you were editing. Reopen it to review the latest "
                                    "changes. Your changes have not been saved."));
}

TeamProjectEditMerge::FieldMap TeamProjectEditMerge::fields(const FieldMap &edited, const FieldMap &baseline,
                                                            const FieldMap &current)
{
    // Someone archived or restored the project meanwhile: the edit was made
    // against a project that no longer stands as it was.
    const auto baseRemoved = baseline.constFind(TeamProjectField::removed);
    const auto currentRemoved = current.constFind(TeamProjectField::removed);
    const bool inBase = baseRemoved != baseline.cend();
    const bool inCurrent = currentRemoved != current.cend();
    if (inBase != inCurrent || (inBase && !equalText(*baseRemoved, *currentRemoved)))
        throw Conflict(toRaw(TeamProjectField::removed));

    FieldMap result = edited;
    for (auto it = edited.cbegin(); it != edited.cend(); ++it) {
        const TeamProjectField field = it.key();
        const QString &e = it.value();
        const QString b = valueOrDefault(baseline, field);
        const QString c = valueOrDefault(current, field);
        if (equalText(e, b) && !isOwnerField(field)) {
            result.remove(field);
        } else if (equalText(c, b) || equalText(c, e)) {
            result.insert(field, e);
        } else if (collections().contains(field)) {
            const std::optional<QString> merged = mergeCollection(b, e, c);
            if (!merged)
                throw Conflict(toRaw(field));
            result.insert(field, *merged);
        } else {
            throw Conflict(toRaw(field));
        }
    }
    return result;
}

std::optional<QString> TeamProjectEditMerge::mergeCollection(const QString &baseline, const QString &edited,
                                                             const QString &current)
{
    const std::optional<Indexed> base = indexed(baseline);
    const std::optional<Indexed> mine = indexed(edited);
    const std::optional<Indexed> theirs = indexed(current);
    if (!base || !mine || !theirs)
        return std::nullopt;

    // The current order first; the member's additions after it. An id only
    // the baseline holds was dropped by both sides.
    QStringList order = theirs->order;
    for (const QString &id : mine->order) {
        if (!theirs->elements.contains(id))
            order.append(id);
    }

    QJsonArray merged;
    for (const QString &id : order) {
        const auto b = base->elements.constFind(id);
        const auto e = mine->elements.constFind(id);
        const auto c = theirs->elements.constFind(id);
        const bool hasB = b != base->elements.cend();
        const bool hasE = e != mine->elements.cend();
        const bool hasC = c != theirs->elements.cend();
        if (!hasB) {
            if (hasE && hasC) {
                // Both added this id: only the same contents agree.
                if (!equal(*e, *c))
                    return std::nullopt;
                merged.append(*e);
            } else {
                merged.append(hasE ? *e : *c);
            }
        } else if (!hasE) {
            // The member removed it: fine unless someone else changed it.
            if (hasC && !equal(*c, *b))
                return std::nullopt;
        } else if (!hasC) {
            // Someone else removed it: fine unless the member changed it.
            if (!equal(*e, *b))
                return std::nullopt;
        } else {
            const std::optional<QJsonObject> element = mergeElement(*b, *e, *c);
            if (!element)
                return std::nullopt;
            merged.append(*element);
        }
    }
    try {
        return QString::fromUtf8(CanonicalJson::write(merged));
    } catch (const CanonicalJson::EncodingError &) {
        return std::nullopt;
    }
}

const QSet<TeamProjectField> &TeamProjectEditMerge::collections()
{
    static const QSet<TeamProjectField> fields = {
        TeamProjectField::reports,      TeamProjectField::extensions, TeamProjectField::customFields,
        TeamProjectField::workPackages, TeamProjectField::milestones, TeamProjectField::publications,
        TeamProjectField::documents,
    };
    return fields;
}
