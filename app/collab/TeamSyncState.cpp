#include "collab/TeamSyncState.h"

#include <algorithm>
#include <cmath>

void TeamTimingSamples::record(double seconds)
{
    durations.append(seconds);
    if (durations.size() > kCapacity)
        durations.remove(0, durations.size() - kCapacity);
}

std::optional<double> TeamTimingSamples::percentile95() const
{
    if (durations.isEmpty())
        return std::nullopt;
    QList<double> sorted = durations;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<qsizetype>(std::ceil(0.95 * static_cast<double>(sorted.size())));
    return sorted.at(std::clamp<qsizetype>(rank, 1, sorted.size()) - 1);
}
