#include "state/ServerAddressRules.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase
{
    const char *name;
    QString input;
    QString expected;
};

class FirstURL : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(FirstURL, FindsTheAddressPeopleMean)
{
    EXPECT_EQ(ServerAddressRules::firstURL(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FirstURL,
    ::testing::Values(
        AddressCase{"parenthesisedLinkWinsOverAnEarlierOne",
                    QStringLiteral("see http://first.example.org or (https://mail.example.org/ews) now"),
                    QStringLiteral("https://mail.example.org/ews")},
        AddressCase{"otherParenthesesFallBackToTheEarliestLink",
                    QStringLiteral("server (our lab) at HTTPS://Mail.example.org/x and (http://later.example.org)"),
                    QStringLiteral("HTTPS://Mail.example.org/x")},
        AddressCase{"endsBeforeAngleBracket", QStringLiteral("<https://mail.example.org/EWS>"),
                    QStringLiteral("https://mail.example.org/EWS")},
        AddressCase{"endsBeforeLineBreak", QStringLiteral("https://mail.example.org/a\nnext line"),
                    QStringLiteral("https://mail.example.org/a")},
        AddressCase{"plainHttpBeforeHttps", QStringLiteral("a http://one.example b https://two.example"),
                    QStringLiteral("http://one.example")},
        AddressCase{"noAddress", QStringLiteral("mail.example.org"), QStringLiteral("mail.example.org")}),
    [](const auto &info) { return std::string(info.param.name); });

class NormalizedEWSURL : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(NormalizedEWSURL, GivesTheEndpointAddress)
{
    EXPECT_EQ(ServerAddressRules::normalizedEWSURL(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, NormalizedEWSURL,
    ::testing::Values(
        AddressCase{"bareHost", QStringLiteral("  Mail.Example.ORG \n"),
                    QStringLiteral("https://mail.example.org/EWS/Exchange.asmx")},
        AddressCase{"singleWordStaysAsTyped", QStringLiteral(" exchange "), QStringLiteral("exchange")},
        AddressCase{"rootPath", QStringLiteral("HTTPS://Mail.Example.org/"),
                    QStringLiteral("https://mail.example.org/EWS/Exchange.asmx")},
        AddressCase{"serviceDescriptionInMixedCase", QStringLiteral("https://mail.example.org/Owa/EwS/SERVICES.wsdl"),
                    QStringLiteral("https://mail.example.org/Owa/EwS/Exchange.asmx")},
        AddressCase{"trailingSlashAfterEndpoint", QStringLiteral("https://mail.example.org/ews/exchange.ASMX/"),
                    QStringLiteral("https://mail.example.org/ews/exchange.ASMX")},
        AddressCase{"otherPathQueryPortAndUserStay",
                    QStringLiteral("http://ada@Mail.example.org:8443/Custom/Path?x=1#top"),
                    QStringLiteral("http://ada@mail.example.org:8443/Custom/Path?x=1#top")},
        AddressCase{"quotedLinkInText", QStringLiteral("Server: \"https://mail.example.org\""),
                    QStringLiteral("https://mail.example.org/EWS/Exchange.asmx")},
        AddressCase{"angleQuoted", QStringLiteral("<mail.example.org>"),
                    QStringLiteral("https://mail.example.org/EWS/Exchange.asmx")}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
