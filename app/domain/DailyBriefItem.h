#pragma once

#include "domain/Hashing.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// One ranked task of a daily brief.
struct DailyBriefItem
{
    QString todoId; // TodoItem::id
    QString reason; // one line: why the task is on the brief
    // The task as it was when the brief was made, so a later change shows.
    std::optional<QString> sourceTaskFingerprint;

    bool operator==(const DailyBriefItem &) const = default;

    // {"todoId", "reason", "sourceTaskFingerprint"}; the last key is left out
    // when absent and may be missing or null when read. Throws DecodingError.
    QJsonObject toJson() const;
    static DailyBriefItem fromJson(const QJsonObject &object);

    // The stored form of a brief's items: one array in rank order. Any bad
    // element fails the whole array.
    static QJsonArray toJsonArray(const QList<DailyBriefItem> &items);
    static QList<DailyBriefItem> fromJsonArray(const QJsonArray &array);
};

inline size_t qHash(const DailyBriefItem &item, size_t seed = 0) noexcept
{
    return Hashing::combine(seed, item.todoId, item.reason, item.sourceTaskFingerprint);
}
