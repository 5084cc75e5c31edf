#include "store/MailAttachmentType.h"

namespace {

constexpr RawValue::Entry<MailAttachmentType> kMailAttachmentTypeRawTexts[] = {
    {MailAttachmentType::pdf, u"pdf"},
    {MailAttachmentType::document, u"document"},
    {MailAttachmentType::spreadsheet, u"spreadsheet"},
    {MailAttachmentType::presentation, u"presentation"},
    {MailAttachmentType::image, u"image"},
    {MailAttachmentType::archive, u"archive"},
    {MailAttachmentType::audio, u"audio"},
    {MailAttachmentType::video, u"video"},
    {MailAttachmentType::calendar, u"calendar"},
    {MailAttachmentType::other, u"other"},
};

struct MimeRule
{
    const char *mime; // a full type, or a prefix ending in "/"
    MailAttachmentType type;
};

// Checked in order; the first rule that matches decides.
constexpr MimeRule kMimeRules[] = {
    {"application/pdf", MailAttachmentType::pdf},
    {"application/x-pdf", MailAttachmentType::pdf},
    {"text/calendar", MailAttachmentType::calendar},
    {"application/ics", MailAttachmentType::calendar},
    {"application/msword", MailAttachmentType::document},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", MailAttachmentType::document},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.template", MailAttachmentType::document},
    {"application/vnd.oasis.opendocument.text", MailAttachmentType::document},
    {"application/rtf", MailAttachmentType::document},
    {"text/rtf", MailAttachmentType::document},
    {"text/plain", MailAttachmentType::document},
    {"text/markdown", MailAttachmentType::document},
    {"application/vnd.apple.pages", MailAttachmentType::document},
    {"application/vnd.ms-excel", MailAttachmentType::spreadsheet},
    {"application/vnd.ms-excel.sheet.macroenabled.12", MailAttachmentType::spreadsheet},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", MailAttachmentType::spreadsheet},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.template", MailAttachmentType::spreadsheet},
    {"application/vnd.oasis.opendocument.spreadsheet", MailAttachmentType::spreadsheet},
    {"application/vnd.apple.numbers", MailAttachmentType::spreadsheet},
    {"text/csv", MailAttachmentType::spreadsheet},
    {"text/tab-separated-values", MailAttachmentType::spreadsheet},
    {"application/vnd.ms-powerpoint", MailAttachmentType::presentation},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation", MailAttachmentType::presentation},
    {"application/vnd.openxmlformats-officedocument.presentationml.slideshow", MailAttachmentType::presentation},
    {"application/vnd.oasis.opendocument.presentation", MailAttachmentType::presentation},
    {"application/vnd.apple.keynote", MailAttachmentType::presentation},
    {"application/zip", MailAttachmentType::archive},
    {"application/x-zip-compressed", MailAttachmentType::archive},
    {"application/x-7z-compressed", MailAttachmentType::archive},
    {"application/x-rar-compressed", MailAttachmentType::archive},
    {"application/vnd.rar", MailAttachmentType::archive},
    {"application/gzip", MailAttachmentType::archive},
    {"application/x-gzip", MailAttachmentType::archive},
    {"application/x-tar", MailAttachmentType::archive},
    {"application/x-bzip2", MailAttachmentType::archive},
    {"application/x-xz", MailAttachmentType::archive},
    {"image/", MailAttachmentType::image},
    {"audio/", MailAttachmentType::audio},
    {"video/", MailAttachmentType::video},
};

struct ExtensionRule
{
    const char *extension;
    MailAttachmentType type;
};

