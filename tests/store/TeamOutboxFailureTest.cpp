#include "store/TeamOutboxFailure.h"

#include <gtest/gtest.h>

namespace {

struct PayloadCase
{
    const char *description;
    const char *payload;
    std::optional<const char *> entityKind;
    std::optional<const char *> operationKind;
    std::optional<const char *> recoverableText;
};

std::optional<std::string> text(const std::optional<QString> &value)
{
    return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
}

std::optional<std::string> text(const std::optional<const char *> &value)
{
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

class TeamOutboxFailureReadingTest : public ::testing::TestWithParam<PayloadCase>
{
};

TEST_P(TeamOutboxFailureReadingTest, ReadsTheEnvelopeWithoutEverFailing)
{
    TeamOutboxFailure failure;
    failure.payload = GetParam().payload;
    EXPECT_EQ(text(failure.entityKind()), text(GetParam().entityKind)) << GetParam().description;
    EXPECT_EQ(text(failure.operationKind()), text(GetParam().operationKind)) << GetParam().description;
    EXPECT_EQ(text(failure.recoverableText()), text(GetParam().recoverableText)) << GetParam().description;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TeamOutboxFailureReadingTest,
    ::testing::Values(
        PayloadCase{"not JSON", "{entity: chat", std::nullopt, std::nullopt, std::nullopt},
        PayloadCase{"not an object", R"(["message","create"])", std::nullopt, std::nullopt, std::nullopt},
        PayloadCase{"a full envelope",
                    R"({"entity":"message","kind":"create","fields":{"body":"Hello lab","title":"T"}})", "message",
                    "create", "Hello lab"},
        PayloadCase{"an empty body gives way to the title",
                    R"({"entity":"task","kind":"update","fields":{"body":"","title":"Order reagents"}})", "task",
                    "update", "Order reagents"},
        PayloadCase{"the first of body, text, title, name, description",
                    R"({"fields":{"description":"d","name":"n","text":"t"}})", std::nullopt, std::nullopt, "t"},
        PayloadCase{"an empty entity is still an entity", R"({"entity":"","kind":7,"fields":{"name":5}})", "",
                    std::nullopt, std::nullopt},
        PayloadCase{"fields as an array", R"({"entity":"note","fields":["body","x"]})", "note", std::nullopt,
                    std::nullopt}));

TEST(TeamOutboxFailure, IsIdentifiedByItsOperationAndComparedFieldByField)
{
    TeamOutboxFailure a;
    a.opID = QStringLiteral("op-1");
    a.statusCode = 410;
    TeamOutboxFailure b = a;
    EXPECT_EQ(a.id(), QStringLiteral("op-1"));
    EXPECT_EQ(a, b);
    b.blockedDependentCount = 2;
    EXPECT_FALSE(a == b);
}

} // namespace
