#include "collab/TeamHybridClock.h"

#include <gtest/gtest.h>

namespace {

TEST(TeamHybridClockTest, acceptsOnlyWellFormedStamps)
{
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("1772442000000-0000-dev"), true},
        {QStringLiteral("1772442000000-00af-d"), true},
        {QStringLiteral("1772442000000-0000-dev~!"), true},
        {QStringLiteral("1772442000000-0000-"), false},     // no device
        {QStringLiteral("1772442000000-00AF-dev"), false},  // upper-case counter
        {QStringLiteral("177244200000x-0000-dev"), false},
        {QStringLiteral("1772442000000_0000-dev"), false},
        {QStringLiteral("1772442000000-0000-de v"), false},
        {QStringLiteral("1772442000000-0000-d\u00e9v"), false},
        {QStringLiteral("1772442000000-0000-") + QString(493, QLatin1Char('d')), true}, // 512 bytes
        {QStringLiteral("1772442000000-0000-") + QString(494, QLatin1Char('d')), false},
    };
    for (const auto &[stamp, valid] : cases)
        EXPECT_EQ(TeamHybridClock::validated(std::optional<QString>(stamp)).has_value(), valid) << stamp.toStdString();
    EXPECT_FALSE(TeamHybridClock::validated(std::optional<QString>()));
    EXPECT_FALSE(TeamHybridClock::validated(QJsonValue(1772442000000.0)));
    EXPECT_EQ(TeamHybridClock::validated(QJsonValue(QStringLiteral("1772442000000-0000-dev"))),
              QStringLiteral("1772442000000-0000-dev"));
    EXPECT_EQ(TeamHybridClock::devicePart(QStringLiteral("1772442000000-0000-dev-7")), QStringLiteral("dev-7"));
}

} // namespace
