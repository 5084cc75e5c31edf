#pragma once

#include "domain/RawValue.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The format of a seminar talk; raw value = case name.
enum class SeminarKind { research, journalClub, other };

QString toRaw(SeminarKind kind);
template<>
std::optional<SeminarKind> fromRaw<SeminarKind>(const QString &raw);

// One slide file attached to a talk; the copy itself is kept by the seminar
// add-on under `storedFilename`.
struct SeminarAttachment
{
    QString id;
    QString filename;       // as the user chose it
    QString storedFilename; // a UUID, optionally with a short extension
    qint64 byteCount = 0;

    bool operator==(const SeminarAttachment &) const = default;

    // Throws AddonError::invalidAttachment.
    void validate() const;
    // A UUID in 8-4-4-4-12 form (any letter case), optionally followed by "."
    // and 1 to 16 ASCII letters or digits: safe to join to a folder path.
    static bool isSafeStoredFilename(const QString &name);

    QJsonObject toJson() const;
    static SeminarAttachment fromJson(const QJsonObject &object); // throws DecodingError
};

// One talk of the lab seminars add-on, stored as an add-on document whose id
// is the talk's id.
struct SeminarTalk
{
    QString id;
    QString title;
    QString presenter;
    QDateTime startsAt;
    int durationMinutes = 60;
    SeminarKind kind = SeminarKind::research;
    QString location;
    QString notes;
    QStringList slideLinks;
    QList<SeminarAttachment> attachments;

    bool operator==(const SeminarTalk &) const = default;

    // Title, presenter, location and each slide link trimmed; the rest as is.
    SeminarTalk normalized() const;
    // Throws the first AddonError: invalidIdentifier, titleRequired,
    // presenterRequired, invalidDuration, invalidDate, invalidSlideLink,
    // invalidAttachment, duplicateAttachment.
    void validate() const;
    static bool isValidSlideLink(const QString &link);

    // Every member required; "startsAt" in seconds since 2001-01-01 UTC.
    QJsonObject toJson() const;
    static SeminarTalk fromJson(const QJsonObject &object); // throws DecodingError
};
