#pragma once

#include "graph/GraphOAuth.h"

#include <QUrl>

#include <functional>
#include <memory>

class CancellationToken;

// The interactive Microsoft sign-in (authorization code with PKCE in the
// system browser, answered through the quorvexmail://auth callback) and the
// lookup of the signed-in mailbox. Both block: call them on a worker thread.
// The state holds one through its binding, so tests replace it.
class GraphSignIn
{
public:
    virtual ~GraphSignIn() = default;

    // Signs in for `clientID` (validated, lower-case) and redeems the code.
    // Throws GraphOAuth::AuthError (signInCancelled when the sign-in was given
    // up) or CancellationError when `cancel` fired.
    virtual GraphOAuth::TokenResponse signIn(const QString &clientID, const CancellationToken *cancel) = 0;

    // The signed-in user's mail address, or the user principal name when the
    // address is empty. Throws when the request fails or both are empty.
    virtual QString accountAddress(const QString &accessToken) = 0;

    // A link of the sign-in's scheme ("quorvexmail:") reached the
    // application. Whether a waiting sign-in took it as its callback; any
    // other link is ignored. Any thread.
    virtual bool receiveCallback(const QUrl &url);

    // Shows a page in the desktop's browser; false when it could not. Called
    // on the worker that runs signIn.
    using BrowserOpener = std::function<bool(const QUrl &)>;

    // The sign-in of the application: Microsoft's endpoints over the network,
    // the system clock and secure random bytes, one for the whole process so
    // that a callback reaches the sign-in that waits for it. It opens the
    // browser with the opener the application installed; without one a
    // sign-in cannot start.
    static std::shared_ptr<GraphSignIn> standard();
    // Installs the standard sign-in's browser opener (once, at start-up).
    static void installBrowserOpener(BrowserOpener opener);
};
