#pragma once

#include "domain/RawValue.h"

#include <QList>
#include <QString>

#include <optional>

// The collaboration features that synchronise separately. The raw texts are
// the outbox's "feature" values and the <feature> of the per-account
// preference keys.
enum class TeamSyncFeature {
    chat,
    people,
    projects,
    notepad,
    tasks,
    labLinks,
};

QString toRaw(TeamSyncFeature feature);
template<>
std::optional<TeamSyncFeature> fromRaw<TeamSyncFeature>(const QString &raw);

// Every feature, in declaration order.
QList<TeamSyncFeature> allTeamSyncFeatures();

inline size_t qHash(TeamSyncFeature feature, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(feature), seed);
}
