#include "accounts/GraphRegistrationTransitionJournal.h"

#include "accounts/GraphClientIDs.h"
#include "domain/JsonDecoding.h"
#include "domain/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

const QString kGraphRegistrationTransitionJournalProfileID = QStringLiteral("profileID");
const QString kPreviousClientID = QStringLiteral("previousClientID");
const QString kStagedClientID = QStringLiteral("stagedClientID");

} // namespace

QJsonObject GraphRegistrationTransitionJournal::toJson() const
{
    return QJsonObject{
        {kGraphRegistrationTransitionJournalProfileID, UuidText::write(profileID)},
        {kPreviousClientID, previousClientID},
        {kStagedClientID, stagedClientID},
    };
}

GraphRegistrationTransitionJournal GraphRegistrationTransitionJournal::fromJson(const QJsonObject &object)
{
    GraphRegistrationTransitionJournal entry;
    const std::optional<QUuid> id = UuidText::read(Json::requireString(object, kGraphRegistrationTransitionJournalProfileID));
    if (!id)
        throw DecodingError(kGraphRegistrationTransitionJournalProfileID, QStringLiteral("not a UUID"));
    entry.profileID = *id;
    entry.previousClientID = Json::requireString(object, kPreviousClientID);
    entry.stagedClientID = Json::requireString(object, kStagedClientID);
    return entry;
}

namespace GraphRegistrationTransitionJournals {

QByteArray encode(const QList<GraphRegistrationTransitionJournal> &entries)
{
    QJsonArray array;
    for (const GraphRegistrationTransitionJournal &entry : entries)
        array.append(entry.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<GraphRegistrationTransitionJournal> decode(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QString(), error.errorString());
    if (!document.isArray())
        throw DecodingError(QString(), QStringLiteral("not an array"));
    QList<GraphRegistrationTransitionJournal> entries;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            throw DecodingError(QString(), QStringLiteral("an entry is not an object"));
        entries.append(GraphRegistrationTransitionJournal::fromJson(value.toObject()));
    }
    return entries;
}

bool isConsistent(const QList<GraphRegistrationTransitionJournal> &entries)
{
    QSet<QUuid> seen;
    for (const GraphRegistrationTransitionJournal &entry : entries) {
        if (seen.contains(entry.profileID))
            return false;
        seen.insert(entry.profileID);
        if (!GraphClientIDs::isCanonical(entry.previousClientID) || !GraphClientIDs::isCanonical(entry.stagedClientID))
            return false;
        if (entry.previousClientID == entry.stagedClientID)
            return false;
    }
    return true;
}

} // namespace GraphRegistrationTransitionJournals
