#pragma once

#include <QList>
#include <QPointF>

#include <utility>

// The timing of the animated brand mark, apart from its drawing: which frame
// to draw at a given moment, and how the motion fades in and out when the mark
// turns busy or idle. Times are seconds of a clock that keeps counting while
// the computer sleeps (Clock::continuousNow).

enum class QuorvexMarkMotion {
    openCircuit, // a gap runs around a rounded outline
    makeWay,     // three tiles slide around a 2 × 2 grid, one at a time
};

namespace QuorvexMarkTiming {
inline constexpr double kFadeInSeconds = 0.22;
inline constexpr double kSettleSeconds = 0.48;
// One full cycle of the motion.
double cycleSeconds(QuorvexMarkMotion motion);
} // namespace QuorvexMarkTiming

// The cubic Bézier timing curve (0.65, 0) (0.35, 1) of a tile's travel; 0 at
// or below 0, 1 at or above 1.
double travelEase(double x);

// One drawable state of the mark.
struct QuorvexMarkFrame
{
    double phase = 0;    // position in the cycle, 0 ≤ phase < 1 when drawn
    double activity = 0; // 0: the still symbol, 1: the motion alone

    // The four places of the tiles in the 32 × 32 design square, clockwise.
    static QList<QPointF> tileSlots();
    // Where the three tiles of `makeWay` stand at this phase, tiles 0, 1, 2.
    QList<QPointF> tilePositions() const;

    friend bool operator==(const QuorvexMarkFrame &, const QuorvexMarkFrame &) = default;
};

struct QuorvexMarkClock
{
    enum class State { idle, running, settling };

    State state = State::idle;
    double started = 0;  // when this state began
    double phase = 0;    // the phase it began with
    double activity = 0; // the activity it began with

    static QuorvexMarkClock running(double started, double phase, double activity);
    static QuorvexMarkClock settling(double started, double phase, double activity);

    // (phase, activity) at `now`: fading in over 0.22 s while running with the
    // phase growing, fading out over 0.48 s with the phase frozen while
    // settling; (0, 0) when idle or when `now` is not finite.
    std::pair<double, double> sample(double now, QuorvexMarkMotion motion) const;

    friend bool operator==(const QuorvexMarkClock &, const QuorvexMarkClock &) = default;
};

// The mark's playback: what happens to the clock when the mark turns busy or
// idle, or stops being drawn. Waiting is left to the caller: when `update`
// asks for it, the caller calls `settleDelayElapsed` 0.48 s later unless
// `update` ran again in between.
class QuorvexMarkPlayback
{
public:
    enum class Follow { nothing, settleAfterDelay };

    // `enabled`: shown, the application active and motion not reduced.
    Follow update(bool busy, bool enabled, QuorvexMarkMotion motion, double now);
    void settleDelayElapsed();

    // The frame to draw at `now`.
    QuorvexMarkFrame frame(bool busy, bool enabled, QuorvexMarkMotion motion, double now) const;
    // Whether redraws are needed at all: an idle mark costs nothing.
    bool isAnimating(bool enabled) const { return enabled && m_clock.state != QuorvexMarkClock::State::idle; }

    const QuorvexMarkClock &clock() const { return m_clock; }
    void reset() { m_clock = {}; }

private:
    QuorvexMarkClock m_clock;
    QuorvexMarkMotion m_clockMotion = QuorvexMarkMotion::openCircuit;
};
