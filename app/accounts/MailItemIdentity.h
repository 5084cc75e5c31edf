#pragma once

#include <QString>

// A server item's identity after a change: its identifier and new change key.
struct MailItemIdentity
{
    QString id;
    QString changeKey;

    bool operator==(const MailItemIdentity &other) const = default;
};
