#pragma once

#include "domain/TeamChatRef.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One file the lab server holds for the chat. A message carries it as a
// reference of kind "attachment": `key` the id, `label` the file name and
// `detail` the JSON of Detail.
struct TeamChatAttachment
{
    QString id;
    QString fileName;
    QString contentType;
    qint64 byteCount = 0;
    QString sha256; // 64 lower-case hexadecimal digits
    std::optional<qint64> createdAt;
    std::optional<qint64> expiresAt; // Unix milliseconds; never read back from a message

    // The absolute upload ceiling (64 MiB).
    static constexpr qint64 kMaxByteCount = 67108864;

    // What travels in a reference's `detail`.
    struct Detail
    {
        qint64 byteCount = 0;
        QString contentType;
        QString sha256;

        // The object {"byteCount", "contentType", "sha256"}, all three
        // required; other members are ignored. Absent when the text is not
        // such an object.
        static std::optional<Detail> decode(const QString &text);

        bool operator==(const Detail &) const = default;
    };

    // 1 to 128 UTF-8 bytes, each an ASCII letter, digit, "_" or "-".
    static bool validIdentifier(const QString &text);
    // Non-empty, at most 200 UTF-8 bytes, no leading ".", no surrounding
    // blanks, none of "/", "\" and ":", no control, format or bidirectional
    // embedding characters.
    static bool validFileName(const QString &name);
    // The content type expected for a file name's extension (compared in
    // lower case); absent for an unknown extension or none.
    static std::optional<QString> contentTypeFor(const QString &fileName);

    // Valid identifier and file name, a size from 1 byte to the ceiling, the
    // content type of the extension (a "text/" type may carry the suffix
    // "; charset=utf-8") and a well-formed digest.
    bool isValid() const;

    // The valid attachments among references, in their order: references of
    // kind "attachment" whose detail decodes; no creation or expiry time.
    static QList<TeamChatAttachment> fromRefs(const QList<TeamChatRef> &refs);

    // The JSON form: "id", "fileName", "contentType", "byteCount", "sha256"
    // always, "createdAt" and "expiresAt" only when present.
    QJsonObject toJson() const;
    // The first five members are required; the two times may be missing or
    // null. Throws DecodingError.
    static TeamChatAttachment fromJson(const QJsonObject &object);

    bool operator==(const TeamChatAttachment &) const = default;
};
