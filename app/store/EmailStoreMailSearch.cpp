// Filter- and conversation-driven mail readers: the search behind the mail
// list and the global search, the capped match count, conversations, unanswered
// outgoing mail, per-term counts and the newest tagged mail.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/MailConditions.h"
#include "store/RowCells.h"
#include "store/SqlLists.h"
#include "store/TaskRowValues.h"

#include <QSet>

#include <algorithm>

namespace {

// Mail from blocked senders is hidden, not deleted.
QByteArray notBlocked()
{
    return MailConditions::senderNotBlocked;
}

using TaskRowValues::seconds;

// Order of a merged result: newest first, a row without a date last.
bool receivedLater(const EmailStore::Row &a, const EmailStore::Row &b)
{
    const std::optional<double> left = a.value(QStringLiteral("date_received")).realValue();
    const std::optional<double> right = b.value(QStringLiteral("date_received")).realValue();
    if (!right)
        return bool(left);
    return left && *left > *right;
}

QStringList withoutRepeats(const QStringList &ids)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            kept.append(id);
        }
    }
    return kept;
}

} // namespace

QList<Email> EmailStore::emailsFromRows(const Rows &rows)
{
    QList<Email> emails;
    emails.reserve(rows.size());
    for (const Row &row : rows)
        emails.append(email(row));
    return withTags(std::move(emails));
}

EmailStore::IndexNarrowing EmailStore::selectiveIndexNarrowing()
{
    if (!acceleratedTextSearchAvailable())
        return [](const QString &) { return Narrowing{}; };
    auto answers = std::make_shared<QHash<QString, Narrowing>>();
    return [this, answers](const QString &matchQuery) {
        const auto known = answers->constFind(matchQuery);
        if (known != answers->constEnd())
            return *known;
        // The limit bounds what a common term costs here.
        const Rows rows = query("SELECT rowid AS n FROM email_search WHERE email_search MATCH ? LIMIT ?",
                                {matchQuery, indexNarrowingLimit});
        Narrowing narrowing;
        if (rows.size() < indexNarrowingLimit) {
            QByteArray json = "[";
            for (const Row &row : rows) {
                if (json.size() > 1)
                    json += ',';
                json += QByteArray::number(RowCells::integer(row, "n"));
            }
            narrowing = {Narrowing::Kind::rowNumbers, QString::fromLatin1(json + ']')};
        }
        answers->insert(matchQuery, narrowing);
        return narrowing;
    };
}

QList<Email> EmailStore::search(const SearchFilters &filters, qint64 limit,
                                const std::optional<QDateTime> &receivedSince,
                                const std::optional<QStringList> &itemIds)
{
    std::lock_guard lock(m_mutex);
    if (itemIds && itemIds->isEmpty())
        return {};
    ensureMailTextSearchFunctions();
    const QDateTime now = m_clock->now();
    const IndexNarrowing narrow = selectiveIndexNarrowing();
    const auto runSearch = [&](const std::optional<QStringList> &ids) {
        SearchPredicate predicate = narrowedSearchPredicate(filters, receivedSince, ids, narrow, now);
        predicate.params.append(limit);
        return query("SELECT * FROM emails WHERE " + predicate.clause + " ORDER BY date_received DESC LIMIT ?",
                     predicate.params);
    };
    if (!itemIds || itemIds->size() <= identifierChunkSize)
        return emailsFromRows(runSearch(itemIds));

    // One statement per chunk of identifiers; the chunks' pages are merged
    // and cut to the limit as one statement would have done.
    const QStringList ids = withoutRepeats(*itemIds);
    Rows rows;
    for (const QStringList &chunk : SqlLists::chunked(ids, identifierChunkSize))
        rows.append(runSearch(chunk));
    std::stable_sort(rows.begin(), rows.end(), receivedLater);
    if (limit >= 0 && rows.size() > limit)
        rows.resize(qsizetype(limit));
    return emailsFromRows(rows);
}

