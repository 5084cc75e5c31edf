#include "design/QuorvexMarkMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kTolerance = 1e-5;

QList<QPointF> slotPoints(std::initializer_list<int> places)
{
    QList<QPointF> points;
    for (int slot : places)
        points.append(QuorvexMarkFrame::tileSlots().at(slot));
    return points;
}

void expectNear(const QList<QPointF> &actual, const QList<QPointF> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual.at(i).x(), expected.at(i).x(), kTolerance) << "tile " << i;
        EXPECT_NEAR(actual.at(i).y(), expected.at(i).y(), kTolerance) << "tile " << i;
    }
}

TEST(QuorvexMark, TravelEaseClampsAndIsSymmetricAtTheMiddle)
{
    EXPECT_EQ(travelEase(-0.2), 0);
    EXPECT_EQ(travelEase(0), 0);
    EXPECT_EQ(travelEase(1), 1);
    EXPECT_EQ(travelEase(3), 1);
    EXPECT_NEAR(travelEase(0.5), 0.5, 1e-5);
    // Slow start and end: the curve lags early and leads late.
    EXPECT_LT(travelEase(0.2), 0.2);
    EXPECT_GT(travelEase(0.8), 0.8);
}

TEST(QuorvexMark, TilesMoveOneAtATimeIntoTheEmptySlot)
{
    // At phase 0 the tiles stand in slots 0, 1 and 2.
    expectNear(QuorvexMarkFrame{0, 1}.tilePositions(), slotPoints({0, 1, 2}));
    // Step 1 just begun: tile 2 has reached slot 3, tile 1 starts toward slot 2.
    expectNear(QuorvexMarkFrame{1.0 / 12 + 1e-9, 1}.tilePositions(), slotPoints({0, 1, 3}));
    // Past 0.3/0.46 of step 0 the moving tile rests at its destination.
    expectNear(QuorvexMarkFrame{(0.3 / 0.46 + 0.01) / 12, 1}.tilePositions(), slotPoints({0, 1, 3}));
    // Half-way through the travel of step 0: tile 2 between slots 2 and 3.
    const QList<QPointF> midway = QuorvexMarkFrame{(0.15 / 0.46) / 12, 1}.tilePositions();
    EXPECT_NEAR(midway.at(2).x(), 11, 1e-3);
    EXPECT_NEAR(midway.at(2).y(), 18, kTolerance);
    // After three steps every tile has moved once: 1→2, 0→1, 2→3.
    expectNear(QuorvexMarkFrame{3.0 / 12 + 1e-9, 1}.tilePositions(), slotPoints({1, 2, 3}));
    // After twelve steps the arrangement repeats.
    expectNear(QuorvexMarkFrame{0.999999, 1}.tilePositions(), QuorvexMarkFrame{11.999999 / 12, 1}.tilePositions());
}

