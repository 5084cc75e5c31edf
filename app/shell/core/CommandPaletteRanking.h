#pragma once

#include "shell/core/PaletteEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// How the command palette filters and orders its catalogue for a query.
// Pure: the catalogue, the query and the recent entries go in, rows come out.
namespace CommandPaletteRanking {

// The query without spaces and tabs at either end (other white space stays).
QString trimmedQuery(const QString &query);
// The trimmed query in lower case: what entries are matched against.
QString needle(const QString &query);

// The entry's tier for a non-empty needle, first that holds: the title
// begins with it 400; a word of the title begins with it 300 (words are runs
// of letters and digits); the title contains it 200; the keywords or the
// subtitle contain it 100. None: the entry does not match.
std::optional<int> matchScore(const PaletteEntry &entry, const QString &needle);

// The rows for `query`. Blank query: the recent entries that exist, in
// recent order, then the rest in catalogue order. Otherwise the matching
// entries by tier plus a recency bonus (5 for the most recent … 1), highest
// first, ties in catalogue order, then the search hand-off row made by
// `makeHandoff` from the trimmed query as typed (none when it is empty).
QList<PaletteEntry> results(const QList<PaletteEntry> &catalogue, const QString &query, const QStringList &recents,
                            const std::function<PaletteEntry(const QString &trimmedQuery)> &makeHandoff);

} // namespace CommandPaletteRanking
