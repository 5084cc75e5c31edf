#include "RawTextCases.h"

#include "domain/Email.h"
#include "domain/Localized.h"
#include "domain/MailFolderScope.h"
#include "domain/MailVerdicts.h"
#include "domain/TextOrder.h"
#include "domain/TodoDetection.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QSet>

#include <functional>

namespace {

Email sampleEmail()
{
    Email email;
    email.id = QStringLiteral("AAMk-1");
    email.changeKey = QStringLiteral("CQAAAB");
    email.subject = QStringLiteral("Budget");
    email.fromName = QStringLiteral("Ada");
    email.fromEmail = QStringLiteral("ada@example.org");
    email.dateReceived = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    email.tags = {QStringLiteral("Finance"), QStringLiteral("Urgent")};
    email.todoDetection = TodoDetection::possible;
    email.spamScore = 0.25;
    email.folder = QStringLiteral("inbox");
    return email;
}

TEST(MailVerdicts, RawTextsAreExactAndCaseSensitive)
{
    expectRawTexts<TriageStatus>({{TriageStatus::todo, "todo"},
                                  {TriageStatus::hidden, "hidden"},
                                  {TriageStatus::later, "later"},
                                  {TriageStatus::spam, "spam"},
                                  {TriageStatus::skipped, "skipped"}},
                                 {"Todo", "skip", ""});
    expectRawTexts<AIStatus>({{AIStatus::pending, "pending"},
                              {AIStatus::processed, "processed"},
                              {AIStatus::failed, "failed"}},
                             {"Pending", "done"});
    expectRawTexts<SpamLabel>({{SpamLabel::spam, "spam"}, {SpamLabel::ham, "ham"}}, {"Spam", "HAM", " spam"});
    expectRawTexts<ActionLabel>({{ActionLabel::actionRequired, "action_required"}, {ActionLabel::noAction, "no_action"}},
                                {"actionRequired", "noAction", "Action_Required", "action-required"});
    expectRawTexts<TodoDetection>({{TodoDetection::todo, "todo"},
                                   {TodoDetection::possible, "possible"},
                                   {TodoDetection::none, "none"}},
                                  {"None", "maybe", ""});
}

struct FromDisplayCase
{
    const char *name;
    QString fromName;
    QString fromEmail;
    QString expected;
};

void PrintTo(const FromDisplayCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class EmailFromDisplay : public ::testing::TestWithParam<FromDisplayCase>
{
};

TEST_P(EmailFromDisplay, PrefersNameThenAddress)
{
    Email email;
    email.fromName = GetParam().fromName;
    email.fromEmail = GetParam().fromEmail;
    EXPECT_EQ(email.fromDisplay(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Senders, EmailFromDisplay,
    ::testing::Values(FromDisplayCase{"nameAndAddress", "Ada", "ada@example.org", "Ada"},
                      FromDisplayCase{"addressOnly", "", "ada@example.org", "ada@example.org"},
                      FromDisplayCase{"neither", "", "", "Unknown Sender"},
                      // A name of blanks is not trimmed away.
                      FromDisplayCase{"blankName", " ", "ada@example.org", " "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EmailFromDisplayTable, UnknownSenderGoesThroughTheStringTable)
{
    StringTable::install({{QStringLiteral("Unknown Sender"), QStringLiteral("Unbekannter Absender")}});
    EXPECT_EQ(Email().fromDisplay(), QStringLiteral("Unbekannter Absender"));
    StringTable::install({});
}

TEST(Email, EqualityAndHashingCoverEveryField)
{
    const Email base = sampleEmail();
    EXPECT_EQ(base, sampleEmail());
    EXPECT_EQ(qHash(base), qHash(sampleEmail()));
    EXPECT_EQ(qHash(base, 7), qHash(sampleEmail(), 7));

    const std::vector<std::pair<const char *, std::function<void(Email &)>>> changes = {
        {"tag order", [](Email &e) { std::swap(e.tags[0], e.tags[1]); }},
        {"operation id", [](Email &e) { e.quorvexOperationId = QStringLiteral("op-1"); }},
        {"folder", [](Email &e) { e.folder = QStringLiteral("sentitems"); }},
        {"received date", [](Email &e) { e.dateReceived = std::nullopt; }},
        {"todo detection", [](Email &e) { e.todoDetection = std::nullopt; }},
        {"spam score", [](Email &e) { e.spamScore = 0.5; }},
        {"absent vs zero action score", [](Email &e) { e.actionScore = 0.0; }},
        {"triage status", [](Email &e) { e.triageStatus = TriageStatus::later; }},
        {"ai error", [](Email &e) { e.aiError = QString(); }},
        {"read", [](Email &e) { e.isRead = true; }},
        {"body", [](Email &e) { e.body = QStringLiteral("Hello"); }},
    };
    for (const auto &[name, change] : changes) {
        Email changed = sampleEmail();
        change(changed);
        EXPECT_NE(changed, base) << name;
        EXPECT_NE(qHash(changed, 7), qHash(base, 7)) << name;
    }
}

struct ScopeStorageCase
{
    const char *name;
    std::optional<QStringList> stored;
    MailFolderScope expected;
};

void PrintTo(const ScopeStorageCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class MailFolderScopeReading : public ::testing::TestWithParam<ScopeStorageCase>
{
};

TEST_P(MailFolderScopeReading, ReadsTheSettingsForm)
{
    const MailFolderScope fallback = MailFolderScope::selected({QStringLiteral("inbox")});
    EXPECT_EQ(MailFolderScope::fromStorageValue(GetParam().stored, fallback), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    StoredLists, MailFolderScopeReading,
    ::testing::Values(
        ScopeStorageCase{"absentGivesDefault", std::nullopt, MailFolderScope::selected({QStringLiteral("inbox")})},
        ScopeStorageCase{"starAlone", QStringList{"*"}, MailFolderScope::allMail()},
        ScopeStorageCase{"emptyListIsAnEmptySelection", QStringList{}, MailFolderScope::selected({})},
        ScopeStorageCase{"starBesideKeysIsDropped", QStringList{"*", "inbox"},
                         MailFolderScope::selected({QStringLiteral("inbox")})},
        ScopeStorageCase{"twoStarsAreNotAllMail", QStringList{"*", "*"}, MailFolderScope::selected({})},
        ScopeStorageCase{"duplicatesCollapse", QStringList{"folder:A", "inbox", "folder:A"},
                         MailFolderScope::selected({QStringLiteral("folder:A"), QStringLiteral("inbox")})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MailFolderScope, StorageFormRoundTripsAndSortsByCodePoint)
{
    EXPECT_EQ(MailFolderScope::allMail().storageValue(), QStringList{"*"});
    EXPECT_EQ(MailFolderScope::fromStorageValue(MailFolderScope::allMail().storageValue(), MailFolderScope::selected({})),
              MailFolderScope::allMail());

    const MailFolderScope chosen = MailFolderScope::selected({QStringLiteral("sentitems"), QStringLiteral("inbox")});
    EXPECT_EQ(chosen.storageValue(), (QStringList{"inbox", "sentitems"}));
    EXPECT_EQ(MailFolderScope::fromStorageValue(chosen.storageValue(), MailFolderScope::allMail()), chosen);

    // Upper case before lower case, and a character beyond U+FFFF after
    // U+FF5E, which UTF-16 code-unit order would put first.
    const QString astral = QStringLiteral("folder:") + QString::fromUcs4(U"\U0001F4C1");
    const QString fullwidth = QStringLiteral("folder:") + QChar(0xFF5E);
    const MailFolderScope mixed = MailFolderScope::selected(
        {QStringLiteral("folder:b"), QStringLiteral("folder:B"), astral, fullwidth, QStringLiteral("folder:ä")});
    EXPECT_EQ(mixed.storageValue(),
              (QStringList{QStringLiteral("folder:B"), QStringLiteral("folder:b"), QStringLiteral("folder:ä"), fullwidth,
                           astral}));
}

TEST(MailFolderScope, EqualityNeedsTheSameCaseAndSet)
{
    EXPECT_EQ(MailFolderScope::allMail(), MailFolderScope::allMail());
    EXPECT_NE(MailFolderScope::allMail(), MailFolderScope::selected({}));
    EXPECT_EQ(MailFolderScope::selected({QStringLiteral("a"), QStringLiteral("b")}),
              MailFolderScope::selected({QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_NE(MailFolderScope::selected({QStringLiteral("a")}), MailFolderScope::selected({QStringLiteral("A")}));
}

TEST(TextOrder, ComparesCodePointsNotUtf16Units)
{
    const QString astral = QString::fromUcs4(U"\U00010000");
    const QString privateUse = QString(QChar(0xE000));
    EXPECT_LT(QString::compare(astral, privateUse), 0); // what Qt's own order says
    EXPECT_GT(TextOrder::compareCodePoints(astral, privateUse), 0);
    EXPECT_LT(TextOrder::compareCodePoints(u"ab", u"abc"), 0);
    EXPECT_GT(TextOrder::compareCodePoints(u"b", u"abc"), 0);
    EXPECT_EQ(TextOrder::compareCodePoints(astral, astral), 0);
    EXPECT_LT(TextOrder::compareCodePoints(u"Z", u"a"), 0);
}

} // namespace
