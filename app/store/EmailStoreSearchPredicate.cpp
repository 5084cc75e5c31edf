// Turning a SearchFilters value into one WHERE condition over emails.
//
// Every text condition is decided by a containment test that treats the
// user's text literally (no wildcards). A term of ASCII characters only uses
// SQLite's LIKE with escaped wildcards, whose case folding is ASCII-only but
// complete for such a term; any other term uses mail_text_contains, which
// folds case for every alphabet. In front of the LIKE of a term that has a
// trigram phrase, the FTS5 index email_search may narrow the candidate rows
// (the caller decides how, see EmailStore::Narrowing); the index folds case
// the same way for ASCII and never decides a result.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "domain/LocalCalendar.h"
#include "store/MailConditions.h"
#include "store/TaskRowValues.h"

#include <QSet>

namespace {

const QString inboxKey = QStringLiteral("inbox");
// An action score from this value up counts as "action required" when no
// explicit label exists; a spam score from its value up as spam.
constexpr double actionScoreThreshold = 0.7;
constexpr double spamScoreThreshold = 0.8;

const QByteArray subjectBodyColumns = "{subject body}";
const QByteArray subjectBodySenderColumns = "{subject body from_name from_email}";

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Spaces and tabs only: a line break in the free text is part of the text.
QString trimmedOfSpacesAndTabs(const QString &text)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// "%" + the text with "\", "%" and "_" escaped by "\" + "%", for
// `LIKE ? ESCAPE '\'`.
QString likePattern(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'%', QStringLiteral("\\%"));
    escaped.replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

using TaskRowValues::seconds;

// The kept any-text terms: trimmed, blanks dropped, and of terms equal but
// for letter case only the first, in its own spelling.
QStringList normalizedTerms(const QStringList &terms)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &term : terms) {
        const QString trimmed = term.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString key = trimmed.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(trimmed);
    }
    return kept;
}

class PredicateBuilder
{
public:
    explicit PredicateBuilder(const EmailStore::IndexNarrowing &narrow)
        : m_narrow(narrow)
    {
    }

    void add(const QByteArray &condition, const EmailStore::Parameters &params = {})
    {
        m_conditions.append(condition);
        m_params.append(params);
    }

    // Keeps only rows the trigram index finds for `query`; nothing without a
    // query or when the narrowing is not wanted for it.
    void addTrigramPrefilter(const std::optional<QString> &query)
    {
        if (!query)
            return;
        const EmailStore::Narrowing narrowing = m_narrow(*query);
        switch (narrowing.kind) {
        case EmailStore::Narrowing::Kind::matchSubquery:
            add("emails.rowid IN (SELECT rowid FROM email_search WHERE email_search MATCH ?)", {*query});
            break;
        case EmailStore::Narrowing::Kind::rowNumbers:
            add("emails.rowid IN (SELECT value FROM json_each(?))", {narrowing.rowNumbersJson});
            break;
        case EmailStore::Narrowing::Kind::none:
            break;
        }
    }

    // Whether any of `columns` contains `term`, as one condition (in
    // parentheses when there are several columns).
    void addContains(const QList<QByteArray> &columns, const QString &term)
    {
        const EmailStore::SearchPredicate condition = containsAny(columns, term);
        add(condition.clause, condition.params);
    }

    static EmailStore::SearchPredicate containsAny(const QList<QByteArray> &columns, const QString &term)
    {
        EmailStore::SearchPredicate result;
        QList<QByteArray> parts;
        if (isAscii(term)) {
            const QString pattern = likePattern(term);
            for (const QByteArray &column : columns) {
                parts.append(column + " LIKE ? ESCAPE '\\'");
                result.params.append(pattern);
            }
        } else {
            const QString folded = EmailStore::foldForMailSearch(term);
            for (const QByteArray &column : columns) {
                parts.append("mail_text_contains(" + column + ", ?)");
                result.params.append(folded);
            }
        }
        result.clause = parts.size() == 1 ? parts.first() : "(" + parts.join(" OR ") + ")";
        return result;
    }

    // One column: the prefilter restricted to that column, then the
    // containment test of the term as entered.
    void addColumnFilter(const QByteArray &column, const QString &term)
    {
        addTrigramPrefilter(columnQuery(column, term));
        addContains({column}, term);
    }

    static std::optional<QString> columnQuery(const QByteArray &columnFilter, const QString &term)
    {
        const std::optional<QString> phrase = EmailStore::trigramPhrase(term);
        if (!phrase)
            return std::nullopt;
        return QString::fromLatin1(columnFilter) + QStringLiteral(" : ") + *phrase;
    }

    EmailStore::SearchPredicate finish() const
    {
        return {m_conditions.join(" AND "), m_params};
    }

private:
    const EmailStore::IndexNarrowing &m_narrow;
    QList<QByteArray> m_conditions;
    EmailStore::Parameters m_params;
};

