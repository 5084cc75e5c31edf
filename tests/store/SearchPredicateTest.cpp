// The condition built from search filters, read as text and parameters.
// Which rows it selects is checked against a real database in
// MailSearchTest.cpp.
#include "MailRows.h"
#include "QtPrinters.h"

#include "store/EmailStore.h"
#include "store/MailConditions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

SearchFilters defaults()
{
    return SearchFilters(now);
}

EmailStore::SearchPredicate predicateOf(const SearchFilters &filters, bool useIndex = true,
                                        const std::optional<QStringList> &itemIds = std::nullopt)
{
    return EmailStore::searchPredicate(filters, std::nullopt, itemIds, useIndex, now);
}

QStringList texts(const EmailStore::Parameters &params)
{
    QStringList result;
    for (const SQLValue &value : params) {
        if (const std::optional<QString> text = value.textValue())
            result.append(*text);
        else if (const std::optional<double> real = value.realValue())
            result.append(QString::number(*real, 'f', 3));
        else
            result.append(QStringLiteral("(null)"));
    }
    return result;
}

TEST(SearchPredicateTest, DefaultFiltersOnlyHideBlockedSenders)
{
    const EmailStore::SearchPredicate predicate = predicateOf(defaults());
    EXPECT_EQ(predicate.clause, QByteArray(MailConditions::senderNotBlocked));
    EXPECT_TRUE(predicate.params.isEmpty());
}

struct FreeTextCase
{
    const char *name;
    QString text;
    bool useIndex;
    std::optional<QString> expectedIndexQuery; // absent: no prefilter
    QString expectedTermParameter;             // the LIKE pattern or folded term
};

class FreeTextPredicateTest : public ::testing::TestWithParam<FreeTextCase>
{
};

TEST_P(FreeTextPredicateTest, PrefiltersOnlyTermsTheTrigramIndexCanFind)
{
    const FreeTextCase &c = GetParam();
    SearchFilters filters = defaults();
    filters.text = c.text;
    const EmailStore::SearchPredicate predicate = predicateOf(filters, c.useIndex);
    const QStringList params = texts(predicate.params);
    if (c.expectedIndexQuery) {
        ASSERT_TRUE(predicate.clause.contains("email_search MATCH ?")) << predicate.clause.toStdString();
        ASSERT_EQ(params.size(), 5);
        EXPECT_EQ(params.first(), *c.expectedIndexQuery);
    } else {
        EXPECT_FALSE(predicate.clause.contains("email_search")) << predicate.clause.toStdString();
        ASSERT_EQ(params.size(), 4);
    }
    // Subject, body, sender name and address, each with the same term.
    EXPECT_EQ(params.mid(params.size() - 4), QStringList(4, c.expectedTermParameter));
}

INSTANTIATE_TEST_SUITE_P(
    Terms, FreeTextPredicateTest,
    ::testing::Values(
        FreeTextCase{"twoLetters", QStringLiteral("ab"), true, std::nullopt, QStringLiteral("%ab%")},
        FreeTextCase{"threeLetters", QStringLiteral("abc"), true,
                     QStringLiteral("{subject body from_name from_email} : \"abc\""), QStringLiteral("%abc%")},
        FreeTextCase{"indexUnavailable", QStringLiteral("abc"), false, std::nullopt, QStringLiteral("%abc%")},
        FreeTextCase{"spacesAndTabsTrimmed", QStringLiteral(" \tgrant\t "), true,
                     QStringLiteral("{subject body from_name from_email} : \"grant\""), QStringLiteral("%grant%")},
        FreeTextCase{"quoteDoubledInPhrase", QStringLiteral("say \"hi\""), true,
                     QStringLiteral("{subject body from_name from_email} : \"say \"\"hi\"\"\""),
                     QStringLiteral("%say \"hi\"%")},
        FreeTextCase{"wildcardsLiteral", QStringLiteral("50%_off"), true,
                     QStringLiteral("{subject body from_name from_email} : \"50%_off\""),
                     QStringLiteral("%50\\%\\_off%")},
        FreeTextCase{"backslashLiteral", QStringLiteral("a\\b"), true,
                     QStringLiteral("{subject body from_name from_email} : \"a\\b\""), QStringLiteral("%a\\\\b%")},
        // Beyond ASCII: no phrase, and the term is matched case-folded.
        FreeTextCase{"umlaut", QStringLiteral("über"), true, std::nullopt, QStringLiteral("über")},
        FreeTextCase{"umlautCapitals", QStringLiteral("MÜL"), true, std::nullopt, QStringLiteral("mül")}),
    [](const ::testing::TestParamInfo<FreeTextCase> &info) { return info.param.name; });

TEST(SearchPredicateTest, BlankFreeTextAddsNothing)
{
    SearchFilters filters = defaults();
    filters.text = QStringLiteral(" \t ");
    EXPECT_EQ(predicateOf(filters).clause, QByteArray(MailConditions::senderNotBlocked));
}

