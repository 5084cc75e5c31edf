#pragma once

#include "domain/RawValue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The pages of the settings window. The raw text of a page is its title as
// the settings sidebar shows it.
enum class SettingsPage {
    account,
    intelligence,
    folders,
    tags,
    templates,
    actionFilter,
    spam,
    blockedSenders,
    calendar,
    team,
    labManagement,
    sidebar,
    notifications,
    shortcuts,
    advanced,
};

QString toRaw(SettingsPage page);
template<>
std::optional<SettingsPage> fromRaw<SettingsPage>(const QString &raw);

// Every page in declared order.
QList<SettingsPage> allSettingsPages();

inline size_t qHash(SettingsPage page, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(page), seed);
}
