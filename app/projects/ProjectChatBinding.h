#pragma once

#include "addons/AddonResourceSource.h"
#include "domain/RawValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// One run that gives a project a team chat channel of its own: queue the
// channel's creation, give the chosen members access, post a link message.
// Each step is an outbox operation, so the run survives restarts.
struct ProjectChatBinding
{
    enum class Status { pendingChannel, pendingAccess, pendingLink, complete, failed };

    QString id;
    AddonResourceSource source;
    QString accountID;
    QString serverURL;
    QString workspaceID;
    QString memberID;
    QString channelID;
    std::optional<QString> channelOperationID; // op id of the channel's creation
    QString name;
    QString description;
    QString channelHLC;
    QString deviceID;
    QSet<QString> selectedMemberIDs;
    QSet<QString> completedMemberIDs;
    std::optional<QMap<QString, qint64>> memberAccessVersions;
    std::optional<QString> linkMessageID; // the link message's id, also its op id
    QDateTime createdAt;
    Status status = Status::pendingChannel;
    std::optional<QString> lastError;

    // A JSON object with the field names as members; sets as arrays (sorted),
    // createdAt as seconds since 2001-01-01 UTC, absent optionals left out.
    QJsonObject toJson() const;
    QByteArray toJsonBytes() const;
    // Throws DecodingError.
    static ProjectChatBinding fromJson(const QJsonObject &object);
    static ProjectChatBinding fromJsonBytes(const QByteArray &bytes);

    bool operator==(const ProjectChatBinding &) const = default;
};

QString toRaw(ProjectChatBinding::Status status);
template<>
std::optional<ProjectChatBinding::Status> fromRaw<ProjectChatBinding::Status>(const QString &raw);
