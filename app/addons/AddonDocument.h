#pragma once

#include <QByteArray>
#include <QString>

// One private record an add-on keeps in the account database: its payload
// (UTF-8 JSON for the built-in formats) in the version of the add-on's
// document format it was written in.
struct AddonDocument
{
    QString addonID;
    QString documentID;
    qint64 schemaVersion = 0;
    QByteArray payload;

    bool operator==(const AddonDocument &) const = default;
};
