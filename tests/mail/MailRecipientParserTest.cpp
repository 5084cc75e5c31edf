#include "mail/MailRecipientError.h"
#include "mail/MailRecipientParser.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QStringList list(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result.append(QString::fromUtf8(text));
    return result;
}

struct EntriesCase
{
    const char *field;
    QStringList entries;
};

TEST(MailRecipientEntries, SplitsAtSeparatorsOutsideQuotesAndBrackets)
{
    const EntriesCase cases[] = {
        {"\"Lind, Ada\" <ada@example.org>", list({"\"Lind, Ada\" <ada@example.org>"})},
        {"Lind, Ada <ada@example.org>", list({"Lind, Ada <ada@example.org>"})},
        {"ada@example.org, bo@example.org", list({"ada@example.org", "bo@example.org"})},
        {"alpha, beta", list({"alpha", "beta"})},
        {"Ada <ada,x@example.org>, bo@example.org", list({"Ada <ada,x@example.org>", "bo@example.org"})},
        {"a@x.org;b@x.org", list({"a@x.org", "b@x.org"})},
        {"a@x.org\nb@x.org", list({"a@x.org", "b@x.org"})},
        {"a@x.org\rb@x.org", list({"a@x.org", "b@x.org"})},
        {"a@x.org\r\nb@x.org", list({"a@x.org", "b@x.org"})},
        {" ;; a@x.org ;\n\n; b@x.org ; ", list({"a@x.org", "b@x.org"})},
        // A stray ">" resets the bracket count instead of going negative.
        {"a> b, c", list({"a> b", "c"})},
        {"<<a>, b>; c", list({"<<a>, b>", "c"})},
        // The text after the comma decides only up to the next separator.
        {"Lind, Ada; <ada@example.org>", list({"Lind", "Ada", "<ada@example.org>"})},
        {"Lind,, Ada <ada@example.org>", list({"Lind,, Ada <ada@example.org>"})},
        {"", QStringList()},
    };
    for (const EntriesCase &c : cases)
        EXPECT_EQ(MailRecipientParser::entries(QString::fromUtf8(c.field)), c.entries) << c.field;
}

struct AddressesCase
{
    const char *field;
    QStringList addresses; // expected when `invalid` is empty
    QStringList invalid;
};

TEST(MailRecipientAddresses, ReturnsLowerCasedAddressesOrNamesEveryBadEntry)
{
    const AddressesCase cases[] = {
        {"\"Dr. Ada Lind\" <Ada.Lind@Example.ORG>", list({"ada.lind@example.org"}), {}},
        {"Lind, Ada <ada@example.org>, bo@example.org", list({"ada@example.org", "bo@example.org"}), {}},
        {"Ada@x.org; bo@x.org\nADA@X.ORG", list({"ada@x.org", "bo@x.org"}), {}},
        {"MAILTO:Ada@x.org", list({"ada@x.org"}), {}},
        {"ada@localhost", list({"ada@localhost"}), {}},
        {"a..b@x.org", list({"a..b@x.org"}), {}},
        {"\"q\"(c):d@x.org", list({"\"q\"(c):d@x.org"}), {}},
        {"Ada < ada@x.org >  ", list({"ada@x.org"}), {}},
        {"  \n ; ", QStringList(), {}},
        // Inside brackets the prefix stays and a colon is an ordinary character.
        {"Ada <MAILTO:ada@x.org>", list({"mailto:ada@x.org"}), {}},
        {"Ada <mailto:ada@x.org@y>", {}, list({"Ada <mailto:ada@x.org@y>"})},
        {"Ada <ada@x.org> extra", {}, list({"Ada <ada@x.org> extra"})},
        {"A<d>a <ada@x.org>", {}, list({"A<d>a <ada@x.org>"})},
        {"Ada <ada@x.org", {}, list({"Ada <ada@x.org"})},
        {"ada@x.org>", {}, list({"ada@x.org>"})},
        {"@x.org; ada@; a@b@x.org", {}, list({"@x.org", "ada@", "a@b@x.org"})},
        {".ada@x.org; ada.@x.org; ada@.x.org; ada@x.org.; ada@x..org",
         {},
         list({".ada@x.org", "ada.@x.org", "ada@.x.org", "ada@x.org.", "ada@x..org"})},
        {"Ada <ada lind@x.org>", {}, list({"Ada <ada lind@x.org>"})},
        {"Ada <>", {}, list({"Ada <>"})},
        {"ok@x.org, Alpha, BETA", {}, list({"Alpha", "BETA"})},
    };
    for (const AddressesCase &c : cases) {
        SCOPED_TRACE(c.field);
        if (c.invalid.isEmpty()) {
            EXPECT_EQ(MailRecipientParser::addresses(QString::fromUtf8(c.field)), c.addresses);
            continue;
        }
        try {
            MailRecipientParser::addresses(QString::fromUtf8(c.field));
            ADD_FAILURE() << "no error";
        } catch (const MailRecipientError &error) {
            EXPECT_EQ(error.entries(), c.invalid);
        }
    }
}

