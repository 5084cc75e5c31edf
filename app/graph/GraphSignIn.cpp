#include "graph/GraphSignIn.h"

#include "domain/JsonDecoding.h"
#include "graph/GraphClient.h"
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
        QUrl url = GraphClient::standardServiceRoot();
        url.setPath(url.path() + QStringLiteral("/me"));
        url.setQuery(QStringLiteral("$select=mail,userPrincipalName"));
        HttpRequest request;
        request.url = url;
        request.headers.append(HttpHeader{"Authorization", "Bearer " + accessToken.toUtf8()});
        request.limits.idle = std::chrono::seconds(60);
        const HttpResponse response = HttpTransport::network()->send(request);
        if (response.status != 200)
            throw GraphOAuth::AuthError::tokenEndpoint(QStringLiteral("the signed-in profile could not be read"));
        QString address;
        try {
            const QJsonObject me = Json::parseObject(response.body);
            address = Json::optionalString(me, QStringLiteral("mail")).value_or(QString());
            if (address.isEmpty())
                address = Json::optionalString(me, QStringLiteral("userPrincipalName")).value_or(QString());
        } catch (const DecodingError &) {
            throw GraphOAuth::AuthError::tokenEndpoint(QStringLiteral("the signed-in profile could not be read"));
        }
        if (address.isEmpty())
            throw GraphOAuth::AuthError::tokenEndpoint(QStringLiteral("the signed-in profile has no mailbox address"));
        return address;
    }
};

} // namespace

std::shared_ptr<GraphSignIn> GraphSignIn::standard()
{
    static const auto signIn = std::make_shared<StandardGraphSignIn>();
    return signIn;
}
