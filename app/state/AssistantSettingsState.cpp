#include "state/AssistantSettingsState.h"

#include "ai/AIError.h"
#include "ai/LanguageModelService.h"
#include "ai/LocalModelRuntime.h"
#include "classifiers/EmbeddingConfiguration.h"
#include "domain/Localized.h"
#include "platform/Cancellation.h"
#include "secrets/CredentialStorage.h"
#include "state/AccountConnectionState.h"
#include "state/AppState.h"
#include "state/AssistantConsentState.h"
#include "state/CredentialState.h"
#include "state/ServerAddressRules.h"
#include "state/SharedAIKeyAdoption.h"
#include "state/StatePersistence.h"

const QString AssistantSettingsState::providerKey = QStringLiteral("intelligence.provider");
const QString AssistantSettingsState::localModelIDKey = QStringLiteral("intelligence.localModelID");
const QString AssistantSettingsState::baseURLKey = QStringLiteral("intelligence.baseURL");
const QString AssistantSettingsState::modelKey = QStringLiteral("intelligence.model");
const QString AssistantSettingsState::embeddingModelKey = QStringLiteral("intelligence.embeddingModel");
const QString AssistantSettingsState::embeddingSpaceGenerationKey
    = QStringLiteral("intelligence.embeddingSpaceGeneration.v1");
const QString AssistantSettingsState::settingsPromotedKey = QStringLiteral("intelligenceSettingsPromoted.v1");
const QString AssistantSettingsState::defaultChatModel = QStringLiteral("alias-fast");
const QString AssistantSettingsState::defaultBaseURL = QStringLiteral("https://api.vennabor.example/v1/");
const QUrl AssistantSettingsState::vennaborTokenURL{QStringLiteral("https://account.vennabor.example/tokens")};

