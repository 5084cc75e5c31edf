#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// A reference carried by a chat message and drawn as a chip. Kinds in use
// include "person", "todo", "grant", "email", "teamProject" and "attachment";
// an attachment keeps the file name in `label`, its identifier in `key` and a
// JSON text in `detail`. Compared and hashed by all four fields, so two
// references with equal `id` but different `detail` differ.
struct TeamChatRef
{
    QString kind;
    QString label;
    QString detail;
    QString key;

    // kind + ":" + key + ":" + label; identifies a chip in a list.
    QString id() const;

    // The symbol drawn on the chip; kinds compare case-sensitively.
    QString icon() const;

    // The JSON object with the four string members "kind", "label", "detail"
    // and "key".
    QJsonObject toJson() const;
    // Requires all four members as strings (a null fails too) and ignores any
    // other member. Throws DecodingError.
    static TeamChatRef fromJson(const QJsonObject &object);

    // The compact JSON bytes of one reference, members in the order above.
    QByteArray toJsonBytes() const;
    // A JSON array of references in that form, as messages store and send
    // them.
    static QByteArray encodeList(const QList<TeamChatRef> &refs);
    // Reads a JSON array of references; one bad element fails the whole list.
    // Throws DecodingError.
    static QList<TeamChatRef> decodeList(const QByteArray &bytes);

    bool operator==(const TeamChatRef &) const = default;
};

size_t qHash(const TeamChatRef &ref, size_t seed = 0);
