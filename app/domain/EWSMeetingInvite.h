#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The meeting data behind a meeting message.
struct EWSMeetingInvite
{
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    QString location; // empty when none
    bool isAllDay = false;
    std::optional<QString> associatedCalendarItemId;
    // The user's current answer in the Exchange response-type vocabulary:
    // "Accept", "Tentative", "Decline", "NoResponseReceived", or another type
    // as the server names it.
    QString myResponse;

    // Whether the user has answered: the response, in lower case, is
    // "accept", "tentative" or "decline".
    bool hasResponded() const;

    // Translates a Microsoft Graph response status into the Exchange
    // vocabulary; values without a counterpart become the empty text.
    static QString responseTypeFromGraph(const QString &graphResponse);

    bool operator==(const EWSMeetingInvite &other) const = default;
};

size_t qHash(const EWSMeetingInvite &invite, size_t seed = 0) noexcept;
