#pragma once

#include <QtGlobal>

#include <limits>

namespace TeamChatLimits {

// A page limit of the largest qint64 reads every row: it is neither clamped
// nor extended by the look-ahead row, which would overflow.
inline constexpr qint64 noLimit = std::numeric_limits<qint64>::max();

} // namespace TeamChatLimits
