#include "workspace/TeamProjectPublication.h"

#include "domain/JsonDecoding.h"

TeamProjectPublication TeamProjectPublication::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw DecodingError(QString(), QStringLiteral("a publication is not an object"));
    const QJsonObject object = value.toObject();
    TeamProjectPublication publication;
    publication.id = Json::requireString(object, QStringLiteral("id"));
    publication.title = Json::requireString(object, QStringLiteral("title"));
    publication.journal = Json::optionalString(object, QStringLiteral("journal"));
    publication.year = Json::optionalInt(object, QStringLiteral("year"));
    publication.doi = Json::optionalString(object, QStringLiteral("doi"));
    publication.status = Json::requireEnum<PublicationStatus>(object, QStringLiteral("status"),
                                                              fromRaw<PublicationStatus>);
    publication.position = Json::requireDouble(object, QStringLiteral("position"));
    return publication;
}

QJsonObject TeamProjectPublication::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("status"), toRaw(status)},
        {QStringLiteral("position"), position},
    };
    if (journal)
        object.insert(QStringLiteral("journal"), *journal);
    if (year)
        object.insert(QStringLiteral("year"), *year);
    if (doi)
        object.insert(QStringLiteral("doi"), *doi);
    return object;
}

size_t qHash(const TeamProjectPublication &publication, size_t seed)
{
    return qHashMulti(seed, publication.id, publication.title, publication.journal.value_or(QString()),
                      publication.journal.has_value(), publication.year.value_or(0), publication.year.has_value(),
                      publication.doi.value_or(QString()), publication.doi.has_value(), publication.status,
                      publication.position);
}
