#pragma once

#include <QString>
#include <QStringList>

// A public channel of the workspace as the channel directory offers it.
struct TeamDirectoryChannel
{
    QString id;
    QString name;
    QString description;
    QString visibility;
    bool joined = false;
    bool general = false;
    bool archived = false;
    QString createdBy;
    QStringList participantIds;

    bool operator==(const TeamDirectoryChannel &) const = default;
};