EmailStore::MatchCount EmailStore::matchCount(const SearchFilters &filters,
                                              const std::optional<QDateTime> &receivedSince, qint64 cap)
{
    std::lock_guard lock(m_mutex);
    ensureMailTextSearchFunctions();
    const qint64 effectiveCap = std::max<qint64>(cap, 1);
    SearchPredicate predicate =
        narrowedSearchPredicate(filters, receivedSince, std::nullopt, selectiveIndexNarrowing(), m_clock->now());
    predicate.params.append(effectiveCap + 1);
    // The inner limit stops the scan one past the cap.
    const Rows rows =
        query("SELECT COUNT(*) AS total FROM (SELECT 1 FROM emails WHERE " + predicate.clause + " LIMIT ?)",
              predicate.params);
    if (rows.isEmpty())
        return {};
    const qint64 total = RowCells::integer(rows.first(), "total");
    return {std::min(total, effectiveCap), total > effectiveCap};
}

QList<Email> EmailStore::emailsInConversation(const QString &conversationId, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    if (conversationId.isEmpty())
        return {};
    return emailsFromRows(query("SELECT * FROM emails WHERE conversation_id = ? AND " + notBlocked()
                                    + " ORDER BY date_received DESC LIMIT ?",
                                {conversationId, limit}));
}

QHash<QString, qint64> EmailStore::conversationCounts(const QStringList &ids,
                                                      const std::optional<QDateTime> &receivedSince)
{
    std::lock_guard lock(m_mutex);
    QStringList kept = withoutRepeats(ids);
    kept.removeAll(QString());
    QHash<QString, qint64> counts;
    for (const QStringList &chunk : SqlLists::chunked(kept, identifierChunkSize)) {
        Parameters params(chunk.cbegin(), chunk.cend());
        QByteArray sql = "SELECT conversation_id, COUNT(*) AS n FROM emails WHERE conversation_id IN ("
                         + SqlLists::placeholders(chunk.size()) + ") AND " + notBlocked();
        if (receivedSince) {
            sql += " AND date_received >= ?";
            params.append(seconds(*receivedSince));
        }
        sql += " GROUP BY conversation_id";
        for (const Row &row : query(sql, params)) {
            if (const std::optional<QString> id = row.value(QStringLiteral("conversation_id")).textValue())
                counts.insert(*id, RowCells::integer(row, "n"));
        }
    }
    return counts;
}

QList<Email> EmailStore::unansweredOutgoing(const QDateTime &receivedSince, double quietForSeconds, qint64 limit)
{
    std::lock_guard lock(m_mutex);
    const double cutoff = seconds(m_clock->now()) - quietForSeconds;
    // Only the last message of a conversation can wait for an answer: any
    // later message, incoming or sent, rules it out.
    return emailsFromRows(query("SELECT o.* FROM emails o WHERE o.is_outgoing = 1 AND o.conversation_id != '' "
                                "AND o.date_received >= ? AND o.date_received <= ? "
                                "AND NOT EXISTS (SELECT 1 FROM emails later "
                                "WHERE later.conversation_id = o.conversation_id "
                                "AND later.date_received > o.date_received) "
                                "ORDER BY o.date_received ASC LIMIT ?",
                                {seconds(receivedSince), cutoff, limit}));
}

EmailStore::TermMatchCounts EmailStore::emailMatchCounts(const QStringList &anyTextTerms)
{
    std::lock_guard lock(m_mutex);
    const std::optional<SearchPredicate> anyText = anyTextMatch(anyTextTerms, false);
    if (!anyText)
        return {};
    ensureMailTextSearchFunctions();
    const Rows rows = query("SELECT COUNT(*) AS total, SUM(CASE WHEN is_read = 0 THEN 1 ELSE 0 END) AS unread "
                            "FROM emails WHERE "
                                + notBlocked() + " AND " + anyText->clause,
                            anyText->params);
    if (rows.isEmpty())
        return {};
    return {RowCells::integer(rows.first(), "total"), RowCells::integer(rows.first(), "unread")};
}

QList<Email> EmailStore::categorizedEmails(qint64 limit, const std::optional<QDateTime> &receivedSince)
{
    std::lock_guard lock(m_mutex);
    QByteArray sql = "SELECT * FROM emails WHERE EXISTS (SELECT 1 FROM email_tags et "
                     "WHERE et.email_id = emails.item_id AND et.source != 'removed') AND "
                     + notBlocked();
    Parameters params;
    if (receivedSince) {
        sql += " AND date_received >= ?";
        params.append(seconds(*receivedSince));
    }
    sql += " ORDER BY date_received DESC LIMIT ?";
    params.append(limit);
    return emailsFromRows(query(sql, params));
}
