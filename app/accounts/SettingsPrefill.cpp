#include "accounts/SettingsPrefill.h"

#include "accounts/InstituteDirectory.h"

const QString SettingsPrefill::recommendedExchangeVersion = QStringLiteral("Exchange2013_SP1");
const QString SettingsPrefill::recommendedAuthMode = QStringLiteral("Automatic");
const QString SettingsPrefill::vennaborChatModel = QStringLiteral("alias-fast");
const QString SettingsPrefill::vennaborEmbeddingModel = QStringLiteral("alias-embeddings");

QString SettingsPrefill::vennaborBaseURL()
{
    // Deployment data, like the directory's endpoints.
    return QStringLiteral("https://ai.orvandel.example/v1/");
}

void SettingsPrefill::useWendalDefaults(Settings &settings)
{
    settings.setServerURL(InstituteDirectory::wendalEWSEndpoint());
    settings.setExchangeVersion(recommendedExchangeVersion);
    settings.setAuthMode(recommendedAuthMode);
    settings.setAcceptSelfSignedCertificates(false);
}

void SettingsPrefill::autofillEWSServer(Settings &settings)
{
    const QString current = settings.serverURL();
    if (!current.isEmpty() && current != lastAutofilledServerURL.get())
        return;
    const std::optional<QString> endpoint =
        InstituteDirectory::match(settings.username(), InstituteDirectory::ewsEndpointByDomain());
    if (endpoint) {
        settings.setServerURL(*endpoint);
        lastAutofilledServerURL.set(*endpoint);
        return;
    }
    if (current.isEmpty())
        return;
    // The field holds this session's own earlier suggestion: withdraw it.
    settings.setServerURL(QString());
    lastAutofilledServerURL.set(QString());
}

void SettingsPrefill::prefillVennaborForOrvandel(Settings &settings)
{
    if (didPrefillVennaborEmbeddings.get() || !settings.usesHostedAIProvider())
        return;
    const std::optional<InstituteDirectory::Institute> institute =
        InstituteDirectory::match(settings.username(), InstituteDirectory::byDomain());
    if (!institute || institute->isPrivateProvider)
        return;
    if (settings.aiBaseURL() != vennaborBaseURL() || settings.aiModel() != vennaborChatModel
        || !settings.embeddingModel().isEmpty())
        return;
    didPrefillVennaborEmbeddings.set(true);
    settings.setEmbeddingModel(vennaborEmbeddingModel);
}
