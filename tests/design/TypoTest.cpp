#include "design/Initials.h"
#include "design/Typo.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Sizes = std::array<int, 9>; // micro … hero

struct ScaleCase
{
    std::optional<double> stored;
    Sizes expected;
};

TEST(Typo, PointsFollowTheClampedTextSizeFactor)
{
    const Sizes base{10, 11, 12, 13, 15, 17, 22, 28, 54};
    const Sizes large{12, 13, 14, 15, 17, 20, 25, 32, 62};
    const Sizes larger{13, 14, 16, 17, 20, 22, 29, 36, 70};
    const Sizes largest{14, 15, 17, 18, 21, 24, 31, 39, 76};
    const ScaleCase cases[] = {
        {std::nullopt, base}, {0.0, base},  {-1.0, base},    {0.8, base}, {1.0, base},
        {1.15, large},        {1.3, larger}, {1.4, largest}, {2.0, largest},
    };
    const QList<Typo> styles = allTypos();
    ASSERT_EQ(styles.size(), 9);
    for (const ScaleCase &c : cases) {
        const double factor = TextSizeScale::factor(c.stored);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(points(styles.at(i), factor), c.expected.at(i))
                << "factor " << c.stored.value_or(-99) << " style " << i;
        }
    }
}

TEST(Typo, RawValueIsTheExactBaseSize)
{
    EXPECT_EQ(typoFromRaw(54), Typo::hero);
    EXPECT_EQ(typoFromRaw(10), Typo::micro);
    EXPECT_EQ(typoFromRaw(16), std::nullopt);
    EXPECT_EQ(typoFromRaw(14), std::nullopt);
    EXPECT_EQ(typoFromRaw(12.5), std::nullopt);
    EXPECT_EQ(toRaw(Typo::titleLarge), 22);
}

class StoredTextSize : public TempDirTest
{
};

TEST_F(StoredTextSize, ValuesOfAnotherTypeReadAsUnset)
{
    UserDefaults suite = UserDefaults::atPath(path(QStringLiteral("standard.json")));
    EXPECT_EQ(TextSizeScale::storedFactor(suite), 1.0);
    suite.setNumber(TextSizeScale::kDefaultsKey, 1.3);
    EXPECT_EQ(TextSizeScale::storedFactor(suite), 1.3);
    suite.setString(TextSizeScale::kDefaultsKey, QStringLiteral("1.3"));
    EXPECT_EQ(TextSizeScale::storedFactor(suite), 1.0);
}

TEST(Initials, FromNames)
{
    const struct
    {
        QString name;
        QString expected;
    } cases[] = {
        {QStringLiteral("mail robot"), QStringLiteral("MR")},
        {QStringLiteral("lab"), QStringLiteral("LA")},
        {QStringLiteral("3D printer room"), QStringLiteral("PR")}, // a word starting with a digit is skipped
        {QStringLiteral("#1"), QStringLiteral("#1")},
        {QString(), QString()},
        {QStringLiteral("   "), QStringLiteral("  ")}, // blanks as they are
        {QStringLiteral("Ada King Lovelace"), QStringLiteral("AL")},
        {QStringLiteral("  grace \t hopper\n"), QStringLiteral("GH")},
        {QStringLiteral("x"), QStringLiteral("X")},
        {QStringLiteral("\u00E9mile zola"), QStringLiteral("\u00C9Z")},
        // A character is what the reader sees: an accent that combines stays
        // with its letter.
        {QStringLiteral("e\u0301va"), QStringLiteral("E\u0301V")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Initials::from(c.name), c.expected) << c.name.toStdString();
}

} // namespace
