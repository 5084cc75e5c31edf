#pragma once

#include <QDateTime>
#include <QString>

// A notice that a teammate's newer edit replaced a shared field value this
// member had written.
struct TeamFieldOverride
{
    qint64 id = 0;
    QString entityKind; // "person" or "project"
    QString entityID;
    QString field;      // the field's wire name
    QString previousValue;
    QString newValue;
    QString byMemberID;
    QDateTime createdAt;

    bool operator==(const TeamFieldOverride &) const = default;
};
