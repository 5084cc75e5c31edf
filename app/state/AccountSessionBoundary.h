#pragma once

#include <QUuid>

// The stamp of one account session. Work started for the account captures it
// and applies its result only while the session is still active; a state
// built for another account (or after a switch) has a different id.
struct AccountSessionBoundary
{
    QUuid id = QUuid::createUuid();
    bool isActive = true;

    bool operator==(const AccountSessionBoundary &) const = default;
};
