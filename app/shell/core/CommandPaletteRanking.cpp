#include "shell/core/CommandPaletteRanking.h"

#include "domain/TextTrim.h"

#include <QChar>

#include <algorithm>

namespace CommandPaletteRanking {

namespace {

// Maximal runs of letters and digits, read by code point so that letters
// outside the basic plane count as letters.
QStringList titleWords(const QString &lowerTitle)
{
    QStringList words;
    QString current;
    for (const char32_t codePoint : lowerTitle.toUcs4()) {
        if (QChar::isLetterOrNumber(codePoint)) {
            current.append(QString::fromUcs4(&codePoint, 1));
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        words.append(current);
    return words;
}

int recencyBonus(const QString &id, const QStringList &recents)
{
    const qsizetype position = recents.indexOf(id);
    if (position < 0)
        return 0;
    return 5 - static_cast<int>(std::min<qsizetype>(position, 5));
}

} // namespace

QString trimmedQuery(const QString &query)
{
    return TextTrim::spacesAndTabs(query);
}

QString needle(const QString &query)
{
    return trimmedQuery(query).toLower();
}

std::optional<int> matchScore(const PaletteEntry &entry, const QString &needle)
{
    const QString title = entry.title.toLower();
    if (title.startsWith(needle))
        return 400;
    const QStringList words = titleWords(title);
    if (std::any_of(words.cbegin(), words.cend(), [&needle](const QString &word) { return word.startsWith(needle); }))
        return 300;
    if (title.contains(needle))
        return 200;
    if (entry.keywords.contains(needle) || entry.subtitle.toLower().contains(needle))
        return 100;
    return std::nullopt;
}

QList<PaletteEntry> results(const QList<PaletteEntry> &catalogue, const QString &query, const QStringList &recents,
                            const std::function<PaletteEntry(const QString &trimmedQuery)> &makeHandoff)
{
    const QString lowered = needle(query);
    if (lowered.isEmpty()) {
        QList<PaletteEntry> rows;
        for (const QString &id : recents) {
            const auto found = std::find_if(catalogue.cbegin(), catalogue.cend(),
                                            [&id](const PaletteEntry &entry) { return entry.id == id; });
            // A recent id listed twice (hand-edited settings) still gives one row.
            const bool listed = std::any_of(rows.cbegin(), rows.cend(),
                                            [&id](const PaletteEntry &row) { return row.id == id; });
            if (found != catalogue.cend() && !listed)
                rows.append(*found);
        }
        for (const PaletteEntry &entry : catalogue) {
            if (!recents.contains(entry.id))
                rows.append(entry);
        }
        return rows;
    }

    struct Scored
    {
        int score;
        PaletteEntry entry;
    };
    QList<Scored> scored;
    for (const PaletteEntry &entry : catalogue) {
        if (const std::optional<int> tier = matchScore(entry, lowered))
            scored.append(Scored{*tier + recencyBonus(entry.id, recents), entry});
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Scored &a, const Scored &b) { return a.score > b.score; });

    QList<PaletteEntry> rows;
    rows.reserve(scored.size() + 1);
    for (const Scored &item : scored)
        rows.append(item.entry);
    if (makeHandoff)
        rows.append(makeHandoff(trimmedQuery(query)));
    return rows;
}

} // namespace CommandPaletteRanking
