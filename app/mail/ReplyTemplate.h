#pragma once

#include <QString>

// A canned text for replies and new messages, grouped by category (the empty
// category is the General group) and kept in the user's order.
struct ReplyTemplate
{
    QString id;
    QString name;
    QString category;
    QString subject; // for a new message; empty keeps what the user typed
    QString body;
    int position = 0;

    bool operator==(const ReplyTemplate &) const = default;
};
