// The pure rules of the root view and the main interface, on tables.

#include "shell/core/LaunchDetail.h"
#include "shell/core/MainInterfaceIdentity.h"
#include "shell/core/PaneResizeRules.h"
#include "shell/core/RootOverlay.h"
#include "shell/core/SpaceMountRule.h"
#include "shell/core/SpaceRefresh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QSet<QString> kNoAddons;
const QSet<QString> kBothAddons{QStringLiteral("projects"), QStringLiteral("notepad")};

} // namespace

TEST(SpaceMountRuleTest, SelectedOrVisitedSpacesMountAndDisabledAddonsNeverDo)
{
    struct Case
    {
        AppMode mode;
        AppMode selected;
        QSet<QString> enabled;
        QSet<QString> visited;
        bool mounts;
    };
    const QList<Case> cases{
        {AppMode::today, AppMode::today, kNoAddons, {}, true},                       // selected
        {AppMode::mail, AppMode::today, kNoAddons, {"today"}, false},                // never visited
        {AppMode::mail, AppMode::today, kNoAddons, {"today", "mail"}, true},         // kept
        {AppMode::notepad, AppMode::notepad, kNoAddons, {"notepad"}, false},         // add-on off, even selected
        {AppMode::notepad, AppMode::today, kBothAddons, {"notepad"}, true},          // add-on on, visited
        {AppMode::notepad, AppMode::today, kBothAddons, {}, false},                  // add-on on, not visited
        {AppMode::projects, AppMode::projects, kNoAddons, {}, false},                // add-on off
        {AppMode::projects, AppMode::projects, kBothAddons, {}, true},               // add-on on, selected
        {AppMode::addons, AppMode::mail, kNoAddons, {"addons"}, true},               // not add-on bound
        {AppMode::teamChat, AppMode::mail, kNoAddons, {"teamchat"}, false},          // raw names are exact
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shouldMount(c.mode, c.selected, c.enabled, c.visited), c.mounts)
            << toRaw(c.mode).toStdString() << " selected " << toRaw(c.selected).toStdString();
    }
}

