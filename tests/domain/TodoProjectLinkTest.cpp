#include "RawTextCases.h"

#include "domain/TodoProjectLink.h"

#include <gtest/gtest.h>

namespace {

using TodoProjectLinkKind = TodoProjectLink::Kind;

const TodoProjectLink kUnavailable{TodoProjectLinkKind::unavailable, "", "", ""};

TEST(TodoProjectLink, KindTextsAreTheCaseNames)
{
    expectRawTexts<TodoProjectLinkKind>({{TodoProjectLinkKind::none, "none"},
                          {TodoProjectLinkKind::privateGrant, "privateGrant"},
                          {TodoProjectLinkKind::sharedProject, "sharedProject"},
                          {TodoProjectLinkKind::unavailable, "unavailable"}},
                         {"PrivateGrant", "private_grant", "None"});
}

TEST(TodoProjectLink, EncodesCompactSortedWithEscapedSlashes)
{
    EXPECT_EQ((TodoProjectLink{TodoProjectLinkKind::privateGrant, "G-12", "", ""}).encoded(),
              QString(R"({"id":"G-12","kind":"privateGrant","serverURL":"","workspaceID":""})"));
    EXPECT_EQ((TodoProjectLink{TodoProjectLinkKind::sharedProject, "P-3", "https://lab.example.org/api", "W1"}).encoded(),
              QString(R"({"id":"P-3","kind":"sharedProject","serverURL":"https:\/\/lab.example.org\/api","workspaceID":"W1"})"));
    EXPECT_EQ((TodoProjectLink{TodoProjectLinkKind::none, "", "", ""}).encoded(),
              QString(R"({"id":"","kind":"none","serverURL":"","workspaceID":""})"));
}

TEST(TodoProjectLink, EveryKindRoundTrips)
{
    const TodoProjectLink links[] = {
        {TodoProjectLinkKind::none, "", "", ""},
        {TodoProjectLinkKind::privateGrant, "G-12", "", ""},
        {TodoProjectLinkKind::sharedProject, "P-3", "https://lab.example.org/a\\b/", "W1"},
        {TodoProjectLinkKind::unavailable, "G-9", "", ""},
        {TodoProjectLinkKind::privateGrant, QString::fromUtf8("Förder \"7\""), "", ""},
    };
    for (const TodoProjectLink &link : links)
        EXPECT_EQ(TodoProjectLink::decode(link.encoded()), link) << link.encoded().toStdString();
}

struct DecodeCase
{
    const char *name;
    std::optional<QString> text;
    std::optional<TodoProjectLink> expected;
};

class TodoProjectLinkDecode : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(TodoProjectLinkDecode, NeverFailsAndMarksUnreadableTextUnavailable)
{
    const DecodeCase &c = GetParam();
    EXPECT_EQ(TodoProjectLink::decode(c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TodoProjectLinkDecode,
    ::testing::Values(
        DecodeCase{"noText", std::nullopt, std::nullopt},
        DecodeCase{"emptyText", QString(""), kUnavailable},
        DecodeCase{"jsonNull", QString("null"), kUnavailable},
        DecodeCase{"notJson", QString("G-12"), kUnavailable},
        DecodeCase{"kindInOtherCase", QString(R"({"id":"G-12","kind":"PrivateGrant","serverURL":"","workspaceID":""})"),
                   kUnavailable},
        DecodeCase{"missingWorkspace", QString(R"({"id":"P-3","kind":"sharedProject","serverURL":"S"})"), kUnavailable},
        DecodeCase{"idNotText", QString(R"({"id":12,"kind":"privateGrant","serverURL":"","workspaceID":""})"),
                   kUnavailable},
        // The store rewrites links with SQLite's JSON functions: other member
        // order, unescaped slashes and extra members must still read.
        DecodeCase{"rewrittenByTheStore",
                   QString(R"({"workspaceID":"W1","serverURL":"https://s/x","kind":"sharedProject","id":"P-3","note":1})"),
                   TodoProjectLink{TodoProjectLinkKind::sharedProject, "P-3", "https://s/x", "W1"}}),
    [](const ::testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

TEST(TodoProjectLink, IdsDifferingInLetterCaseAreDifferentLinks)
{
    const TodoProjectLink upper{TodoProjectLinkKind::privateGrant, "G-12", "", ""};
    const TodoProjectLink lower{TodoProjectLinkKind::privateGrant, "g-12", "", ""};
    EXPECT_NE(upper, lower);
    EXPECT_EQ(QSet<TodoProjectLink>({upper, lower, upper}).size(), 2);
}

} // namespace
