#pragma once

#include "collab/TeamInvitation.h"

#include <QString>
#include <QUrl>

#include <optional>

// A "quorvex:" link handed to the application from outside: a second launch,
// a desktop widget, a notification or a collaboration invitation. Parsed
// strictly, because anyone can make the desktop open such a link: a link that
// is not exactly one of the forms below is dropped before anything acts on it.
//
//   quorvex://focus  quorvex://triage  quorvex://calendar  quorvex://people
//   quorvex://todo?id=<task UUID>
//   quorvex://mail?id=<message identifier>
//   quorvex://collaboration/join?server=<https address>&code=<code>
//   quorvex://join?url=<https invitation page>      (…/join?code=<code>)
//
// The scheme and the host are compared without regard to case; no user,
// port, fragment, further path or unknown or repeated query item is accepted.
struct ApplicationLink
{
    enum class Kind {
        collaborationJoin,
        focus,
        triage,
        calendar,
        people,
        todo,
        mail,
    };

    Kind kind = Kind::focus;
    // The task or message of `todo` and `mail`.
    QString identifier;
    // A join route carries either the invitation or, when its query does not
    // form one, the sentence that says so (shown on the team settings page).
    std::optional<TeamInvitation> invitation;
    QString invitationError;

    static inline const QString kInvalidInvitationLink
        = QStringLiteral("That is not a valid Quorvex Lab collaboration invitation link.");

    // The link, or none when it is to be ignored.
    static std::optional<ApplicationLink> parse(const QUrl &url);
    static std::optional<ApplicationLink> parse(const QString &text);

    // Whether a link names the collaboration join route (host "collaboration"
    // with the path "join" between optional slashes, or host "join" with no
    // path). The scheme is not examined.
    static bool isCollaborationJoinRoute(const QUrl &url);

    bool operator==(const ApplicationLink &) const = default;
};
