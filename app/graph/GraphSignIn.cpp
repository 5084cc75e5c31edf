#include "graph/GraphSignIn.h"

#include "domain/EWSError.h"
#include "graph/GraphHttp.h"
#include "platform/HttpTransport.h"

namespace {

class StandardGraphSignIn final : public GraphSignIn
{
public:
    GraphOAuth::TokenResponse signIn(const QString &, const CancellationToken *) override
    {
        // The browser sign-in with its quorvexmail://auth callback is not part
        // of this build.
        throw GraphOAuth::AuthError::signInCouldNotStart();
    }

    QString accountAddress(const QString &accessToken) override
    {
        const QJsonObject user = GraphHttp::getObject(
            *HttpTransport::network(), QStringLiteral("/me?$select=mail,userPrincipalName"), accessToken);
        const QString mail = user.value(QStringLiteral("mail")).toString().trimmed();
        if (!mail.isEmpty())
            return mail;
        const QString principal = user.value(QStringLiteral("userPrincipalName")).toString().trimmed();
        if (!principal.isEmpty())
            return principal;
        throw EWSError::parseFailure(QStringLiteral("Microsoft Graph named no mail address for the signed-in user"));
    }
};

} // namespace

std::shared_ptr<GraphSignIn> GraphSignIn::standard()
{
    static const auto signIn = std::make_shared<StandardGraphSignIn>();
    return signIn;
}
