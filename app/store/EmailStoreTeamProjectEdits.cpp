// A member's edit of a shared project, merged against what teammates wrote
// while the editor was open, before it is applied and queued.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "workspace/CanonicalJson.h"
#include "workspace/TeamProjectCoding.h"
#include "workspace/TeamProjectEditMerge.h"
#include "workspace/TeamProjectFieldRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

using FieldMap = QMap<TeamProjectField, QString>;

// The value a merged edit leaves the project with: the merged one, else the
// stored one, else `fallback`. Compared in its canonical form, so that
// surrounding spaces of an edit do not change the order of two months.
QString resultingValue(TeamProjectField field, const FieldMap &merged, const FieldMap &current,
                       const QString &fallback)
{
    const QString value = merged.contains(field) ? merged.value(field) : current.value(field, fallback);
    return teamNormalizedProjectFieldValue(value, field).value_or(value);
}

} // namespace

std::pair<TeamProjectMutation, QByteArray>
EmailStore::teamMergeAuthoredProjectEdit(const TeamProjectMutation &mutation, const QByteArray &opPayload,
                                         const FieldMap &baseline)
{
    FieldMap current;
    for (const TeamProjectField field : TeamProjectFields::all()) {
        if (const std::optional<QString> value = teamProjectFieldValue(field, mutation.projectID))
            current.insert(field, *value);
    }
    if (!current.contains(TeamProjectField::title))
        throw TeamProjectEditMerge::Conflict(toRaw(TeamProjectField::title));

    const FieldMap merged = TeamProjectEditMerge::fields(mutation.fields, baseline, current);
    for (auto it = merged.begin(); it != merged.end(); ++it) {
        if (!teamNormalizedProjectFieldValue(it.value(), it.key()))
            throw TeamProjectEditMerge::Conflict(toRaw(it.key()));
    }

    const QString startMonth = resultingValue(TeamProjectField::startMonth, merged, current, QString());
    const QString endMonth = resultingValue(TeamProjectField::endMonth, merged, current, QString());
    if (!startMonth.isEmpty() && !endMonth.isEmpty() && endMonth < startMonth)
        throw TeamProjectEditMerge::Conflict(toRaw(TeamProjectField::endMonth));

    // Every extension must end in a month after the project's end month.
    const QString extensionsText = merged.contains(TeamProjectField::extensions)
        ? merged.value(TeamProjectField::extensions)
        : current.value(TeamProjectField::extensions, QStringLiteral("[]"));
    QList<TeamProjectExtension> extensions;
    try {
        extensions = TeamProjectCoding::decode<TeamProjectExtension>(extensionsText);
    } catch (const DecodingError &) {
        // A stored list that no longer reads cannot be checked against the
        // new end month; the edit is refused rather than queued unchecked.
        throw TeamProjectEditMerge::Conflict(toRaw(TeamProjectField::extensions));
    }
    if (!extensions.isEmpty()) {
        if (endMonth.isEmpty())
            throw TeamProjectEditMerge::Conflict(toRaw(TeamProjectField::extensions));
        for (const TeamProjectExtension &extension : extensions) {
            if (!(endMonth < extension.endDate.left(7)))
                throw TeamProjectEditMerge::Conflict(toRaw(TeamProjectField::extensions));
        }
    }

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(opPayload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw TeamProjectEditMerge::Conflict(QStringLiteral("payload"));
    QJsonObject envelope = document.object();
    QJsonObject fields;
    for (auto it = merged.begin(); it != merged.end(); ++it)
        fields.insert(toRaw(it.key()), it.value());
    envelope.insert(QStringLiteral("fields"), fields);
    QByteArray payload;
    try {
        payload = CanonicalJson::write(envelope);
    } catch (const CanonicalJson::EncodingError &) {
        throw TeamProjectEditMerge::Conflict(QStringLiteral("payload"));
    }
    teamCheckOutboxPayloadSize(payload);

    TeamProjectMutation result = mutation;
    result.fields = merged;
    return {result, payload};
}