TEST(SearchPredicateTest, ColumnFiltersUseTheirColumnAndTheTermAsEntered)
{
    SearchFilters filters = defaults();
    filters.sender = QStringLiteral(" Ann ");
    filters.recipient = QStringLiteral("bob@lab");
    filters.subject = QStringLiteral("x");
    filters.bodyText = QStringLiteral("Grüße");
    const EmailStore::SearchPredicate predicate = predicateOf(filters);
    // Phrases are trimmed; the containment tests keep the text as entered.
    EXPECT_EQ(texts(predicate.params),
              (QStringList{QStringLiteral("{from_name from_email} : \"Ann\""), QStringLiteral("% Ann %"),
                           QStringLiteral("% Ann %"), QStringLiteral("recipients : \"bob@lab\""),
                           QStringLiteral("%bob@lab%"), QStringLiteral("%x%"), QStringLiteral("grüße")}));
    EXPECT_TRUE(predicate.clause.contains("recipients LIKE ? ESCAPE '\\'"));
    EXPECT_TRUE(predicate.clause.contains("subject LIKE ? ESCAPE '\\'"));
    EXPECT_TRUE(predicate.clause.contains("mail_text_contains(body, ?)"));
}

struct AnyTextCase
{
    const char *name;
    QStringList terms;
    bool includeSender;
    int expectedGroups; // 0: no condition
    QStringList expectedParams;
    std::optional<QString> expectedIndexQuery;
};

class AnyTextPredicateTest : public ::testing::TestWithParam<AnyTextCase>
{
};

TEST_P(AnyTextPredicateTest, KeepsDistinctTermsAndPrefiltersOnlyWhenEveryTermCan)
{
    const AnyTextCase &c = GetParam();
    const std::optional<EmailStore::SearchPredicate> match = EmailStore::anyTextMatch(c.terms, c.includeSender);
    if (c.expectedGroups == 0) {
        EXPECT_FALSE(match.has_value());
    } else {
        ASSERT_TRUE(match.has_value());
        const int columns = c.includeSender ? 4 : 2;
        EXPECT_EQ(match->clause.count(" OR "), c.expectedGroups * columns - 1) << match->clause.toStdString();
        EXPECT_EQ(texts(match->params), c.expectedParams);
    }
    EXPECT_EQ(EmailStore::anyTextTrigramQuery(c.terms, c.includeSender), c.expectedIndexQuery);
}

INSTANTIATE_TEST_SUITE_P(
    Terms, AnyTextPredicateTest,
    ::testing::Values(
        AnyTextCase{"onlyBlanks", {QStringLiteral(" "), QStringLiteral("\n")}, false, 0, {}, std::nullopt},
        AnyTextCase{"caseRepeatsDropped",
                    {QStringLiteral("Report"), QStringLiteral("report"), QStringLiteral("  ")},
                    false,
                    1,
                    {QStringLiteral("%Report%"), QStringLiteral("%Report%")},
                    QStringLiteral("{subject body} : \"Report\"")},
        AnyTextCase{"shortTermDisablesIndex",
                    {QStringLiteral("ab"), QStringLiteral("grant")},
                    false,
                    2,
                    {QStringLiteral("%ab%"), QStringLiteral("%ab%"), QStringLiteral("%grant%"),
                     QStringLiteral("%grant%")},
                    std::nullopt},
        AnyTextCase{"withSender",
                    {QStringLiteral(" budget "), QStringLiteral("deal")},
                    true,
                    2,
                    QStringList(4, QStringLiteral("%budget%")) + QStringList(4, QStringLiteral("%deal%")),
                    QStringLiteral("{subject body from_name from_email} : \"budget\" OR "
                                   "{subject body from_name from_email} : \"deal\"")},
        AnyTextCase{"nonAsciiTermFolded",
                    {QStringLiteral("GRÜSSE")},
                    false,
                    1,
                    {QStringLiteral("grüsse"), QStringLiteral("grüsse")},
                    std::nullopt}),
    [](const ::testing::TestParamInfo<AnyTextCase> &info) { return info.param.name; });

struct PhraseCase
{
    QString term;
    std::optional<QString> phrase;
};

TEST(SearchPredicateTest, TrigramPhrases)
{
    const PhraseCase cases[] = {
        {QStringLiteral("abc"), QStringLiteral("\"abc\"")},
        {QStringLiteral(" \n abc \t"), QStringLiteral("\"abc\"")},
        {QStringLiteral(" ab "), std::nullopt},
        {QStringLiteral("a\"b"), QStringLiteral("\"a\"\"b\"")},
        {QStringLiteral("café"), std::nullopt},
        {QStringLiteral("ü"), std::nullopt}, // two bytes, and not ASCII
        {QString(), std::nullopt},
    };
    for (const PhraseCase &c : cases)
        EXPECT_EQ(EmailStore::trigramPhrase(c.term), c.phrase) << c.term.toStdString();
}

