#include "accounts/MailTransportFactory.h"

namespace {

class NetworkMailTransportFactory final : public MailTransportFactory
{
public:
    NetworkMailTransportFactory(std::shared_ptr<ServerCertificatePins> pins, std::shared_ptr<Clock> clock)
        : m_pins(std::move(pins))
        , m_clock(std::move(clock))
    {
    }

    std::shared_ptr<MailTransport> makeEWSClient(const EWSClient::Configuration &config) override
    {
        return std::make_shared<EWSClient>(config, m_pins, nullptr, m_clock);
    }

    std::shared_ptr<GraphClient> makeGraphClient(const QUuid &accountID, const QString &username,
                                                 std::shared_ptr<GraphTokenStore> tokenStore) override
    {
        return std::make_shared<GraphClient>(accountID, username, std::move(tokenStore),
                                             GraphClient::standardServiceRoot(), nullptr, m_clock);
    }

private:
    std::shared_ptr<ServerCertificatePins> m_pins;
    std::shared_ptr<Clock> m_clock;
};

} // namespace

std::shared_ptr<MailTransportFactory> MailTransportFactory::network(std::shared_ptr<ServerCertificatePins> pins,
                                                                    std::shared_ptr<Clock> clock)
{
    return std::make_shared<NetworkMailTransportFactory>(std::move(pins), std::move(clock));
}
