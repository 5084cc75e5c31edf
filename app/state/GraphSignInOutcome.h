#pragma once

#include <QString>

// How adding a Microsoft 365 account ended.
struct GraphSignInOutcome
{
    enum class Kind {
        signedIn,  // added (or the placeholder converted); a switch to it was requested
        cancelled, // the sign-in window was closed or the attempt cancelled; nothing stays behind
        failed,    // `message` is the sentence to show
    };

    Kind kind = Kind::failed;
    QString message; // empty unless failed

    static GraphSignInOutcome signedIn() { return {Kind::signedIn, {}}; }
    static GraphSignInOutcome cancelled() { return {Kind::cancelled, {}}; }
    static GraphSignInOutcome failed(const QString &message) { return {Kind::failed, message}; }

    bool operator==(const GraphSignInOutcome &other) const = default;
};