// Every filter field set at once: the placeholders and the parameters must
// pair up in order, or every later value would land in the wrong place.
TEST(SearchPredicateTest, EveryPlaceholderHasItsParameterInOrder)
{
    const std::function<void(SearchFilters &)> variations[] = {
        [](SearchFilters &f) { f.sidebar = SidebarSelection::tag(QStringLiteral("Work")); },
        [](SearchFilters &f) { f.sidebar = SidebarSelection::personGroup(QStringLiteral("g1")); },
        [](SearchFilters &f) { f.sidebar = SidebarSelection::team(); },
        [](SearchFilters &f) { f.sidebar = SidebarSelection::untagged(); },
        [](SearchFilters &f) { f.folderKey = QStringLiteral("inbox"); },
        [](SearchFilters &f) { f.folderKey = QStringLiteral("folder:F1"); },
        [](SearchFilters &f) { f.folderName = QStringLiteral("Projects"); },
        [](SearchFilters &f) { f.folderName = QStringLiteral("Entwürfe"); },
        [](SearchFilters &f) { f.folderName = QStringLiteral("Gesendet"); },
    };
    for (const auto &vary : variations) {
        SearchFilters filters = defaults();
        filters.text = QStringLiteral("grant");
        filters.anyTextTerms = {QStringLiteral("budget"), QStringLiteral("Köln")};
        filters.sender = QStringLiteral("ann");
        filters.recipient = QStringLiteral("bob");
        filters.subject = QStringLiteral("re:");
        filters.bodyText = QStringLiteral("ü");
        filters.actionRequired = false;
        filters.isSpam = true;
        filters.hasTodo = false;
        filters.isFlagged = true;
        filters.readState = SearchFilters::ReadFilter::unread;
        filters.attachments = SearchFilters::AttachmentFilter::with;
        filters.direction = SearchFilters::Direction::incoming;
        filters.dateFromEnabled = true;
        filters.dateToEnabled = true;
        vary(filters);
        const EmailStore::SearchPredicate predicate =
            EmailStore::searchPredicate(filters, now.addDays(-30), QStringList{QStringLiteral("a"), QStringLiteral("b")},
                                        true, now);
        EXPECT_EQ(predicate.clause.count('?'), predicate.params.size()) << predicate.clause.toStdString();
    }
}

TEST(SearchPredicateTest, IndexPrefilterComesRightBeforeTheConditionItNarrows)
{
    SearchFilters filters = defaults();
    filters.subject = QStringLiteral("budget");
    const QByteArray clause = predicateOf(filters).clause;
    const qsizetype prefilter = clause.indexOf("email_search MATCH ?");
    const qsizetype like = clause.indexOf("subject LIKE ?");
    ASSERT_GE(prefilter, 0);
    EXPECT_GT(like, prefilter);
    EXPECT_EQ(clause.mid(prefilter).count(" AND "), 1) << clause.toStdString();
}

// Tests run in Europe/Berlin. 28 March 2026 is the last day before summer
// time: its end is 29 March 00:00 CET, 23:00 UTC.
TEST(SearchPredicateTest, DateBoundsCoverWholeLocalDays)
{
    SearchFilters filters = defaults();
    filters.dateFromEnabled = true;
    filters.dateFrom = MailRows::local(2026, 3, 28, 15, 30);
    filters.dateToEnabled = true;
    filters.dateTo = MailRows::local(2026, 3, 28, 8);
    const EmailStore::SearchPredicate predicate = predicateOf(filters);
    ASSERT_EQ(predicate.params.size(), 2);
    EXPECT_EQ(predicate.params.at(0).realValue(), MailRows::seconds(MailRows::local(2026, 3, 28)));
    EXPECT_EQ(predicate.params.at(1).realValue(),
              MailRows::seconds(QDateTime(QDate(2026, 3, 28), QTime(23, 0), Qt::UTC)));
    EXPECT_TRUE(predicate.clause.endsWith("date_received >= ? AND date_received < ?"));
}

TEST(SearchPredicateTest, AnEmptyIdentifierListMatchesNothing)
{
    const EmailStore::SearchPredicate predicate = predicateOf(defaults(), true, QStringList());
    EXPECT_TRUE(predicate.clause.endsWith(" AND item_id IN ()")) << predicate.clause.toStdString();
}

TEST(SearchPredicateTest, FoldingIgnoresCaseAndCompositionButKeepsAccents)
{
    const QString decomposed = QStringLiteral("Mu\u0308ller");
    EXPECT_EQ(EmailStore::foldForMailSearch(QStringLiteral("MÜLLER")), EmailStore::foldForMailSearch(decomposed));
    EXPECT_EQ(EmailStore::foldForMailSearch(QStringLiteral("ÉTÉ")), QStringLiteral("été"));
    EXPECT_NE(EmailStore::foldForMailSearch(QStringLiteral("Muller")), EmailStore::foldForMailSearch(decomposed));
}

} // namespace
