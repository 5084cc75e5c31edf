#pragma once

#include "mail/OutgoingRecipients.h"

#include <QString>

#include <optional>

// The server's current copy of an outgoing draft, which delivery compares with
// what it last wrote before it touches the draft again.
struct OutgoingServerDraft
{
    QString id;
    QString changeKey;           // changes with every change of the item
    std::optional<QString> etag; // the HTTP entity tag where the server has one
    bool isDraft = false;        // false once the item was sent
    QString subject;
    QString body; // plain text, a reply's quoted original included
    OutgoingRecipients recipients;

    bool operator==(const OutgoingServerDraft &) const = default;
};
