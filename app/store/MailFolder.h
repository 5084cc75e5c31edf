#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The local mirror of one server mail folder, as the folder tree draws it.
struct MailFolder
{
    QString id; // the server's folder identifier
    QString displayName;
    QString parentId; // empty for a top folder
    bool isInbox = false;
    // When the folder was first found missing from the server's list; absent
    // while the server lists it.
    std::optional<QDateTime> missingSince;

    bool operator==(const MailFolder &) const = default;
};
