#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the lab server showed for an invitation code before it was accepted.
struct TeamInvitationPreview
{
    QString workspaceId;
    QString workspaceName;
    QString role;
    std::optional<QString> email;
    qint64 expiresAt = 0; // seconds since 1970
    std::optional<QString> displayName;

    bool operator==(const TeamInvitationPreview &) const = default;
};

// An invitation acceptance in progress, kept in the secret store from before
// the acceptance is sent until the session is adopted, so that a join cut off
// by a lost answer, a quit or a refused token write can be finished or undone.
// The sync client exposes it as TeamSyncClient::PendingAcceptance.
struct TeamPendingAcceptance
{
    int version = 1;
    QString serverURL;
    QString code;
    TeamInvitationPreview preview;
    QString displayName;
    QString email;
    QString token;
    // Present once the server accepted the invitation.
    std::optional<QString> acceptedWorkspaceID;
    std::optional<QString> acceptedMemberID;

    // The compact JSON text with the members in declaration order; absent
    // optionals are left out.
    QByteArray toJsonBytes() const;
    // The record, when the text is a consistent version-1 record: a member
    // token of the token form, an address and code that parse as an
    // invitation whose canonical address is the stored one, non-empty display
    // name, workspace and role, and accepted identifiers either both absent
    // or both non-empty with the workspace the preview's. Never throws.
    static std::optional<TeamPendingAcceptance> decode(const QString &text);

    bool operator==(const TeamPendingAcceptance &) const = default;
};

namespace TeamMemberToken {

// "qxt_" and 64 lower-case hexadecimal digits.
bool hasTokenForm(const QString &token);
// A new token from 32 bytes of the system's secure random source.
QString make();

} // namespace TeamMemberToken