namespace {

// The local inference server's placeholder: the client resolves the running
// server's real address and key from the model id when it sends.
const QUrl kLocalPlaceholderURL{QStringLiteral("http://127.0.0.1/")};

QString newGeneration()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// An address as typed: no white space anywhere, strictly well-formed.
std::optional<QUrl> parsedAddress(const QString &text)
{
    for (const QChar character : text) {
        if (character.isSpace())
            return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> secureOrLoopbackAddress(const QString &text)
{
    const std::optional<QUrl> url = parsedAddress(text);
    if (!url || !ServerAddressRules::isSecureOrLoopbackURL(*url))
        return std::nullopt;
    return url;
}

} // namespace

AssistantSettingsState::AssistantSettingsState(AppState &state)
    : m_state(state)
{
    aiEndpointProvider.setChangeHandler([this](const AIEndpointProvider &previous) {
        StatePersistence::write(m_state.sharedDefaults(), providerKey, aiEndpointProvider());
        if (aiEndpointProvider() == previous)
            return;
        localModels().stopRuntime();
        aiTransportSettingsDidChange();
    });
    localAIModelID.setChangeHandler([this](const QString &previous) {
        m_state.sharedDefaults().setString(localModelIDKey, localAIModelID());
        if (localAIModelID() == previous)
            return;
        localModels().stopRuntime();
        aiTransportSettingsDidChange();
    });
    aiBaseURL.setChangeHandler([this](const QString &previous) {
        m_state.sharedDefaults().setString(baseURLKey, aiBaseURL());
        if (aiBaseURL() == previous)
            return;
        rotateEmbeddingSpaceGeneration();
        aiTransportSettingsDidChange();
    });
    aiModel.setChangeHandler([this](const QString &previous) {
        m_state.sharedDefaults().setString(modelKey, aiModel());
        if (aiModel() != previous)
            aiTransportSettingsDidChange();
    });
    embeddingModel.setChangeHandler([this](const QString &previous) {
        m_state.sharedDefaults().setString(embeddingModelKey, embeddingModel());
        if (embeddingModel() == previous)
            return;
        rotateEmbeddingSpaceGeneration();
        searchQueryVectors.clear();
        aiTransportSettingsDidChange();
    });
    aiAPIKey.setChangeHandler([this](const QString &previous) { onAPIKeyChanged(previous); });
}

AssistantSettingsState::~AssistantSettingsState() = default;

LocalModelRuntime &AssistantSettingsState::localModels() const
{
    return m_state.localModelRuntime();
}

void AssistantSettingsState::promoteAISettingsIfNeeded(UserDefaults &from, UserDefaults &into)
{
    if (from.boolean(settingsPromotedKey) == true)
        return;
    for (const QString &key : {providerKey, localModelIDKey, baseURLKey, modelKey, embeddingModelKey,
                               embeddingSpaceGenerationKey}) {
        if (into.contains(key))
            continue;
        if (const std::optional<QJsonValue> value = from.value(key))
            into.set(key, *value);
    }
    from.setBoolean(settingsPromotedKey, true);
}

void AssistantSettingsState::restore()
{
    UserDefaults &shared = m_state.sharedDefaults();
    if (!m_state.isDemo())
        promoteAISettingsIfNeeded(m_state.accountDefaults(), shared);

    m_configurationRepaired = false;
    const std::optional<QString> storedProvider = shared.string(providerKey);
    const std::optional<AIEndpointProvider> provider
        = storedProvider ? fromRaw<AIEndpointProvider>(*storedProvider) : std::nullopt;
    aiEndpointProvider.restore(provider.value_or(AIEndpointProvider::hosted));
    if (storedProvider && !storedProvider->isEmpty() && !provider) {
        shared.setString(providerKey, toRaw(AIEndpointProvider::hosted));
        m_configurationRepaired = true;
    }

    const QString storedLocalModel = shared.string(localModelIDKey).value_or(QString());
    localAIModelID.restore(localModels().resolvedChatModelID(storedLocalModel));
    if (aiEndpointProvider() == AIEndpointProvider::local && !localModels().chatModel(storedLocalModel)) {
        shared.setString(localModelIDKey, localAIModelID());
        m_configurationRepaired = true;
    }

    const QString storedBaseURL = shared.string(baseURLKey).value_or(QString());
    aiBaseURL.restore(storedBaseURL.isEmpty() ? defaultBaseURL : storedBaseURL);
    restoreAPIKey();
    const QString storedModel = shared.string(modelKey).value_or(QString());
    aiModel.restore(storedModel.isEmpty() ? defaultChatModel : storedModel);
    embeddingModel.restore(shared.string(embeddingModelKey).value_or(QString()));

    embeddingSpaceGeneration = shared.string(embeddingSpaceGenerationKey).value_or(QString());
    if (embeddingSpaceGeneration.isEmpty()) {
        embeddingSpaceGeneration = newGeneration();
        if (!m_state.isDemo())
            shared.setString(embeddingSpaceGenerationKey, embeddingSpaceGeneration);
    }
}

void AssistantSettingsState::restoreAPIKey()
{
    aiAPIKey.restore(QString());
    CredentialStorage *storage = m_state.credentialStorage();
    if (!storage || m_state.isDemo() || m_state.requiresCredentialStorageDisclosure())
        return;
    const CredentialStorageMode mode = m_state.credentialStorageMode();
    const bool markerSet = m_state.sharedDefaults().boolean(SharedAIKeyAdoption::migrationFinalizedKey) == true
                           || m_state.accountDefaults().boolean(SharedAIKeyAdoption::promotedKey) == true;
    SharedAIKeyAdoption::Operations operations;
    operations.readShared = [storage, mode](const QString &account) { return storage->readPassword(account, mode); };
    operations.readEarlier = operations.readShared;
    operations.writeShared = [storage, mode](const QString &secret, const QString &account) {
        return storage->setPassword(secret, account, mode);
    };
    const SharedAIKeyAdoption::Result result
        = SharedAIKeyAdoption::adopt(m_state.accountProfileID(),
                                     m_state.accountPaths().storageLayout == MailAccountStorageLayout::legacy,
                                     markerSet, operations);
    if (result.setsMarkers) {
        m_state.sharedDefaults().setBoolean(SharedAIKeyAdoption::migrationFinalizedKey, true);
        m_state.accountDefaults().setBoolean(SharedAIKeyAdoption::promotedKey, true);
    }
    if (result.outcome.isFound())
        aiAPIKey.restore(result.outcome.text);
    else if (result.outcome.kind == SecretReadOutcome::Kind::unavailable)
        m_state.credentials().optionalSecretsUnavailable.restore(true);
}

StoredOptionalSecret::Read AssistantSettingsState::prepareReload()
{
    CredentialStorage *storage = m_state.credentialStorage();
    const CredentialStorageMode mode = m_state.credentialStorageMode();
    const QUuid profileID = m_state.accountProfileID();
    const bool legacyLayout = m_state.accountPaths().storageLayout == MailAccountStorageLayout::legacy;
    const bool markerSet = m_state.sharedDefaults().boolean(SharedAIKeyAdoption::migrationFinalizedKey) == true
                           || m_state.accountDefaults().boolean(SharedAIKeyAdoption::promotedKey) == true;
    return [this, storage, mode, profileID, legacyLayout, markerSet]() -> Apply {
        if (!storage)
            return [] { return true; };
        SharedAIKeyAdoption::Operations operations;
        operations.readShared = [storage](const QString &account) { return storage->readPassword(account); };
        // Earlier keys are read from the store of the state's mode itself (a
        // missing vault file there means the store cannot be read).
        operations.readEarlier = [storage, mode](const QString &account) {
            return storage->readPassword(account, mode);
        };
        operations.writeShared = [storage](const QString &secret, const QString &account) {
            return storage->setPassword(secret, account);
        };
        const SharedAIKeyAdoption::Result result
            = SharedAIKeyAdoption::adopt(profileID, legacyLayout, markerSet, operations);
        return [this, result] {
            if (result.outcome.kind == SecretReadOutcome::Kind::unavailable)
                return false;
            applyLoadedKey(result.outcome.text, result.setsMarkers);
            return true;
        };
    };
}

void AssistantSettingsState::applyLoadedKey(const QString &key, bool setsMarkers)
{
    if (setsMarkers) {
        m_state.sharedDefaults().setBoolean(SharedAIKeyAdoption::migrationFinalizedKey, true);
        m_state.accountDefaults().setBoolean(SharedAIKeyAdoption::promotedKey, true);
    }
    m_state.credentials().assignLoaded([&] { aiAPIKey.set(key); });
    m_state.credentials().failedSecretWrites.remove(SecretWriteKind::aiAPIKey);
}

std::optional<std::pair<QString, QByteArray>> AssistantSettingsState::inMemorySecret() const
{
    if (aiAPIKey().isEmpty())
        return std::nullopt;
    return std::make_pair(SharedAIKeyAdoption::sharedKeyAccount, aiAPIKey().toUtf8());
}

void AssistantSettingsState::onAPIKeyChanged(const QString &previous)
{
    CredentialState &credentials = m_state.credentials();
    const bool loaded = credentials.isLoadingStoredSecrets;
    if (!loaded && !m_assigningCommittedKey && !m_state.isDemo()) {
        credentials.writeSecret(SharedAIKeyAdoption::sharedKeyAccount, aiAPIKey(), [this](bool succeeded) {
            CredentialState &credentials = m_state.credentials();
            credentials.recordSecretWrite(
                SecretWriteKind::aiAPIKey, succeeded,
                localizedFormat(QStringLiteral("Could not update the AI API key in %@. The previous saved value was "
                                               "kept."),
                                {credentials.storagePlace()}));
        });
    }
    if (aiAPIKey() == previous)
        return;
    // A key read back from the store is the key the user saved and approved
    // before; only a key the user enters names a new destination.
    if (loaded)
        return;
    rotateEmbeddingSpaceGeneration();
    aiTransportSettingsDidChange();
}

void AssistantSettingsState::commitAIAPIKey(const QString &key, std::function<void(bool)> done)
{
    const auto assign = [this, key] {
        m_assigningCommittedKey = true;
        aiAPIKey.set(key);
        m_assigningCommittedKey = false;
    };
    CredentialStorage *storage = m_state.credentialStorage();
    if (m_state.isDemo() || !storage) {
        assign();
        if (done)
            done(true);
        return;
    }
    CredentialState &credentials = m_state.credentials();
    credentials.runSecretWork<bool>(
        [storage, key, shared = m_state.sharedDefaults()] {
            SharedAIKeyAdoption::KeyChangeOperations operations;
            operations.writeSecret = [storage](const QString &secret, const QString &account) {
                return storage->setPassword(secret, account);
            };
            operations.deleteSecret = [storage](const QString &account) { return storage->deletePassword(account); };
            return SharedAIKeyAdoption::persistSharedAIKeyChange(key, shared, operations);
        },
        [this, assign, done](const bool &succeeded) {
            CredentialState &credentials = m_state.credentials();
            credentials.recordSecretWrite(
                SecretWriteKind::aiAPIKey, succeeded,
                localizedFormat(QStringLiteral("Could not update the AI API key in %@. The previous saved value was "
                                               "kept."),
                                {credentials.storagePlace()}));
            if (succeeded)
                assign();
            if (done)
                done(succeeded);
        });
}

void AssistantSettingsState::aiTransportSettingsDidChange()
{
    if (aiTestStatus().kind() == ConnectionStatus::Kind::loading)
        m_state.accountConnection().status.set(ConnectionStatus::idle());
    aiTestStatus.set(ConnectionStatus::idle());
    aiChatEndpointReachable.set(std::nullopt);
    AssistantConsentState &consent = m_state.assistantConsent();
    consent.approvedAIMailboxIdentities.clear();
    consent.persistApprovedAIMailboxes();
    consent.revokeAIApprovalsForOtherAccounts();
    consent.aiProcessingApproved.set(false);
    searchQueryVectors.clear();
    consent.cancelBackgroundAIProcessingWithoutWaiting();
}

void AssistantSettingsState::rotateEmbeddingSpaceGeneration()
{
    if (m_state.isDemo())
        return;
    embeddingSpaceGeneration = newGeneration();
    m_state.sharedDefaults().setString(embeddingSpaceGenerationKey, embeddingSpaceGeneration);
}

bool AssistantSettingsState::isAIConfigured() const
{
    if (aiEndpointProvider() == AIEndpointProvider::local) {
        if (m_state.isDemo())
            return false;
        const std::optional<LocalModelDefinition> model = localModels().chatModel(localAIModelID());
        return model && localModels().machineQualifies(*model) && localModels().isInstalled(model->id);
    }
    return !aiBaseURL().isEmpty() && !aiModel().isEmpty();
}

std::optional<EmbeddingProfile> AssistantSettingsState::configuredEmbeddingProfile() const
{
    if (aiEndpointProvider() == AIEndpointProvider::local) {
        const std::optional<LocalModelDefinition> model = localModels().recommendedEmbedding();
        if (m_state.isDemo() || !model || !localModels().isInstalled(model->id))
            return std::nullopt;
        return EmbeddingConfiguration::managedLocalQwen(model->id, model->sha256, model->upstreamRevision).profile();
    }
    const QString model = embeddingModel().trimmed();
    const std::optional<QUrl> endpoint = secureOrLoopbackAddress(aiBaseURL());
    if (model.isEmpty() || !endpoint || embeddingSpaceGeneration.isEmpty())
        return std::nullopt;
    return EmbeddingConfiguration::hosted(*endpoint, model, embeddingSpaceGeneration).profile();
}

bool AssistantSettingsState::isEmbeddingConfigured() const
{
    return m_state.assistantConsent().isAIEnabled() && configuredEmbeddingProfile().has_value();
}

AIClient AssistantSettingsState::makeAIClientFromSettings() const
{
    if (!m_state.accountSessionBoundary().isActive)
        throw CancellationError();
    if (!isAIConfigured())
        throw AIError::notConfigured();
    if (aiEndpointProvider() == AIEndpointProvider::local)
        return AIClient{kLocalPlaceholderURL, QString(), localAIModelID(), localAIModelID()};
    const std::optional<QUrl> url = secureOrLoopbackAddress(aiBaseURL());
    if (!url)
        throw AIError::invalidBaseURL(aiBaseURL());
    return AIClient{*url, aiAPIKey(), aiModel(), std::nullopt};
}

AIClient AssistantSettingsState::makeEmbeddingClientFromSettings(const EmbeddingProfile &profile) const
{
    if (!m_state.accountSessionBoundary().isActive)
        throw CancellationError();
    if (aiEndpointProvider() == AIEndpointProvider::local)
        return AIClient{kLocalPlaceholderURL, QString(), profile.model, profile.model};
    const std::optional<QUrl> url = secureOrLoopbackAddress(aiBaseURL());
    if (!url)
        throw AIError::invalidBaseURL(aiBaseURL());
    return AIClient{*url, aiAPIKey(), profile.model, std::nullopt};
}

AIClient AssistantSettingsState::makeEmbeddingClient() const
{
    if (!m_state.assistantConsent().isAIEnabled())
        throw AIError::processingNotApproved();
    const std::optional<EmbeddingProfile> profile = configuredEmbeddingProfile();
    if (!profile)
        throw AIError::notConfigured();
    return makeEmbeddingClientFromSettings(*profile);
}
