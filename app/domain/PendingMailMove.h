#pragma once

#include <QDateTime>
#include <QString>

// A move made locally that synchronisation has not confirmed yet.
struct PendingMailMove
{
    QString destinationKey; // folder key the message was moved to
    QDateTime recordedAt;

    bool operator==(const PendingMailMove &) const = default;
};
