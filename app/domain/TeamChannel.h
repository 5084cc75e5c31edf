#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// A team chat channel, identified by `id` and compared and hashed by all of
// its fields. The three static rules depend only on their arguments and use
// the Unicode default case mapping whatever the user's locale.
struct TeamChannel
{
    QString id;
    QString name; // in the form normalizedName gives
    QString description; // one line, possibly empty
    bool researchTools = false; // the composer offers the research inserts
    bool archived = false; // takes no new messages

    // Longest accepted name, in user-perceived characters and in UTF-8 bytes.
    static constexpr qsizetype kNameMaxCharacters = 48;
    static constexpr qsizetype kNameMaxUtf8Bytes = 192;
    static constexpr qsizetype kDescriptionMaxCharacters = 280;
    static constexpr qsizetype kDescriptionMaxUtf8Bytes = 1120;

    // The channel name for what the user typed: one optional leading "#"
    // dropped, letters and numbers lower-cased, runs of blanks, "-" and "_"
    // between them joined into one "-". Absent for a line break anywhere, any
    // other character, nothing left, or a name too long (never shortened).
    static std::optional<QString> normalizedName(const QString &raw);

    // The trimmed description, possibly empty. Absent for a line break
    // anywhere, a control or format character, or a text too long.
    static std::optional<QString> normalizedDescription(const QString &raw);

    // The 1-based number of `channel` among the channels of `among` whose
    // names collide with its name, counted in code-point order of their
    // identifiers so that it survives renames and reordering. Absent when no
    // other channel collides or `channel` is not among them.
    static std::optional<int> disambiguationOrdinal(const TeamChannel &channel, const QList<TeamChannel> &among);

    bool operator==(const TeamChannel &) const = default;
};

size_t qHash(const TeamChannel &channel, size_t seed = 0);
