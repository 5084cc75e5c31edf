#include "domain/TeamChannel.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct TextCase
{
    const char *name;
    QString input;
    std::optional<QString> expected;
};

QString times(const QString &text, int count)
{
    return text.repeated(count);
}

// "कि" is one user-perceived character of six UTF-8 bytes.
const QString kDevanagariKi = QStringLiteral("\u0915\u093F");

TEST(TeamChannel, NormalizedName)
{
    const TextCase cases[] = {
        {"hash and blanks dropped", QStringLiteral("  #Lab Meeting "), QStringLiteral("lab-meeting")},
        {"blanks after the hash", QStringLiteral("#  Lab Meeting"), QStringLiteral("lab-meeting")},
        {"runs of separators count once", QStringLiteral("Lab__Meeting--Notes"), QStringLiteral("lab-meeting-notes")},
        {"leading and trailing separators", QStringLiteral("-lab-"), QStringLiteral("lab")},
        {"tab and no-break space separate", QStringLiteral("\u00A0Lab\tMeeting"), QStringLiteral("lab-meeting")},
        {"letters outside ASCII", QStringLiteral("Größe 2"), QStringLiteral("größe-2")},
        {"full lower-case mapping", QStringLiteral("\u0130stanbul"), QStringLiteral("i\u0307stanbul")},
        {"each letter lower-cased alone", QStringLiteral("\u03A3\u0391\u03A3"), QStringLiteral("\u03C3\u03B1\u03C3")},
        {"combining mark kept with its letter", QStringLiteral("E\u0301cole"), QStringLiteral("e\u0301cole")},
        {"other numbers", QStringLiteral("Phase \u00BD"), QStringLiteral("phase-\u00BD")},
        {"trailing line break", QStringLiteral("Lab Meeting\n"), std::nullopt},
        {"line separator inside", QStringLiteral("lab\u2028meeting"), std::nullopt},
        {"next line", QStringLiteral("lab\u0085"), std::nullopt},
        {"full stop", QStringLiteral("lab.meeting"), std::nullopt},
        {"slash", QStringLiteral("lab/meeting"), std::nullopt},
        {"hash inside", QStringLiteral("lab#meeting"), std::nullopt},
        {"two leading hashes", QStringLiteral("##lab"), std::nullopt},
        {"only hyphens", QStringLiteral("---"), std::nullopt},
        {"only a hash", QStringLiteral(" # "), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"emoji", QStringLiteral("lab \U0001F389"), std::nullopt},
        {"48 letters", times(QStringLiteral("a"), 48), times(QStringLiteral("a"), 48)},
        {"49 letters are not shortened", times(QStringLiteral("a"), 49), std::nullopt},
        {"separators dropped before counting", QStringLiteral("-") + times(QStringLiteral("a"), 48) + u' ',
         times(QStringLiteral("a"), 48)},
        {"32 six-byte characters", times(kDevanagariKi, 32), times(kDevanagariKi, 32)},
        {"48 characters over 192 bytes", times(kDevanagariKi, 48), std::nullopt},
    };
    for (const TextCase &row : cases)
        EXPECT_EQ(TeamChannel::normalizedName(row.input), row.expected) << row.name;
}

TEST(TeamChannel, NormalizedDescription)
{
    const TextCase cases[] = {
        {"only blanks", QStringLiteral("   "), QString()},
        {"trimmed", QStringLiteral("  Weekly sync, room 2.14 "), QStringLiteral("Weekly sync, room 2.14")},
        {"tab at the ends is trimmed", QStringLiteral("\tnotes "), QStringLiteral("notes")},
        {"single emoji", QStringLiteral("Done \U0001F44D"), QStringLiteral("Done \U0001F44D")},
        {"tab inside", QStringLiteral("a\tb"), std::nullopt},
        {"trailing line break", QStringLiteral("about\n"), std::nullopt},
        {"carriage return inside", QStringLiteral("a\rb"), std::nullopt},
        {"paragraph separator", QStringLiteral("a\u2029b"), std::nullopt},
        {"soft hyphen", QStringLiteral("co\u00ADop"), std::nullopt},
        {"zero-width space", QStringLiteral("a\u200Bb"), std::nullopt},
        {"emoji joined with a zero-width joiner",
         QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), std::nullopt},
        {"280 characters", times(QStringLiteral("x"), 280), times(QStringLiteral("x"), 280)},
        {"281 characters", times(QStringLiteral("x"), 281), std::nullopt},
        {"186 six-byte characters", times(kDevanagariKi, 186), times(kDevanagariKi, 186)},
        {"187 six-byte characters pass 1120 bytes", times(kDevanagariKi, 187), std::nullopt},
    };
    for (const TextCase &row : cases)
        EXPECT_EQ(TeamChannel::normalizedDescription(row.input), row.expected) << row.name;
}

TeamChannel channel(const QString &id, const QString &name)
{
    return TeamChannel{id, name, QString(), false, false};
}

TEST(TeamChannel, CollidingNamesAreNumberedByIdentifier)
{
    const QList<TeamChannel> channels = {
        channel(QStringLiteral("b"), QStringLiteral("Lab Meeting")),
        channel(QStringLiteral("a"), QStringLiteral("lab-meeting")),
        channel(QStringLiteral("c"), QStringLiteral("general")),
    };
    EXPECT_EQ(TeamChannel::disambiguationOrdinal(channels[1], channels), 1);
    EXPECT_EQ(TeamChannel::disambiguationOrdinal(channels[0], channels), 2);
    EXPECT_EQ(TeamChannel::disambiguationOrdinal(channels[2], channels), std::nullopt);

    // A channel that is not in the list has no number, even when two others
    // share its name.
    EXPECT_EQ(TeamChannel::disambiguationOrdinal(channel(QStringLiteral("z"), QStringLiteral("LAB meeting")),
                                                 channels),
              std::nullopt);
}

TEST(TeamChannel, CollisionKeysAndIdentifierOrderIgnoreEncodingDetails)
{
    // Precomposed and decomposed spellings collide.
    const QList<TeamChannel> accents = {
        channel(QStringLiteral("2"), QStringLiteral("Caf\u00E9")),
        channel(QStringLiteral("1"), QStringLiteral("cafe\u0301")),
    };
    EXPECT_EQ(TeamChannel::disambiguationOrdinal(accents[0], accents), 2);

    // Names that are no valid channel names still collide when they read the
    // same in lower case.
    const QList<TeamChannel> legacy = {
        channel(QStringLiteral("x"), QStringLiteral("Q&A")),
        channel(QStringLiteral("y"), QStringLiteral("q&a")),
        channel(QStringLiteral("w"), QStringLiteral("Q & A")),
    };
    EXPECT_EQ(TeamChannel::disambiguationOrdinal(legacy[1], legacy), 2);
    EXPECT_EQ(TeamChannel::disambiguationOrdinal(legacy[2], legacy), std::nullopt);

    // Identifiers sort by code point: U+FF21 comes before U+1F600, although
    // its UTF-16 unit is greater than the surrogates of U+1F600.
    const QList<TeamChannel> wide = {
        channel(QStringLiteral("\U0001F600"), QStringLiteral("ops")),
        channel(QStringLiteral("\uFF21"), QStringLiteral("Ops")),
    };
    EXPECT_EQ(TeamChannel::disambiguationOrdinal(wide[1], wide), 1);
    EXPECT_EQ(TeamChannel::disambiguationOrdinal(wide[0], wide), 2);
}

} // namespace