QByteArray actionCondition()
{
    return "(COALESCE(action_label, '') = 'action_required' OR (action_label IS NULL AND ("
           "COALESCE(action_score, 0) >= ? OR COALESCE(todo_detection, '') = 'todo' OR "
           "EXISTS (SELECT 1 FROM email_tags et WHERE et.email_id = emails.item_id "
           "AND et.source != 'removed' AND et.tag = ? COLLATE NOCASE))))";
}

QByteArray spamCondition()
{
    return "(COALESCE(spam_label, '') = 'spam' OR (spam_label IS NULL AND COALESCE(spam_score, 0) >= ?))";
}

QByteArray taskCondition()
{
    return "(COALESCE(todo_detection, '') = 'todo' OR EXISTS (SELECT 1 FROM todos t "
           "WHERE t.email_id = emails.item_id AND t.status = 'open'))";
}

QByteArray negatedUnless(bool wanted, const QByteArray &condition)
{
    return wanted ? condition : "NOT " + condition;
}

void addSidebar(PredicateBuilder &builder, const SidebarSelection &sidebar, const QDateTime &now)
{
    switch (sidebar.kind()) {
    case SidebarSelection::Kind::tag:
        builder.add("EXISTS (SELECT 1 FROM email_tags et WHERE et.email_id = emails.item_id "
                    "AND et.source != 'removed' AND et.tag = ?)",
                    {sidebar.tagName().value_or(QString())});
        break;
    case SidebarSelection::Kind::personGroup:
        builder.add("EXISTS (SELECT 1 FROM person_addresses pa JOIN person_group_members pgm "
                    "ON pgm.person_id = pa.person_id WHERE pa.address = unicode_lower(emails.from_email) "
                    "AND pgm.group_id = ?)",
                    {sidebar.personGroupId().value_or(QString())});
        break;
    case SidebarSelection::Kind::untagged:
        builder.add("NOT EXISTS (SELECT 1 FROM email_tags et WHERE et.email_id = emails.item_id "
                    "AND et.source != 'removed')");
        break;
    case SidebarSelection::Kind::team:
        // "Now" comes from the caller's clock, not SQLite's, so that a
        // departure date is judged against the same time as everything else.
        builder.add("EXISTS (SELECT 1 FROM person_addresses pa JOIN people p ON p.id = pa.person_id "
                    "WHERE pa.address = unicode_lower(emails.from_email) AND p.entered_at IS NOT NULL "
                    "AND (p.left_at IS NULL OR p.left_at > ?))",
                    {seconds(now)});
        break;
    case SidebarSelection::Kind::all:
        break;
    }
}

void addFolderName(PredicateBuilder &builder, const QString &folderName)
{
    const QString lowered = folderName.toLower();
    if (lowered == u"inbox" || lowered == u"posteingang") {
        builder.add("COALESCE(folder, ?) = ?", {inboxKey, inboxKey});
        return;
    }
    if (lowered == u"sent" || lowered == u"gesendet" || lowered == u"sent items") {
        builder.add("folder = ?", {QStringLiteral("sentitems")});
        return;
    }
    const EmailStore::SearchPredicate name = PredicateBuilder::containsAny({"mf.display_name"}, folderName);
    EmailStore::Parameters params{inboxKey, QStringLiteral("folder:"), inboxKey};
    params.append(name.params);
    builder.add("EXISTS (SELECT 1 FROM mail_folders mf WHERE "
                "(CASE WHEN mf.is_inbox = 1 THEN ? ELSE ? || mf.folder_id END) = COALESCE(emails.folder, ?) "
                "AND "
                    + name.clause + ")",
                params);
}

} // namespace

