#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QString>

#include <optional>

// The kind of a user's correction of a tag, recorded for learning.
enum class TagFeedbackEvent {
    added,     // the user added the tag
    removed,   // the user removed the tag
    confirmed, // the user confirmed a tag the language model had suggested
};

QString toRaw(TagFeedbackEvent event);
template<>
std::optional<TagFeedbackEvent> fromRaw<TagFeedbackEvent>(const QString &raw);

inline size_t qHash(TagFeedbackEvent event, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(event), seed);
}
