#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// Asks the root view to open the new-message composer. Every request has a
// fresh identifier, so asking again opens the composer again.
struct NewMessageComposeRequest
{
    QUuid id = QUuid::createUuid();
    std::optional<QString> outgoingID; // a local outgoing row to continue; none: an empty message

    bool operator==(const NewMessageComposeRequest &) const = default;
};
