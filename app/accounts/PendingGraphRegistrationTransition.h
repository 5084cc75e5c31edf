#pragma once

#include <QString>

#include <memory>

class GraphTokenStore;

// A Microsoft 365 account signing in again under another application (client)
// ID: the registry already names the staged ID, the account is being reopened
// under it, and the previous registration's tokens are kept until the new
// state is running. Held by the old state from the re-authentication until
// the switch completes (the previous sign-in is then removed) or fails (the
// previous registration is restored).
struct PendingGraphRegistrationTransition
{
    QString previousClientID; // lower-case canonical form
    QString stagedClientID;   // lower-case canonical form
    // The store that still holds the previous registration's tokens in
    // memory; absent when the account had no open Microsoft 365 client.
    std::shared_ptr<GraphTokenStore> previousTokenStore;
};

// A token store handed to the next transport construction, so that a client
// built after a failed switch keeps the tokens the store still holds.
struct RetainedGraphTokenStore
{
    QString clientID;
    std::shared_ptr<GraphTokenStore> tokenStore;
};
