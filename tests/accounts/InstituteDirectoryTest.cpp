#include "accounts/InstituteDirectory.h"

#include "QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace InstituteDirectory;

TEST(InstituteDirectoryTest, TablesHaveTheirFixedShape)
{
    EXPECT_EQ(byDomain().size(), 51);
    QSet<Institute> institutes;
    int consumerDomains = 0;
    for (auto it = byDomain().constBegin(); it != byDomain().constEnd(); ++it) {
        institutes.insert(it.value());
        EXPECT_EQ(it.key(), it.key().toLower());
        EXPECT_FALSE(it.key().startsWith(QLatin1Char('@')));
        consumerDomains += it.value().isPrivateProvider ? 1 : 0;
    }
    EXPECT_EQ(institutes.size(), 21);
    EXPECT_EQ(consumerDomains, 25);
    ASSERT_EQ(ewsEndpointByDomain().size(), 1);
    EXPECT_TRUE(ewsEndpointByDomain().value(wendalDomain()).startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(wendalEWSEndpoint().endsWith(QStringLiteral("/EWS/Exchange.asmx")));
    ASSERT_EQ(collaborationEndpointByDomain().size(), 1);
    EXPECT_TRUE(collaborationEndpointByDomain().contains(wendalDomain()));
}

TEST(InstituteDirectoryTest, AddressesMatchByTheirMostSpecificKnownDomain)
{
    const QString wendal = wendalDomain();
    struct Case
    {
        QString address;
        QString shortName; // empty: no match
    };
    const Case cases[] = {
        {QStringLiteral("ada@") + wendal, QStringLiteral("Wendal")},
        {QStringLiteral("  ADA.Lovelace@") + wendal.toUpper() + QStringLiteral("\n"), QStringLiteral("Wendal")},
        {QStringLiteral("ada@lab.") + wendal, QStringLiteral("Wendal")},       // a sub-domain finds its institute
        {QStringLiteral("ada@wendal-lab.example"), QStringLiteral("Wendal")}, // its second domain
        {QStringLiteral("ada@someone.orvandel.example"), QStringLiteral("Orvandel")}, // the head office's domain
        {QStringLiteral("ada@hin.orvandel.example"), QStringLiteral("HIN")}, // more specific wins
        {QStringLiteral("me@mail.gmail.com"), QStringLiteral("Private")},
        {QStringLiteral("a@b@gmail.com"), QStringLiteral("Private")},         // the last "@" counts
        {QStringLiteral("ada@..") + wendal + QStringLiteral(".."), QStringLiteral("Wendal")}, // empty labels vanish
        {QStringLiteral("ada.example.org"), QString()},                       // no "@"
        {QStringLiteral("ada@..."), QString()},
        {QStringLiteral("ada@example"), QString()},                           // one label: never looked up
        {QStringLiteral("ada@com"), QString()},
        {QStringLiteral("ada@unknown.example"), QString()},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        const std::optional<Institute> found = match(c.address, byDomain());
        EXPECT_EQ(found ? found->shortName : QString(), c.shortName) << c.address.toStdString();
    }

    EXPECT_EQ(match(QStringLiteral("ada@x.") + wendal, ewsEndpointByDomain()), wendalEWSEndpoint());
    EXPECT_FALSE(match(QStringLiteral("ada@hin.orvandel.example"), ewsEndpointByDomain()));
}

TEST(InstituteDirectoryTest, LongFormIsAFirstDotLastAddressAtTheWendalDomainItself)
{
    const QString wendal = wendalDomain();
    EXPECT_TRUE(isWendalLongFormAddress(QStringLiteral(" Ada.Lovelace@") + wendal.toUpper()));
    EXPECT_FALSE(isWendalLongFormAddress(QStringLiteral("ada@") + wendal));
    EXPECT_FALSE(isWendalLongFormAddress(QStringLiteral("ada.lovelace@lab.") + wendal));
    EXPECT_FALSE(isWendalLongFormAddress(QStringLiteral("ada.lovelace@hin.orvandel.example")));
    EXPECT_FALSE(isWendalLongFormAddress(QStringLiteral("ada.lovelace")));
}

TEST(InstituteDirectoryTest, SuggestionPrefersAnInstituteOverAConsumerProvider)
{
    const QString wendal = QStringLiteral("ada@") + wendalDomain();
    EXPECT_EQ(suggestedInstitute({QStringLiteral("ada@gmail.com"), wendal}), QStringLiteral("Wendal"));
    EXPECT_EQ(suggestedInstitute({QStringLiteral("x@unknown.example"), QStringLiteral("y@imm.orvandel.example"), wendal}),
              QStringLiteral("IMM"));
    EXPECT_EQ(suggestedInstitute({QStringLiteral("ada@gmail.com"), QStringLiteral("ada@web.de")}),
              QStringLiteral("Private"));
    EXPECT_EQ(suggestedInstitute({}), QString());
    EXPECT_EQ(suggestedInstitute({QStringLiteral("x@unknown.example")}), QString());
}
