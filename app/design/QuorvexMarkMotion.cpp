#include "design/QuorvexMarkMotion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStepsPerCycle = 12;
// A tile travels during the first 0.3 / 0.46 of its step and rests after.
constexpr double kTravelShare = 0.3 / 0.46;

double smoothstep(double x)
{
    return x * x * (3 - 2 * x);
}

QPointF interpolate(const QPointF &from, const QPointF &to, double progress)
{
    return from + (to - from) * progress;
}

} // namespace

namespace QuorvexMarkTiming {

double cycleSeconds(QuorvexMarkMotion motion)
{
    return motion == QuorvexMarkMotion::openCircuit ? 2.4 : 5.52;
}

} // namespace QuorvexMarkTiming

double travelEase(double x)
{
    if (!(x > 0))
        return 0;
    if (x >= 1)
        return 1;
    const auto curveX = [](double t) {
        return 3 * (1 - t) * (1 - t) * t * 0.65 + 3 * (1 - t) * t * t * 0.35 + t * t * t;
    };
    double lower = 0;
    double upper = 1;
    for (int halving = 0; halving < 20; ++halving) {
        const double middle = (lower + upper) / 2;
        if (x > curveX(middle))
            lower = middle;
        else
            upper = middle;
    }
    const double t = (lower + upper) / 2;
    return 3 * (1 - t) * t * t + t * t * t;
}

QList<QPointF> QuorvexMarkFrame::tileSlots()
{
    return {QPointF(4, 4), QPointF(18, 4), QPointF(18, 18), QPointF(4, 18)};
}

QList<QPointF> QuorvexMarkFrame::tilePositions() const
{
    const QList<QPointF> places = tileSlots();
    const double cyclePhase = std::isfinite(phase) && phase > 0 ? phase - std::floor(phase) : 0.0;
    const double steps = cyclePhase * kStepsPerCycle;
    const int step = int(steps);

    int tileSlot[3] = {0, 1, 2};
    for (int i = 0; i < step; ++i) {
        int &slot = tileSlot[2 - i % 3];
        slot = (slot + 1) % 4;
    }

    const int moving = 2 - step % 3;
    const double progress = travelEase(std::min(1.0, (steps - step) / kTravelShare));
    QList<QPointF> positions;
    for (int tile = 0; tile < 3; ++tile) {
        const QPointF here = places.at(tileSlot[tile]);
        positions.append(tile == moving ? interpolate(here, places.at((tileSlot[tile] + 1) % 4), progress) : here);
    }
    return positions;
}

QuorvexMarkClock QuorvexMarkClock::running(double started, double phase, double activity)
{
    return QuorvexMarkClock{State::running, started, phase, activity};
}

QuorvexMarkClock QuorvexMarkClock::settling(double started, double phase, double activity)
{
    return QuorvexMarkClock{State::settling, started, phase, activity};
}

std::pair<double, double> QuorvexMarkClock::sample(double now, QuorvexMarkMotion motion) const
{
    if (!std::isfinite(now) || state == State::idle)
        return {0, 0};
    if (state == State::running) {
        const double elapsed = std::max(0.0, now - started);
        const double fade = std::clamp(elapsed / QuorvexMarkTiming::kFadeInSeconds, 0.0, 1.0);
        return {phase + elapsed / QuorvexMarkTiming::cycleSeconds(motion),
                activity + (1 - activity) * smoothstep(fade)};
    }
    const double fade = std::clamp((now - started) / QuorvexMarkTiming::kSettleSeconds, 0.0, 1.0);
    return {phase, activity * (1 - smoothstep(fade))};
}

QuorvexMarkPlayback::Follow QuorvexMarkPlayback::update(bool busy, bool enabled, QuorvexMarkMotion motion,
                                                        double now)
{
    if (!enabled) {
        m_clock = {};
        return Follow::nothing;
    }
    if (motion != m_clockMotion) {
        m_clock = {};
        m_clockMotion = motion;
    }
    if (!std::isfinite(now)) {
        m_clock = {};
        return Follow::nothing;
    }
    if (busy) {
        // A restart during a fade-out continues from where the fade stands.
        if (m_clock.state != QuorvexMarkClock::State::running) {
            const auto [phase, activity] = m_clock.sample(now, motion);
            m_clock = QuorvexMarkClock::running(now, phase, activity);
        }
        return Follow::nothing;
    }
    if (m_clock.state == QuorvexMarkClock::State::running) {
        const auto [phase, activity] = m_clock.sample(now, motion);
        m_clock = QuorvexMarkClock::settling(now, phase, activity);
    }
    return m_clock.state == QuorvexMarkClock::State::idle ? Follow::nothing : Follow::settleAfterDelay;
}

void QuorvexMarkPlayback::settleDelayElapsed()
{
    m_clock = {};
}

QuorvexMarkFrame QuorvexMarkPlayback::frame(bool busy, bool enabled, QuorvexMarkMotion motion, double now) const
{
    if (!enabled)
        return QuorvexMarkFrame{0, busy ? 1.0 : 0.0};
    const auto [phase, activity] = m_clock.sample(now, motion);
    if (!std::isfinite(phase) || !std::isfinite(activity) || !(activity > 0))
        return QuorvexMarkFrame{0, 0};
    return QuorvexMarkFrame{phase - std::floor(phase), std::min(activity, 1.0)};
}
