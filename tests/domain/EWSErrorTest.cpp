#include "domain/EWSError.h"
#include "domain/Localized.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct DescriptionCase
{
    const char *name;
    EWSError error;
    QString expected;
};

void PrintTo(const DescriptionCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class EWSErrorDescription : public ::testing::TestWithParam<DescriptionCase>
{
};

TEST_P(EWSErrorDescription, GivesTheUserFacingSentence)
{
    EXPECT_EQ(GetParam().error.errorDescription(), GetParam().expected);
    EXPECT_STREQ(GetParam().error.what(), GetParam().expected.toStdString().c_str());
}

const QString kInvalidURLSentence =
    QStringLiteral("Server returned HTTP 400: the request URL is invalid. Use only the bare EWS endpoint, for example ")
    + EWSError::exampleEndpoint() + QStringLiteral(".");

INSTANTIATE_TEST_SUITE_P(
    Cases, EWSErrorDescription,
    ::testing::Values(
        DescriptionCase{"invalidURL", EWSError::invalidURL("htp:/mail"), "\"htp:/mail\" is not a valid URL."},
        DescriptionCase{"invalidURLEmpty", EWSError::invalidURL(""), "\"\" is not a valid URL."},
        DescriptionCase{"signInExpired", EWSError::signInExpired("token revoked"),
                        "The Microsoft 365 sign-in needs to be renewed (token revoked). Open Settings (Ctrl+,) and "
                        "sign in again."},
        DescriptionCase{"mutationLimit", EWSError::mutationLimitExceeded("MoveItem"),
                        "Refused MoveItem: too many mailbox changes in a short time. This safety limit protects your "
                        "mail and calendar from runaway edits — wait a minute and try again."},
        DescriptionCase{"http500WithoutDetail", EWSError::httpError(500, std::nullopt), "Server returned HTTP 500."},
        DescriptionCase{"http500WithDetail", EWSError::httpError(500, QStringLiteral("  Internal error ")),
                        "Server returned HTTP 500.   Internal error "},
        DescriptionCase{"http400Other", EWSError::httpError(400, QStringLiteral("Bad request body")),
                        "Server returned HTTP 400. Bad request body"},
        DescriptionCase{"http400NoDetail", EWSError::httpError(400, std::nullopt), "Server returned HTTP 400."},
        DescriptionCase{"http400InvalidURL", EWSError::httpError(400, QStringLiteral("HTTP Error 400. Invalid URL")),
                        kInvalidURLSentence},
        DescriptionCase{"http400InvalidURLLowerCase", EWSError::httpError(400, QStringLiteral("bad request: invalid url")),
                        kInvalidURLSentence},
        DescriptionCase{"http404InvalidURL", EWSError::httpError(404, QStringLiteral("Invalid URL")),
                        "Server returned HTTP 404. Invalid URL"},
        DescriptionCase{"http401", EWSError::httpError(401, std::nullopt),
                        "Authentication failed (HTTP 401). Check username and password."},
        DescriptionCase{"http401WithDetail", EWSError::httpError(401, QStringLiteral("Invalid URL")),
                        "Authentication failed (HTTP 401). Check username and password."},
        DescriptionCase{"soapFault", EWSError::soapFault("a:ErrorSchemaValidation"),
                        "SOAP fault: a:ErrorSchemaValidation"},
        DescriptionCase{"responseError", EWSError::responseError(" ErrorItemNotFound", "gone "),
                        "EWS error  ErrorItemNotFound: gone "},
        DescriptionCase{"parseFailure", EWSError::parseFailure("missing ItemId"),
                        "Could not parse server response: missing ItemId"},
        DescriptionCase{"notConfigured", EWSError::notConfigured(),
                        "Server URL, username, or password is missing. Open Settings (Ctrl+,) to configure the EWS "
                        "endpoint."},
        DescriptionCase{"authenticationFailed", EWSError::authenticationFailed(),
                        "Authentication failed or the server cancelled the sign-in challenge. Check the username "
                        "format, password, and Exchange version."},
        DescriptionCase{"authSuspended", EWSError::authSuspended(),
                        "Sign-in is paused because the server rejected the password. Update it in Settings (Ctrl+,) "
                        "and use Test Connection to resume."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EWSError, KeepsItsPayloadForInspection)
{
    try {
        throw EWSError::httpError(503, QStringLiteral("busy"));
    } catch (const EWSError &error) {
        EXPECT_EQ(error.kind(), EWSError::Kind::httpError);
        EXPECT_EQ(error.statusCode(), 503);
        EXPECT_EQ(error.detail(), QStringLiteral("busy"));
    }
    const EWSError response = EWSError::responseError("ErrorAccessDenied", "No access");
    EXPECT_EQ(response.kind(), EWSError::Kind::responseError);
    EXPECT_EQ(response.code(), QStringLiteral("ErrorAccessDenied"));
    EXPECT_EQ(response.text(), QStringLiteral("No access"));
    EXPECT_EQ(EWSError::exampleEndpoint().left(8), QStringLiteral("https://"));
    EXPECT_TRUE(EWSError::exampleEndpoint().endsWith(QStringLiteral("/EWS/Exchange.asmx")));
}

TEST(EWSError, SentencesGoThroughTheStringTableWithPayloadsVerbatim)
{
    StringTable::install({{QStringLiteral("SOAP fault: %@"), QStringLiteral("SOAP-Fehler: %@")}});
    EXPECT_EQ(EWSError::soapFault("%@ text").errorDescription(), QStringLiteral("SOAP-Fehler: %@ text"));
    StringTable::install({});
}

} // namespace
