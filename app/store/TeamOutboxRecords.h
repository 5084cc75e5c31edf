#pragma once

#include "collab/TeamSyncClient.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

// The records of the collaboration outbox (team_outbox) that the store
// exchanges with its callers and with the entity operations that queue.

// What an operation waits for: the entity it depends on (empty when none)
// and whether it creates its own entity, so that a failure of it holds back
// the later operations that depend on that entity.
struct TeamOutboxDependency
{
    QString dependencyEntityID;
    bool isEntityCreate = false;

    bool operator==(const TeamOutboxDependency &) const = default;
};

// One operation to queue, as the entity operations hand it to the outbox.
struct TeamOutboxOperation
{
    QString opID;
    QString entityID; // may be empty: the op id then stands for the entity
    QString feature = QStringLiteral("chat");
    QByteArray payload; // the operation envelope, exactly as it is sent
    TeamOutboxDependency dependency;
    bool requiresChannelLifecycle = false; // chat only

    bool operator==(const TeamOutboxOperation &) const = default;
};

// What queuing does when the op id is queued already.
enum class TeamOutboxConflict {
    // Refuse: the insert fails with SQLite's constraint message.
    fail,
    // Keep the row's place in the queue (enqueue_order, created_at and
    // feature) and replace its entity, dependency and payload; the
    // channel-lifecycle flag only ever rises.
    refresh,
    // The same, and the feature is replaced too.
    refreshWithFeature,
};

// The features whose operations a count includes.
struct TeamOutboxFeatureSet
{
    bool chat = false;
    bool people = false;
    bool projects = false;
    bool notepad = false;
    bool tasks = false;
    bool labLinks = false; // only while the add-on "lab-links" is enabled

    bool operator==(const TeamOutboxFeatureSet &) const = default;
};

// The conditions under which queued operations may be pushed now.
struct TeamOutboxSendableQuery
{
    TeamOutboxFeatureSet features;
    bool taskWorkflows = false;    // the server runs shared task boards
    bool channelLifecycle = false; // the server supports channel operations
    bool channelArchive = false;   // the server supports archiving channels
    std::optional<QString> protectedChannelID; // the workspace's default channel
    TeamSyncClient::MemberChannelAccess channelAccess;
    QSet<QString> pausedResourceOperationIDs; // held back by project-chat setup

    bool operator==(const TeamOutboxSendableQuery &) const = default;
};

// The outcome of discarding a failed operation.
struct TeamOutboxDiscardResult
{
    QString feature;          // the feature whose mirror is rebuilt
    qint64 discardedCount = 0; // the failed operation and all it held back

    bool operator==(const TeamOutboxDiscardResult &) const = default;
};