TEST(SpaceRefreshRuleTest, ReviewQueueReloadsOnlyWhenItsLengthIsOff)
{
    struct Case
    {
        bool snoozed;
        qsizetype queued;
        qint64 due;
        bool reloads;
    };
    const QList<Case> cases{
        {true, 0, 40, true},     // snoozed included, empty
        {true, 3, 40, false},    // snoozed included, not empty
        {false, 200, 250, false}, // capped at 200
        {false, 150, 250, true},
        {false, 12, 12, false},
        {false, 11, 12, true},
        {false, 0, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpaceRefresh::reviewQueueNeedsReload(c.snoozed, c.queued, c.due), c.reloads)
            << c.snoozed << " " << c.queued << " " << c.due;
}

TEST(MainInterfaceIdentityTest, ScaleIsClampedAndWrittenInShortestForm)
{
    struct Case
    {
        std::optional<double> stored;
        QString identity;
    };
    const QList<Case> cases{
        {std::nullopt, "1.0-standard"},
        {0.0, "1.0-standard"},
        {-2.0, "1.0-standard"},
        {0.8, "1.0-standard"},
        {1.0, "1.0-standard"},
        {1.25, "1.25-standard"},
        {1.4, "1.4-standard"},
        {1.6, "1.4-standard"},
        {std::numeric_limits<double>::quiet_NaN(), "1.0-standard"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MainInterfaceIdentity::identity(c.stored, QStringLiteral("standard")), c.identity);
    EXPECT_EQ(MainInterfaceIdentity::identity(1.2, QStringLiteral("hc-Purple-Magenta")),
              QStringLiteral("1.2-hc-Purple-Magenta"));
}

TEST(RootOverlayRulesTest, PriorityBlurAndDisabling)
{
    RootOverlayRequests none;
    EXPECT_EQ(RootOverlayRules::chosen(none), RootOverlay::none);
    EXPECT_FALSE(RootOverlayRules::disablesInterface(none));

    RootOverlayRequests paletteAndUpdate;
    paletteAndUpdate.showCommandPalette = true;
    paletteAndUpdate.updatePresented = true;
    EXPECT_EQ(RootOverlayRules::chosen(paletteAndUpdate), RootOverlay::softwareUpdate);
    EXPECT_TRUE(RootOverlayRules::blursInterface(paletteAndUpdate));
    EXPECT_TRUE(RootOverlayRules::disablesInterface(paletteAndUpdate));

    RootOverlayRequests palette;
    palette.showCommandPalette = true;
    palette.showShortcutHelp = true;
    palette.showNotebookCapture = true;
    EXPECT_EQ(RootOverlayRules::chosen(palette), RootOverlay::commandPalette);
    EXPECT_FALSE(RootOverlayRules::blursInterface(palette));
    EXPECT_TRUE(RootOverlayRules::disablesInterface(palette));

    RootOverlayRequests searchOverCapture;
    searchOverCapture.showGlobalSearch = true;
    searchOverCapture.showNotebookCapture = true;
    searchOverCapture.showShortcutHelp = true;
    EXPECT_EQ(RootOverlayRules::chosen(searchOverCapture), RootOverlay::globalSearch);
    searchOverCapture.showGlobalSearch = false;
    EXPECT_EQ(RootOverlayRules::chosen(searchOverCapture), RootOverlay::notebookCapture);
    searchOverCapture.showNotebookCapture = false;
    EXPECT_EQ(RootOverlayRules::chosen(searchOverCapture), RootOverlay::shortcutHelp);

    // The recap flag without its figures shows no recap but still blurs.
    RootOverlayRequests recapWithoutFigures;
    recapWithoutFigures.showWeeklyRecap = true;
    recapWithoutFigures.showShortcutHelp = true;
    EXPECT_EQ(RootOverlayRules::chosen(recapWithoutFigures), RootOverlay::shortcutHelp);
    EXPECT_TRUE(RootOverlayRules::blursInterface(recapWithoutFigures));
    recapWithoutFigures.hasWeeklyRecap = true;
    EXPECT_EQ(RootOverlayRules::chosen(recapWithoutFigures), RootOverlay::weeklyRecap);
}

TEST(UpdateFooterRulesTest, FooterAndToastPaddingFollowThePhase)
{
    AppUpdatePhase downloading;
    downloading.kind = AppUpdatePhase::Kind::downloading;
    struct Case
    {
        AppMode mode;
        AppUpdatePhase::Kind phase;
        bool presented;
        bool footer;
        int padding;
    };
    using K = AppUpdatePhase::Kind;
    const QList<Case> cases{
        {AppMode::intelligence, K::downloading, false, false, 16},
        {AppMode::mail, K::downloading, false, true, 68},
        {AppMode::mail, K::downloading, true, false, 68},
        {AppMode::mail, K::installing, false, true, 68},
        {AppMode::mail, K::notice, false, false, 16},
        {AppMode::mail, K::idle, false, false, 16},
        {AppMode::mail, K::checking, false, false, 16},
        {AppMode::mail, K::available, false, false, 16},
    };
    for (const Case &c : cases) {
        AppUpdatePhase phase;
        phase.kind = c.phase;
        EXPECT_EQ(UpdateFooterRules::showsFooter(c.mode, phase, c.presented), c.footer) << int(c.phase);
        EXPECT_EQ(UpdateFooterRules::toastBottomPadding(c.mode, phase), c.padding) << int(c.phase);
    }
}

TEST(LaunchDetailTest, DetailLineAndCounter)
{
    EXPECT_EQ(LaunchDetail::loadingDetail(0, ConnectionStatus::loading(QStringLiteral("Loading your mailbox…"))),
              QStringLiteral("Loading your mailbox…"));
    for (const ConnectionStatus &status : {ConnectionStatus::idle(), ConnectionStatus::connected(QStringLiteral("x")),
                                           ConnectionStatus::failed(QStringLiteral("y"))})
        EXPECT_EQ(LaunchDetail::loadingDetail(0, status), QStringLiteral("Opening your mailbox…"));
    EXPECT_EQ(LaunchDetail::loadingDetail(1, ConnectionStatus::loading(QStringLiteral("Restoring"))),
              QStringLiteral("Loading messages…"));
    // One ellipsis character, not three full stops.
    EXPECT_TRUE(LaunchDetail::openingText.endsWith(QChar(0x2026)));
    EXPECT_EQ(LaunchDetail::counterText(12345), QStringLiteral("12345"));
}

TEST(PaneResizeRulesTest, DragsClampWithoutDriftAndKeysFollowTheDirection)
{
    const PaneWidthRange range{320, 520};
    // Past the lower bound and back: widening starts where the proposal
    // re-enters the range.
    EXPECT_EQ(PaneResizeRules::dragged(400, -200, 1, range), 320);
    EXPECT_EQ(PaneResizeRules::dragged(400, -90, 1, range), 320);
    EXPECT_EQ(PaneResizeRules::dragged(400, -70, 1, range), 330);
    // A handle on the leading edge of a trailing pane widens to the left.
    EXPECT_EQ(PaneResizeRules::dragged(400, -40, -1, range), 440);
    EXPECT_EQ(PaneResizeRules::arrowStep(PaneResizeRules::ArrowKey::right, -1), -16);
    EXPECT_EQ(PaneResizeRules::arrowStep(PaneResizeRules::ArrowKey::left, -1), 16);
    for (double direction : {1.0, -1.0}) {
        EXPECT_EQ(PaneResizeRules::arrowStep(PaneResizeRules::ArrowKey::up, direction), 16);
        EXPECT_EQ(PaneResizeRules::arrowStep(PaneResizeRules::ArrowKey::down, direction), -16);
    }
    EXPECT_EQ(PaneResizeRules::adjusted(520, 16, range), 520);
    EXPECT_EQ(PaneResizeRules::adjusted(std::numeric_limits<double>::infinity(), 16, range), 336);
    EXPECT_EQ(PaneResizeRules::accessibilityValue(355.9, range), QStringLiteral("355 points"));
    EXPECT_EQ(PaneResizeRules::accessibilityValue(600, range), QStringLiteral("520 points"));
}
