#pragma once

#include "domain/RawValue.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// Which newly synchronised messages raise a notification. The raw text is what
// the setting stores and also the setting's label.
enum class NotificationMode {
    allNew,       // "Every new email"
    actionItems,  // "Only action items"
    selectedTags, // "Only selected tags"
};

QString toRaw(NotificationMode mode);
template<>
std::optional<NotificationMode> fromRaw<NotificationMode>(const QString &raw);

QList<NotificationMode> allNotificationModes();

// The raw text looked up in the string table.
QString label(NotificationMode mode);

inline size_t qHash(NotificationMode mode, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(mode), seed);
}
