#pragma once

#include "domain/RawValue.h"

#include <QString>

#include <optional>

// Which new team chat messages post a notification. Stored by its text.
enum class TeamChatNotificationMode {
    all,      // "All messages"
    mentions, // "Mentions only"
    muted,    // "None"
};

QString toRaw(TeamChatNotificationMode mode);
template<>
std::optional<TeamChatNotificationMode> fromRaw<TeamChatNotificationMode>(const QString &raw);