TEST(QuorvexMark, ClockFadesInWhileRunningAndOutWhileSettling)
{
    const auto motion = QuorvexMarkMotion::openCircuit;
    EXPECT_EQ(QuorvexMarkClock{}.sample(5, motion), std::make_pair(0.0, 0.0));
    EXPECT_EQ(QuorvexMarkClock::running(1, 0, 0).sample(std::numeric_limits<double>::infinity(), motion),
              std::make_pair(0.0, 0.0));

    const QuorvexMarkClock running = QuorvexMarkClock::running(10, 0.25, 0.2);
    auto [phase, activity] = running.sample(10, motion);
    EXPECT_DOUBLE_EQ(phase, 0.25);
    EXPECT_DOUBLE_EQ(activity, 0.2);
    std::tie(phase, activity) = running.sample(10.11, motion); // half the fade: smoothstep 0.5
    EXPECT_NEAR(activity, 0.2 + 0.8 * 0.5, 1e-12);
    std::tie(phase, activity) = running.sample(12.4, motion);
    EXPECT_DOUBLE_EQ(activity, 1.0);
    EXPECT_NEAR(phase, 1.25, 1e-12); // one cycle of 2.4 s later; grows without bound
    std::tie(phase, activity) = running.sample(9, motion); // before the start counts as no time
    EXPECT_DOUBLE_EQ(phase, 0.25);
    EXPECT_NEAR(QuorvexMarkClock::running(0, 0, 0).sample(5.52, QuorvexMarkMotion::makeWay).first, 1.0, 1e-12);

    const QuorvexMarkClock settling = QuorvexMarkClock::settling(20, 0.6, 0.8);
    std::tie(phase, activity) = settling.sample(20.24, motion);
    EXPECT_DOUBLE_EQ(phase, 0.6);
    EXPECT_NEAR(activity, 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(settling.sample(20.48, motion).second, 0.0);
}

TEST(QuorvexMark, PlaybackFollowsBusyAndEnabled)
{
    const auto circuit = QuorvexMarkMotion::openCircuit;
    QuorvexMarkPlayback playback;
    using Follow = QuorvexMarkPlayback::Follow;
    using State = QuorvexMarkClock::State;

    EXPECT_EQ(playback.update(true, true, circuit, 100), Follow::nothing);
    EXPECT_EQ(playback.clock(), QuorvexMarkClock::running(100, 0, 0));
    EXPECT_TRUE(playback.isAnimating(true));

    // Turning idle freezes the phase and starts a 0.48 s fade-out.
    EXPECT_EQ(playback.update(false, true, circuit, 101.2), Follow::settleAfterDelay);
    EXPECT_EQ(playback.clock().state, State::settling);
    EXPECT_NEAR(playback.clock().phase, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(playback.clock().activity, 1.0);

    // Busy again within the fade: resumes from the current fade level.
    EXPECT_EQ(playback.update(true, true, circuit, 101.44), Follow::nothing);
    EXPECT_EQ(playback.clock().state, State::running);
    EXPECT_NEAR(playback.clock().activity, 0.5, 1e-12);
    EXPECT_NEAR(playback.clock().phase, 0.5, 1e-12);
    EXPECT_NEAR(playback.frame(true, true, circuit, 101.44).activity, 0.5, 1e-12);

    // The fade-out ends in idle, which needs no redraws.
    playback.update(false, true, circuit, 102);
    playback.settleDelayElapsed();
    EXPECT_EQ(playback.clock().state, State::idle);
    EXPECT_FALSE(playback.isAnimating(true));
    EXPECT_EQ(playback.update(false, true, circuit, 103), Follow::nothing);
}

TEST(QuorvexMark, ChangingTheMotionRestartsFromPhaseZero)
{
    QuorvexMarkPlayback playback;
    playback.update(true, true, QuorvexMarkMotion::openCircuit, 0);
    playback.update(true, true, QuorvexMarkMotion::makeWay, 3.0);
    EXPECT_EQ(playback.clock(), QuorvexMarkClock::running(3.0, 0, 0));
    EXPECT_EQ(playback.frame(true, true, QuorvexMarkMotion::makeWay, 3.0), (QuorvexMarkFrame{0, 0}));
}

TEST(QuorvexMark, DisabledMarkShowsAStillFrameAndStopsTheClock)
{
    QuorvexMarkPlayback playback;
    playback.update(true, true, QuorvexMarkMotion::openCircuit, 0);
    // Reduce motion, hidden or inactive: the clock stops at once.
    EXPECT_EQ(playback.update(true, false, QuorvexMarkMotion::openCircuit, 1), QuorvexMarkPlayback::Follow::nothing);
    EXPECT_EQ(playback.clock().state, QuorvexMarkClock::State::idle);
    EXPECT_FALSE(playback.isAnimating(false));
    // A busy mark shows the motion at full strength at phase 0; an idle one the symbol.
    EXPECT_EQ(playback.frame(true, false, QuorvexMarkMotion::openCircuit, 1), (QuorvexMarkFrame{0, 1}));
    EXPECT_EQ(playback.frame(false, false, QuorvexMarkMotion::openCircuit, 1), (QuorvexMarkFrame{0, 0}));
}

TEST(QuorvexMark, FrameKeepsOnlyTheFractionOfThePhase)
{
    QuorvexMarkPlayback playback;
    playback.update(true, true, QuorvexMarkMotion::openCircuit, 0);
    const QuorvexMarkFrame frame = playback.frame(true, true, QuorvexMarkMotion::openCircuit, 2.4 * 3.25);
    EXPECT_NEAR(frame.phase, 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(frame.activity, 1.0);
}

} // namespace
