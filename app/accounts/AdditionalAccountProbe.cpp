#include "accounts/AdditionalAccountProbe.h"

#include "accounts/MailTransportFactory.h"
#include "domain/EWSError.h"
#include "state/AccountConnectionState.h"
#include "state/ServerAddressRules.h"

#include <QtConcurrent/QtConcurrentRun>

namespace AdditionalAccountProbe {

EWSClient::Configuration configuration(const MailAccountProfile &profile, const QString &password)
{
    const QString normalized = ServerAddressRules::normalizedEWSURL(profile.serverURL);
    const QString username = profile.username.trimmed();
    if (normalized.isEmpty() || username.isEmpty() || password.isEmpty())
        throw EWSError::notConfigured();
    EWSClient::Configuration config;
    config.endpoint = AccountConnectionState::secureEndpoint(normalized);
    config.username = username;
    config.password = password; // never trimmed: spaces may belong to it
    config.exchangeVersion = profile.exchangeVersion;
    config.authMode = profile.authMode;
    config.acceptSelfSignedCertificates = profile.acceptSelfSignedCertificates;
    config.certificatePinNamespace = MailAccountNames::lowerCaseID(profile.id);
    return config;
}

QFuture<EWSFolderInfo> test(MailTransportFactory &factory, const MailAccountProfile &profile, const QString &password)
{
    std::shared_ptr<MailTransport> client;
    try {
        client = factory.makeEWSClient(configuration(profile, password));
    } catch (...) {
        return QtFuture::makeExceptionalFuture<EWSFolderInfo>(std::current_exception());
    }
    return QtConcurrent::run([client] {
        try {
            EWSFolderInfo inbox = client->fetchInboxInfo();
            client->invalidate();
            return inbox;
        } catch (...) {
            client->invalidate();
            throw;
        }
    });
}

} // namespace AdditionalAccountProbe
