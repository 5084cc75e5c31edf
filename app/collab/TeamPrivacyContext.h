#pragma once

#include <QString>

// A snapshot of the member's lab identity, taken on the main thread when an
// operation starts. A result is applied only while a snapshot taken now would
// still equal it in all eight fields.
struct TeamPrivacyContext
{
    QString accountID; // the account profile's UUID in lower case
    QString sessionID; // the account session's UUID in lower case
    QString serverURL;
    QString workspaceID;
    QString memberID;
    QString role; // "admin" for lab administrators
    QString token; // the member token
    bool isDemo = false;

    bool operator==(const TeamPrivacyContext &) const = default;
};