constexpr ExtensionRule kExtensionRules[] = {
    {"pdf", MailAttachmentType::pdf},
    {"doc", MailAttachmentType::document},   {"docx", MailAttachmentType::document},
    {"dot", MailAttachmentType::document},   {"dotx", MailAttachmentType::document},
    {"odt", MailAttachmentType::document},   {"rtf", MailAttachmentType::document},
    {"txt", MailAttachmentType::document},   {"md", MailAttachmentType::document},
    {"pages", MailAttachmentType::document}, {"tex", MailAttachmentType::document},
    {"xls", MailAttachmentType::spreadsheet}, {"xlsx", MailAttachmentType::spreadsheet},
    {"xlsm", MailAttachmentType::spreadsheet}, {"ods", MailAttachmentType::spreadsheet},
    {"csv", MailAttachmentType::spreadsheet}, {"tsv", MailAttachmentType::spreadsheet},
    {"numbers", MailAttachmentType::spreadsheet},
    {"ppt", MailAttachmentType::presentation}, {"pptx", MailAttachmentType::presentation},
    {"pps", MailAttachmentType::presentation}, {"ppsx", MailAttachmentType::presentation},
    {"odp", MailAttachmentType::presentation}, {"key", MailAttachmentType::presentation},
    {"png", MailAttachmentType::image},  {"jpg", MailAttachmentType::image},  {"jpeg", MailAttachmentType::image},
    {"gif", MailAttachmentType::image},  {"heic", MailAttachmentType::image}, {"heif", MailAttachmentType::image},
    {"tif", MailAttachmentType::image},  {"tiff", MailAttachmentType::image}, {"bmp", MailAttachmentType::image},
    {"webp", MailAttachmentType::image}, {"svg", MailAttachmentType::image},
    {"zip", MailAttachmentType::archive}, {"7z", MailAttachmentType::archive}, {"rar", MailAttachmentType::archive},
    {"gz", MailAttachmentType::archive},  {"tgz", MailAttachmentType::archive}, {"tar", MailAttachmentType::archive},
    {"bz2", MailAttachmentType::archive}, {"xz", MailAttachmentType::archive},
    {"mp3", MailAttachmentType::audio},  {"m4a", MailAttachmentType::audio},  {"wav", MailAttachmentType::audio},
    {"aac", MailAttachmentType::audio},  {"flac", MailAttachmentType::audio}, {"ogg", MailAttachmentType::audio},
    {"aif", MailAttachmentType::audio},  {"aiff", MailAttachmentType::audio},
    {"mp4", MailAttachmentType::video},  {"mov", MailAttachmentType::video},  {"m4v", MailAttachmentType::video},
    {"avi", MailAttachmentType::video},  {"mkv", MailAttachmentType::video},  {"webm", MailAttachmentType::video},
    {"ics", MailAttachmentType::calendar}, {"vcs", MailAttachmentType::calendar},
};

std::optional<MailAttachmentType> typeOfMime(const QString &contentType)
{
    const QString mime = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (mime.isEmpty())
        return std::nullopt;
    for (const MimeRule &rule : kMimeRules) {
        const QLatin1String pattern(rule.mime);
        const bool isPrefix = pattern.endsWith(QLatin1Char('/'));
        if (isPrefix ? mime.startsWith(pattern) : mime == pattern)
            return rule.type;
    }
    return std::nullopt;
}

std::optional<MailAttachmentType> typeOfExtension(const QString &filename)
{
    const QString name = filename.trimmed();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    const QString extension = name.mid(dot + 1).toLower();
    for (const ExtensionRule &rule : kExtensionRules) {
        if (extension == QLatin1String(rule.extension))
            return rule.type;
    }
    return std::nullopt;
}

} // namespace

QString toRaw(MailAttachmentType type)
{
    return RawValue::text(kMailAttachmentTypeRawTexts, type);
}

template<>
std::optional<MailAttachmentType> fromRaw<MailAttachmentType>(const QString &raw)
{
    return RawValue::find(kMailAttachmentTypeRawTexts, raw);
}

namespace MailAttachmentTypes {

MailAttachmentType detect(const QString &contentType, const QString &filename)
{
    if (const std::optional<MailAttachmentType> byMime = typeOfMime(contentType))
        return *byMime;
    return typeOfExtension(filename).value_or(MailAttachmentType::other);
}

} // namespace MailAttachmentTypes
