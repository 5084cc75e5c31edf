#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// A link to a document of a shared project; `kind` is a free label.
struct TeamProjectDocument
{
    QString id;
    QString title;
    QString urlString;
    QString kind;

    // The JSON object with the members "id", "title", "urlString" and
    // "kind", all required texts; unknown members are ignored. Throws
    // DecodingError.
    static TeamProjectDocument fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    bool operator==(const TeamProjectDocument &) const = default;
};

size_t qHash(const TeamProjectDocument &document, size_t seed = 0);
