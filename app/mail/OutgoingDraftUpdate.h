#pragma once

#include "mail/OutgoingRecipients.h"

#include <QString>

#include <optional>

// The content that delivery writes into a server draft. Subject and all three
// recipient lists are always replaced (an empty list empties the server's);
// the body only when given, so that a body the server keeps (a reply's quoted
// original) is not rewritten without need.
struct OutgoingDraftUpdate
{
    QString subject;
    std::optional<QString> body;
    OutgoingRecipients recipients;

    bool operator==(const OutgoingDraftUpdate &) const = default;
};
