#include "QtPrinters.h"

#include "lab/TeamPlasmidDocument.h"

#include <gtest/gtest.h>

namespace {

const QString kMap = QStringLiteral("```plasmid {\"name\":\"pUC19\"}\nLOCUS pUC19 2686 bp\nORIGIN\n```");
const QString kOther = QStringLiteral("```plasmid {\"name\":\"pET\"}\nLOCUS pET 5369 bp\n```");

bool preserved(const QString &before, const QString &after)
{
    try {
        TeamPlasmidDocument::immutableSnapshotsPreserved(before, after);
        return true;
    } catch (const TeamPlasmidDocument::ValidationError &) {
        return false;
    }
}

TEST(TeamPlasmidSnapshotsTest, SentMapsMustSurviveAnEditUnchanged)
{
    struct Case
    {
        const char *name;
        QString before;
        QString after;
        bool accepted;
    };
    const Case cases[] = {
        {"prose edited around the map", QStringLiteral("See:\n") + kMap, QStringLiteral("Look here:\n") + kMap + "\nok",
         true},
        {"map duplicated", kMap, kMap + "\n" + kMap, true},
        {"maps reordered, one added", kMap + "\n" + kOther, kOther + "\n" + kMap + "\n" + kOther, true},
        {"no map before", QStringLiteral("plain"), QStringLiteral("changed"), true},
        {"unclosed fence is not protected", QStringLiteral("```plasmid {}\nLOCUS"), QStringLiteral("gone"), true},
        {"other kinds are not protected", QStringLiteral("```dna\nACGT\n```"), QString(), true},
        {"one letter of the map changed", kMap,
         QString(kMap).replace(QStringLiteral("2686"), QStringLiteral("2687")), false},
        {"card name changed", kMap,
         QString(kMap).replace(QStringLiteral("pUC19\"}"), QStringLiteral("pUC18\"}")), false},
        {"map removed", kMap, QStringLiteral("no map"), false},
        {"one of two identical maps removed", kMap + "\n" + kMap, kMap, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preserved(c.before, c.after), c.accepted);
    }
}

TEST(TeamPlasmidSnapshotsTest, AFenceClosesOnlyWithAtLeastItsOwnRun)
{
    const QString longFence = QStringLiteral("````plasmid {}\nA\n```\nB\n````");
    EXPECT_TRUE(preserved(longFence, longFence));
    EXPECT_FALSE(preserved(longFence, QStringLiteral("````plasmid {}\nA\n```\nC\n````")));
}

} // namespace