std::optional<QString> EmailStore::trigramPhrase(const QString &term)
{
    const QString trimmed = term.trimmed();
    // The trigram tokenizer finds nothing for fewer than three characters,
    // and folds case for ASCII the way LIKE does; other text gets no phrase.
    if (trimmed.toUtf8().size() < 3 || !isAscii(trimmed))
        return std::nullopt;
    QString quoted = trimmed;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

std::optional<EmailStore::SearchPredicate> EmailStore::anyTextMatch(const QStringList &terms, bool includeSender)
{
    const QStringList kept = normalizedTerms(terms);
    if (kept.isEmpty())
        return std::nullopt;
    QList<QByteArray> columns{"subject", "body"};
    if (includeSender)
        columns.append({"from_name", "from_email"});
    QList<QByteArray> groups;
    SearchPredicate result;
    for (const QString &term : kept) {
        SearchPredicate group = PredicateBuilder::containsAny(columns, term);
        groups.append(group.clause);
        result.params.append(group.params);
    }
    result.clause = "(" + groups.join(" OR ") + ")";
    return result;
}

std::optional<QString> EmailStore::anyTextTrigramQuery(const QStringList &terms, bool includeSender)
{
    const QStringList kept = normalizedTerms(terms);
    if (kept.isEmpty())
        return std::nullopt;
    const QByteArray &columns = includeSender ? subjectBodySenderColumns : subjectBodyColumns;
    QStringList parts;
    for (const QString &term : kept) {
        // One term without a phrase would make the index miss its matches.
        const std::optional<QString> query = PredicateBuilder::columnQuery(columns, term);
        if (!query)
            return std::nullopt;
        parts.append(*query);
    }
    return parts.join(QStringLiteral(" OR "));
}

EmailStore::SearchPredicate EmailStore::searchPredicate(const SearchFilters &filters,
                                                        const std::optional<QDateTime> &receivedSince,
                                                        const std::optional<QStringList> &itemIds,
                                                        bool useAcceleratedTextSearch, const QDateTime &now)
{
    const IndexNarrowing narrow = [useAcceleratedTextSearch](const QString &) {
        return Narrowing{useAcceleratedTextSearch ? Narrowing::Kind::matchSubquery : Narrowing::Kind::none, {}};
    };
    return narrowedSearchPredicate(filters, receivedSince, itemIds, narrow, now);
}

EmailStore::SearchPredicate EmailStore::narrowedSearchPredicate(const SearchFilters &filters,
                                                                const std::optional<QDateTime> &receivedSince,
                                                                const std::optional<QStringList> &itemIds,
                                                                const IndexNarrowing &narrow, const QDateTime &now)
{
    PredicateBuilder builder(narrow);
    builder.add(MailConditions::senderNotBlocked);

    const QString text = trimmedOfSpacesAndTabs(filters.text);
    if (!text.isEmpty()) {
        builder.addTrigramPrefilter(PredicateBuilder::columnQuery(subjectBodySenderColumns, text));
        builder.addContains({"subject", "body", "from_name", "from_email"}, text);
    }

    builder.addTrigramPrefilter(anyTextTrigramQuery(filters.anyTextTerms, filters.anyTextIncludesSender));
    if (const std::optional<SearchPredicate> anyText = anyTextMatch(filters.anyTextTerms, filters.anyTextIncludesSender))
        builder.add(anyText->clause, anyText->params);

    if (!filters.sender.isEmpty()) {
        builder.addTrigramPrefilter(PredicateBuilder::columnQuery("{from_name from_email}", filters.sender));
        builder.addContains({"from_name", "from_email"}, filters.sender);
    }
    if (!filters.recipient.isEmpty())
        builder.addColumnFilter("recipients", filters.recipient);
    if (!filters.subject.isEmpty())
        builder.addColumnFilter("subject", filters.subject);
    if (!filters.bodyText.isEmpty())
        builder.addColumnFilter("body", filters.bodyText);

    if (receivedSince)
        builder.add("date_received >= ?", {seconds(*receivedSince)});

    addSidebar(builder, filters.sidebar, now);

    if (filters.folderKey) {
        if (*filters.folderKey == inboxKey)
            builder.add("COALESCE(folder, ?) = ?", {inboxKey, *filters.folderKey});
        else
            builder.add("folder = ?", {*filters.folderKey});
    }
    if (!filters.folderName.isEmpty())
        addFolderName(builder, filters.folderName);

    if (filters.actionRequired)
        builder.add(negatedUnless(*filters.actionRequired, actionCondition()),
                    {actionScoreThreshold, QStringLiteral("Action Required")});
    if (filters.isSpam)
        builder.add(negatedUnless(*filters.isSpam, spamCondition()), {spamScoreThreshold});
    if (filters.hasTodo)
        builder.add(negatedUnless(*filters.hasTodo, taskCondition()));
    if (filters.isFlagged)
        builder.add(*filters.isFlagged ? "is_flagged = 1" : "is_flagged = 0");

    switch (filters.readState) {
    case SearchFilters::ReadFilter::unread:
        builder.add("is_read = 0");
        break;
    case SearchFilters::ReadFilter::read:
        builder.add("is_read = 1");
        break;
    case SearchFilters::ReadFilter::any:
        break;
    }
    switch (filters.attachments) {
    case SearchFilters::AttachmentFilter::with:
        builder.add("has_attachments = 1");
        break;
    case SearchFilters::AttachmentFilter::without:
        builder.add("has_attachments = 0");
        break;
    case SearchFilters::AttachmentFilter::any:
        break;
    }
    switch (filters.direction) {
    case SearchFilters::Direction::incoming:
        builder.add("is_outgoing = 0");
        break;
    case SearchFilters::Direction::outgoing:
        builder.add("is_outgoing = 1");
        break;
    case SearchFilters::Direction::all:
        break;
    }

    if (filters.dateFromEnabled) {
        const QDateTime start = LocalCalendar::startOfDay(filters.dateFrom);
        builder.add("date_received >= ?", {seconds(start.isValid() ? start : filters.dateFrom)});
    }
    if (filters.dateToEnabled) {
        // Before the next day's first moment, so the whole last day counts.
        const QDateTime end = LocalCalendar::addDays(LocalCalendar::startOfDay(filters.dateTo), 1);
        builder.add("date_received < ?", {seconds(end.isValid() ? end : filters.dateTo)});
    }

    if (itemIds) {
        QByteArray placeholders;
        Parameters params;
        for (const QString &id : *itemIds) {
            placeholders += placeholders.isEmpty() ? "?" : ",?";
            params.append(id);
        }
        builder.add("item_id IN (" + placeholders + ")", params);
    }
    return builder.finish();
}
