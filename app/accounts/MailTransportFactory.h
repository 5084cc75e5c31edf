#pragma once

#include "ews/EWSClient.h"
#include "graph/GraphClient.h"

#include <memory>

class Clock;
class GraphTokenStore;

// Builds the concrete mail clients for the application state's client
// factory (makeClient). The state keeps, reuses and invalidates what this
// builds; the factory only constructs, performing no request. Tests install
// one that builds clients answering from memory.
class MailTransportFactory
{
public:
    virtual ~MailTransportFactory() = default;

    // An EWSClient in the product.
    virtual std::shared_ptr<MailTransport> makeEWSClient(const EWSClient::Configuration &config) = 0;
    // A GraphClient of Microsoft Graph's service root in the product.
    virtual std::shared_ptr<GraphClient> makeGraphClient(const QUuid &accountID, const QString &username,
                                                         std::shared_ptr<GraphTokenStore> tokenStore) = 0;

    // Clients that talk to the servers, pinning confirmed self-signed
    // certificates in `pins`; their waits (retry, busy back-off) and write
    // budget run on `clock`.
    static std::shared_ptr<MailTransportFactory> network(std::shared_ptr<ServerCertificatePins> pins,
                                                         std::shared_ptr<Clock> clock);
};
