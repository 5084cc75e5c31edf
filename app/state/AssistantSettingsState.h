#pragma once

#include "ai/AIClient.h"
#include "ai/AIEndpointProvider.h"
#include "domain/ConnectionStatus.h"
#include "state/ObservableProperty.h"
#include "state/StoredOptionalSecret.h"
#include "store/EmbeddingSpace.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class LocalModelRuntime;
class UserDefaults;

// The installation's language-model endpoint: provider, hosted base address,
// access key, chat, local and embedding models, and the generation naming the
// current embedding space. These belong to the installation (shared defaults,
// one secret item for every account), not to a mailbox.
//
// A change of any endpoint setting made by the user is a new destination for
// mail content: the last connection test is forgotten, every mailbox's
// consent is revoked, cached query vectors go and background processing
// stops; a change of what vectors mean also starts a new embedding space.
// Reading the stored key back (after a locked keyring, or once the user chose
// where secrets live) is not such a change: it is the key already consented to.
class AssistantSettingsState : public StoredOptionalSecret
{
public:
    explicit AssistantSettingsState(AppState &state);
    ~AssistantSettingsState() override;

    void restore();

    ObservableProperty<AIEndpointProvider> aiEndpointProvider{AIEndpointProvider::hosted};
    ObservableProperty<QString> localAIModelID;
    ObservableProperty<QString> aiBaseURL;
    ObservableProperty<QString> aiAPIKey;
    ObservableProperty<QString> aiModel{defaultChatModel};
    ObservableProperty<QString> embeddingModel;
    // Written only by rotateEmbeddingSpaceGeneration().
    QString embeddingSpaceGeneration;

    // Outcome of the last connection test of the configured endpoint; idle
    // after every endpoint change. Consent requires connected.
    ObservableProperty<ConnectionStatus> aiTestStatus;
    // Whether the chat endpoint answered when last tried; unknown after an
    // endpoint change.
    ObservableProperty<std::optional<bool>> aiChatEndpointReachable;
    // Query text → embedding, kept by semantic mail search.
    QHash<QString, EmbeddingVector> searchQueryVectors;

    // Shared-defaults keys.
    static const QString providerKey;
    static const QString localModelIDKey;
    static const QString baseURLKey;
    static const QString modelKey;
    static const QString embeddingModelKey;
    static const QString embeddingSpaceGenerationKey;
    // Account defaults: the per-account settings were copied once.
    static const QString settingsPromotedKey;

    static const QString defaultChatModel; // "alias-fast"
    // Deployment settings: the hosted service's OpenAI-compatible base
    // address, and the page where a user creates an access token for it.
    static const QString defaultBaseURL;
    static const QUrl vennaborTokenURL;

    // The selected provider has everything it needs. Hosted: base address and
    // model not empty (untrimmed, unvalidated; the key may be empty). Local:
    // not demo, a catalogue chat model this computer can run, installed.
    bool isAIConfigured() const;
    // The embedding space the current settings describe, or none.
    std::optional<EmbeddingProfile> configuredEmbeddingProfile() const;
    // Intelligence is enabled and an embedding space is configured.
    bool isEmbeddingConfigured() const;

    // Clients for the current settings, built fresh on every call. Throw
    // CancellationError once the session ended, AIError otherwise.
    AIClient makeAIClientFromSettings() const;
    AIClient makeEmbeddingClientFromSettings(const EmbeddingProfile &profile) const;
    // The embedding client of background work: also needs consent.
    AIClient makeEmbeddingClient() const;

    // The settings page's save of a new key: writes it (or deletes it when
    // empty) first; only when that succeeded is the property assigned.
    // `done` gets whether it was saved.
    void commitAIAPIKey(const QString &key, std::function<void(bool saved)> done = {});

    // What every endpoint change resets (test, reachability, every account's
    // consent, query vectors, background processing).
    void aiTransportSettingsDidChange();
    // A new random generation: vectors of earlier settings are not reused.
    void rotateEmbeddingSpaceGeneration();

    // Construction had to normalise the provider or the local model: the
    // stored approvals no longer describe what the user approved.
    bool restoredConfigurationWasRepaired() const { return m_configurationRepaired; }

    // Copies the once per-account settings into the shared defaults where
    // these hold none, once per account.
    static void promoteAISettingsIfNeeded(UserDefaults &from, UserDefaults &into);

    // The key as an optional secret of the account.
    SecretWriteKind secretWriteKind() const override { return SecretWriteKind::aiAPIKey; }
    Read prepareReload() override;
    std::optional<std::pair<QString, QByteArray>> inMemorySecret() const override;

private:
    void onAPIKeyChanged(const QString &previous);
    void restoreAPIKey();
    void applyLoadedKey(const QString &key, bool setsMarkers);

    LocalModelRuntime &localModels() const;

    AppState &m_state;
    bool m_assigningCommittedKey = false;
    bool m_configurationRepaired = false;
};
