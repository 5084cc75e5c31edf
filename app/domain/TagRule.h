#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One mail tag definition, kept by the application in its settings as a JSON
// list of these objects.
struct TagRule
{
    QString name;        // the tag's name; the record's identity
    QString description; // what the tag means (also given to the language model)
    std::optional<QString> colorHex;
    // The mail folder into which newly tagged mail is filed; absent or empty:
    // no automatic filing.
    std::optional<QString> autoFileFolderId;

    const QString &id() const { return name; }

    // {"name", "description", "colorHex"?, "autoFileFolderId"?}; absent values
    // are left out.
    QJsonObject toJson() const;
    // Requires "name" and "description" as texts; "colorHex" and
    // "autoFileFolderId" may be missing or null but are otherwise texts.
    // Throws DecodingError.
    static TagRule fromJson(const QJsonObject &object);

    // The stored list form. Reading throws DecodingError when the text is no
    // JSON array or any element is not a valid rule.
    static QByteArray encodeList(const QList<TagRule> &rules);
    static QList<TagRule> decodeList(const QByteArray &json);

    bool operator==(const TagRule &other) const = default;
};
