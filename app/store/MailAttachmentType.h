#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The kind of a mail attachment, as the Files space groups files. Stored and
// compared as its raw text.
enum class MailAttachmentType {
    pdf,          // "pdf"
    document,     // "document"
    spreadsheet,  // "spreadsheet"
    presentation, // "presentation"
    image,        // "image"
    archive,      // "archive"
    audio,        // "audio"
    video,        // "video"
    calendar,     // "calendar"
    other,        // "other"
};

QString toRaw(MailAttachmentType type);
template<>
std::optional<MailAttachmentType> fromRaw<MailAttachmentType>(const QString &raw);

namespace MailAttachmentTypes {

// The kind from the MIME type (parameters after ";" ignored), else from the
// file name's extension; both compared in lower case. A type that says
// nothing about the content (application/octet-stream and the like) leaves
// the decision to the extension. `other` when neither tells.
MailAttachmentType detect(const QString &contentType, const QString &filename);

} // namespace MailAttachmentTypes

inline size_t qHash(MailAttachmentType type, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(type), seed);
}
