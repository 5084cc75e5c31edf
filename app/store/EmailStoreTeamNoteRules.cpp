// The rules every shared notepad operation is judged by, whether it was
// made here, pulled or replayed: canonical field values, the operation
// fingerprint, the acceptance of revisions recorded before fingerprints
// existed, and which composer draft a queued operation settles.
#include "store/EmailStore.h"

#include "store/RowCells.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr qsizetype kParentMaxBytes = 256;
constexpr qsizetype kTextMaxBytes = 4000;
constexpr qsizetype kBodyMaxBytes = 48000;
// The last second of the year 9999, in seconds since 1970.
constexpr double kLatestTime = 253402300799.0;

qsizetype utf8Length(const QString &text)
{
    return text.toUtf8().size();
}

bool hasControlOrFormatCharacter(const QString &text)
{
    for (const char32_t codePoint : text.toUcs4()) {
        const QChar::Category category = QChar::category(codePoint);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

// Shortest round-trip text with a fractional part (60.0, 60.25); values
// below 0.0001 other than 0 in exponent form (1e-05).
QString canonicalTime(double value)
{
    char buffer[64];
    const double magnitude = std::fabs(value);
    const bool scientific = magnitude != 0 && magnitude < 0.0001;
    const std::to_chars_result result = std::to_chars(
        buffer, buffer + sizeof buffer, value, scientific ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (!scientific && text.find('.') == std::string::npos)
        text += ".0";
    return QString::fromStdString(text);
}

std::optional<QString> normalizedTime(const QString &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < 0 || number > kLatestTime)
        return std::nullopt;
    return canonicalTime(number);
}

std::optional<QString> normalizedFlag(const QString &value)
{
    const QString lower = value.toLower();
    if (value == QLatin1String("1") || lower == QLatin1String("true"))
        return QStringLiteral("1");
    if (value == QLatin1String("0") || lower == QLatin1String("false"))
        return QStringLiteral("0");
    return std::nullopt;
}

void appendPart(QString &fingerprint, const QString &part)
{
    fingerprint += QString::number(utf8Length(part));
    fingerprint += QLatin1Char(':');
    fingerprint += part;
}

std::optional<QString> normalizedField(const QMap<TeamNoteField, QString> &fields, TeamNoteField field)
{
    const auto found = fields.constFind(field);
    if (found == fields.cend())
        return std::nullopt;
    return EmailStore::teamNormalizedNoteFieldValue(*found, field);
}

// The normalised body, none when not carried, not acceptable or empty.
std::optional<QString> normalizedBody(const QMap<TeamNoteField, QString> &fields)
{
    std::optional<QString> body = normalizedField(fields, TeamNoteField::body);
    if (body && body->isEmpty())
        return std::nullopt;
    return body;
}

// Carried time fields must be acceptable.
bool carriedTimesNormalize(const QMap<TeamNoteField, QString> &fields, std::initializer_list<TeamNoteField> times)
{
    for (const TeamNoteField field : times) {
        if (fields.contains(field) && !normalizedField(fields, field))
            return false;
    }
    return true;
}

bool isSubset(const QSet<TeamNoteField> &set, const QSet<TeamNoteField> &of)
{
    for (const TeamNoteField field : set) {
        if (!of.contains(field))
            return false;
    }
    return true;
}

bool flagCell(const EmailStore::Row &row, const char *column)
{
    return RowCells::cell(row, column).intValue() == 1;
}

bool acceptsFlagOperation(const QMap<TeamNoteField, QString> &fields, TeamNoteField flag, const QString &expected,
                          bool revisionFlag)
{
    const QSet<TeamNoteField> keys(fields.keyBegin(), fields.keyEnd());
    if (!isSubset(keys, {flag, TeamNoteField::updatedAt}))
        return false;
    if (normalizedField(fields, flag) != expected)
        return false;
    if (revisionFlag != (expected == QLatin1String("1")))
        return false;
    return carriedTimesNormalize(fields, {TeamNoteField::updatedAt});
}

} // namespace

std::optional<QString> EmailStore::teamNormalizedNoteFieldValue(const QString &value, TeamNoteField field)
{
    const QString trimmed = value.trimmed();
    switch (field) {
    case TeamNoteField::parentID:
        if (utf8Length(trimmed) > kParentMaxBytes || hasControlOrFormatCharacter(trimmed))
            return std::nullopt;
        return trimmed;
    case TeamNoteField::text:
        if (trimmed.isEmpty() || utf8Length(trimmed) > kTextMaxBytes)
            return std::nullopt;
        return trimmed;
    case TeamNoteField::body:
        if (utf8Length(trimmed) > kBodyMaxBytes)
            return std::nullopt;
        return trimmed;
    case TeamNoteField::createdAt:
    case TeamNoteField::updatedAt:
        return normalizedTime(trimmed);
    case TeamNoteField::archived:
    case TeamNoteField::deleted:
        return normalizedFlag(trimmed);
    }
    return std::nullopt;
}

QString EmailStore::teamNoteOperationFingerprint(const TeamNoteMutation &mutation)
{
    const QMap<TeamNoteField, QString> effective = mutation.effectiveFields();
    QString fingerprint;
    appendPart(fingerprint, QStringLiteral("notepadItem"));
    appendPart(fingerprint, mutation.itemID);
    appendPart(fingerprint, mutation.authorMemberID);
    appendPart(fingerprint, toRaw(mutation.kind));
    appendPart(fingerprint, mutation.hlc);
    appendPart(fingerprint, QString::number(effective.size()));
    for (const TeamNoteField field : teamNoteFieldsInWireOrder()) {
        const auto found = effective.constFind(field);
        if (found == effective.cend())
            continue;
        appendPart(fingerprint, toRaw(field));
        appendPart(fingerprint, *found);
    }
    return fingerprint;
}

bool EmailStore::teamLegacyNoteRevisionAccepts(const TeamNoteMutation &mutation, const Row &revision)
{
    const QMap<TeamNoteField, QString> fields = mutation.effectiveFields();
    const QSet<TeamNoteField> keys(fields.keyBegin(), fields.keyEnd());
    const QString revisionText = RowCells::text(revision, "text");
    const std::optional<QString> revisionBody = RowCells::optionalText(revision, "body");
    const std::optional<QString> previousText = RowCells::optionalText(revision, "previous_text");
    const std::optional<QString> previousBody = RowCells::optionalText(revision, "previous_body");
    const bool archived = flagCell(revision, "archived");
    const bool deleted = flagCell(revision, "deleted");
    QSet<TeamNoteField> applied;
    for (const QString &piece : RowCells::text(revision, "applied_fields").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (const std::optional<TeamNoteField> field = fromRaw<TeamNoteField>(piece))
            applied.insert(*field);
    }

    switch (mutation.kind) {
    case TeamNoteMutation::Kind::create: {
        if (normalizedField(fields, TeamNoteField::text) != revisionText)
            return false;
        if (normalizedBody(fields) != revisionBody)
            return false;
        if (!carriedTimesNormalize(fields, {TeamNoteField::createdAt, TeamNoteField::updatedAt}))
            return false;
        const QString expectedArchived = archived ? QStringLiteral("1") : QStringLiteral("0");
        const QString expectedDeleted = deleted ? QStringLiteral("1") : QStringLiteral("0");
        if (normalizedField(fields, TeamNoteField::archived) != expectedArchived
            || normalizedField(fields, TeamNoteField::deleted) != expectedDeleted)
            return false;
        const std::optional<QString> parent = normalizedField(fields, TeamNoteField::parentID);
        const QString expectedRoot = parent && !parent->isEmpty() ? *parent : mutation.itemID;
        return RowCells::optionalText(revision, "root_id") == expectedRoot;
    }
    case TeamNoteMutation::Kind::set: {
        const QSet<TeamNoteField> content = {TeamNoteField::text, TeamNoteField::body};
        QSet<TeamNoteField> changed = applied & content;
        if (!previousText || *previousText != revisionText)
            changed.insert(TeamNoteField::text);
        if (previousBody != revisionBody)
            changed.insert(TeamNoteField::body);
        const QSet<TeamNoteField> carriedContent = keys & content;
        if (carriedContent.isEmpty() || !isSubset(changed, carriedContent))
            return false;
        if (carriedContent.contains(TeamNoteField::text)
            && normalizedField(fields, TeamNoteField::text) != revisionText)
            return false;
        if (carriedContent.contains(TeamNoteField::body) && normalizedBody(fields) != revisionBody)
            return false;
        QSet<TeamNoteField> expected = changed;
        if (applied.contains(TeamNoteField::updatedAt))
            expected.insert(TeamNoteField::updatedAt);
        if (!isSubset(keys, {TeamNoteField::text, TeamNoteField::body, TeamNoteField::updatedAt})
            || !isSubset(expected, keys))
            return false;
        return carriedTimesNormalize(fields, {TeamNoteField::updatedAt});
    }
    case TeamNoteMutation::Kind::archive:
        return acceptsFlagOperation(fields, TeamNoteField::archived, QStringLiteral("1"), archived);
    case TeamNoteMutation::Kind::restore:
        return acceptsFlagOperation(fields, TeamNoteField::archived, QStringLiteral("0"), archived);
    case TeamNoteMutation::Kind::delete_:
        return acceptsFlagOperation(fields, TeamNoteField::deleted, QStringLiteral("1"), deleted);
    }
    return false;
}

bool EmailStore::teamNotepadDraftClearRequestMatches(const TeamNotepadDraftClearRequest &request,
                                                     const TeamNoteMutation &mutation)
{
    using Target = TeamNotepadDraftClearRequest::Target;
    if (request.target.kind == Target::Kind::edit)
        return mutation.kind == TeamNoteMutation::Kind::set && mutation.itemID == request.target.id;
    if (mutation.kind != TeamNoteMutation::Kind::create)
        return false;
    const QString parent = mutation.effectiveFields().value(TeamNoteField::parentID);
    const std::optional<QString> normalized = teamNormalizedNoteFieldValue(parent, TeamNoteField::parentID);
    if (!normalized)
        return false;
    return request.target.kind == Target::Kind::newThread ? normalized->isEmpty() : *normalized == request.target.id;
}

QMap<QString, QString> EmailStore::teamActiveEditIDsRemovingItem(const QMap<QString, QString> &activeEditIDs,
                                                                 const QString &itemID)
{
    QMap<QString, QString> kept;
    for (auto it = activeEditIDs.cbegin(); it != activeEditIDs.cend(); ++it) {
        if (it.value() != itemID)
            kept.insert(it.key(), it.value());
    }
    return kept;
}
