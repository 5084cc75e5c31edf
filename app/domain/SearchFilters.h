#pragma once

#include "domain/RawValue.h"
#include "domain/SidebarSelection.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Clock;

// The filter state of the mail list, and the parsed form of a mail search
// query. A default filter shows all mail; its date bounds are off but preset
// to the last calendar month.
struct SearchFilters
{
    // The nested enumerations keep their display labels as raw texts.
    enum class ReadFilter { any, unread, read };
    enum class AttachmentFilter { any, with, without };
    enum class Direction { all, incoming, outgoing };

    SidebarSelection sidebar = SidebarSelection::all();
    QString text;      // free text: subject, body and sender
    QString sender;    // sender name and address
    QString recipient; // recipients
    QString subject;
    QString bodyText;
    ReadFilter readState = ReadFilter::any;
    AttachmentFilter attachments = AttachmentFilter::any;
    Direction direction = Direction::all;
    bool dateFromEnabled = false;
    QDateTime dateFrom; // from the start of that day
    bool dateToEnabled = false;
    QDateTime dateTo; // up to the end of that day
    // At least one must occur in subject or body (and in the sender when
    // anyTextIncludesSender is set).
    QStringList anyTextTerms;
    bool anyTextIncludesSender = false;
    QString contextLabel; // what opened the filter, e.g. a grant number; empty otherwise
    std::optional<QString> folderKey; // the folder the list shows; absent: every folder
    QString folderName;               // a folder named in a query; empty: none
    // Tri-state conditions: absent means no condition.
    std::optional<bool> actionRequired;
    std::optional<bool> isSpam;
    std::optional<bool> hasTodo;
    std::optional<bool> isFlagged;

    // The default filter as of the system clock's now.
    SearchFilters();
    // The default filter as of `now`: dateFrom one calendar month before it
    // (now itself when that date cannot be formed), dateTo now.
    explicit SearchFilters(const QDateTime &now);
    explicit SearchFilters(const Clock &clock);

    // Whether any condition beyond the free text, sidebar, context label,
    // folder key and sender option is in force.
    bool hasActiveFilters() const;

    // A copy that keeps `sidebar` and `folderKey` and resets everything else to
    // the defaults as of `now`.
    SearchFilters clearingFilters(const QDateTime &now) const;
    SearchFilters clearingFilters(const Clock &clock) const;
    SearchFilters clearingFilters() const;

    bool operator==(const SearchFilters &other) const = default;
};

QString toRaw(SearchFilters::ReadFilter filter);
QString toRaw(SearchFilters::AttachmentFilter filter);
QString toRaw(SearchFilters::Direction direction);
template<>
std::optional<SearchFilters::ReadFilter> fromRaw<SearchFilters::ReadFilter>(const QString &raw);
template<>
std::optional<SearchFilters::AttachmentFilter> fromRaw<SearchFilters::AttachmentFilter>(const QString &raw);
template<>
std::optional<SearchFilters::Direction> fromRaw<SearchFilters::Direction>(const QString &raw);

// Every case in declared order, for pickers.
QList<SearchFilters::ReadFilter> allReadFilters();
QList<SearchFilters::AttachmentFilter> allAttachmentFilters();
QList<SearchFilters::Direction> allDirections();

// Display labels, through the string table.
QString label(SearchFilters::ReadFilter filter);
QString label(SearchFilters::AttachmentFilter filter);
QString label(SearchFilters::Direction direction);

inline size_t qHash(SearchFilters::ReadFilter filter, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(filter), seed);
}

inline size_t qHash(SearchFilters::AttachmentFilter filter, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(filter), seed);
}

inline size_t qHash(SearchFilters::Direction direction, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(direction), seed);
}