TEST(MailRecipientAddresses, DescribesOneOrSeveralBadEntries)
{
    EXPECT_EQ(MailRecipientError::invalidAddresses({QStringLiteral("Ada")}).errorDescription(),
              QStringLiteral("Enter a valid email address for \u201cAda\u201d."));
    try {
        MailRecipientParser::addresses(QStringLiteral("alpha, beta"));
        ADD_FAILURE() << "no error";
    } catch (const MailRecipientError &error) {
        EXPECT_EQ(error.errorDescription(),
                  QStringLiteral("Enter valid email addresses for \u201calpha\u201d, \u201cbeta\u201d."));
        EXPECT_STREQ(error.what(), "Enter valid email addresses for \u201calpha\u201d, \u201cbeta\u201d.");
        EXPECT_EQ(error, MailRecipientError::invalidAddresses(list({"alpha", "beta"})));
    }
}

TEST(MailRecipientSingleName, NamesTheOneRecipientOnly)
{
    using Parts = TemplateEngine::NameParts;
    const auto name = [](std::initializer_list<const char *> fields) {
        return MailRecipientParser::singleRecipientNameParts(list(fields));
    };
    EXPECT_EQ(name({"\"Lind, Prof. Ada\" <ada@x.org>"}),
              (Parts{QStringLiteral("Ada"), QStringLiteral("Lind"), QStringLiteral("Ada Lind")}));
    EXPECT_EQ(name({"ada.lind@x.org"}), (Parts{QStringLiteral("Ada"), QStringLiteral("Lind"), QStringLiteral("Ada Lind")}));
    // The same recipient in two fields is still one recipient; a later entry
    // with a display name names it.
    EXPECT_EQ(name({"ada@x.org", "Ada Marie Lind <ADA@x.org>"}),
              (Parts{QStringLiteral("Ada"), QStringLiteral("Lind"), QStringLiteral("Ada Marie Lind")}));
    // Only quotes before the bracket: named from the address.
    EXPECT_EQ(name({"\"\" <bo.berg@x.org>"}), (Parts{QStringLiteral("Bo"), QStringLiteral("Berg"), QStringLiteral("Bo Berg")}));
    EXPECT_EQ(name({"ada@x.org", "bo@x.org"}), std::nullopt);
    EXPECT_EQ(name({"ada@x.org; nonsense"}), std::nullopt);
    EXPECT_EQ(name({"ada2@x.org"}), std::nullopt);
    EXPECT_EQ(name({"", " "}), std::nullopt);
    // A display name wins over a numbered address.
    EXPECT_EQ(name({"Ada <ada2@x.org>"}), (Parts{QStringLiteral("Ada"), QStringLiteral("Ada"), QStringLiteral("Ada")}));
}

} // namespace
