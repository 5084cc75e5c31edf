#pragma once

#include "graph/GraphOAuth.h"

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
    // Throws GraphOAuth::AuthError (signInCancelled when the window was
    // closed) or CancellationError when `cancel` fired.
    virtual GraphOAuth::TokenResponse signIn(const QString &clientID, const CancellationToken *cancel) = 0;

    // The signed-in user's mail address, or the user principal name when the
    // address is empty. Throws when the request fails or both are empty.
    virtual QString accountAddress(const QString &accessToken) = 0;

    // The sign-in of this build: the browser flow is not available yet, so
    // signIn reports that it could not start; the address lookup asks
    // Microsoft Graph.
    static std::shared_ptr<GraphSignIn> standard();
};
