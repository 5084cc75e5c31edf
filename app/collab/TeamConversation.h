#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// A direct message, group conversation or private channel of the member, as
// the lab server lists it.
struct TeamConversation
{
    QString id;
    QString kind;
    QString name;
    QStringList participantIds;
    QString createdBy;

    // The object with the members "id", "kind", "name", "participantIds" and
    // "createdBy".
    QJsonObject toJson() const;
    // All five members are required. Throws DecodingError.
    static TeamConversation fromJson(const QJsonObject &object);

    // A JSON array of conversations in that form.
    static QByteArray encodeList(const QList<TeamConversation> &conversations);
    // Reads a JSON array; one bad element fails the whole list. Throws
    // DecodingError.
    static QList<TeamConversation> decodeList(const QByteArray &bytes);

    bool operator==(const TeamConversation &) const = default;
};
