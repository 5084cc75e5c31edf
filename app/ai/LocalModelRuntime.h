#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

// How capable a local chat model is, as the settings and messages name it.
enum class LocalChatModelTier {
    tiny,
    small,
};

// One model of the local model catalogue.
struct LocalModelDefinition
{
    QString id;
    QString displayName;
    std::optional<LocalChatModelTier> chatTier; // chat models only
    QString upstreamRevision;
    QString sha256; // of the model file, 64 hexadecimal digits
    quint64 minimumInstalledMemoryBytes = 0;

    bool operator==(const LocalModelDefinition &other) const = default;
};

// What the application state needs of the local model runtime: the catalogue
// of models, which of them are installed, whether this computer can run one,
// and stopping the local inference server. Main thread.
class LocalModelRuntime
{
public:
    virtual ~LocalModelRuntime() = default;

    // The catalogue's chat model with this identifier.
    virtual std::optional<LocalModelDefinition> chatModel(const QString &id) const = 0;
    // The stored identifier when it names a catalogue chat model, else the
    // recommended chat model's identifier (the stored one when the catalogue
    // has none).
    virtual QString resolvedChatModelID(const QString &storedID) const = 0;
    // The catalogue's recommended embedding model.
    virtual std::optional<LocalModelDefinition> recommendedEmbedding() const = 0;
    // The model's files are present.
    virtual bool isInstalled(const QString &modelID) const = 0;
    // This computer's architecture can run local models and its installed
    // memory is at least the model's minimum.
    virtual bool machineQualifies(const LocalModelDefinition &model) const = 0;
    // Stops the local inference server if it runs.
    virtual void stopRuntime() = 0;

    // Stands in until the runtime is installed: an empty catalogue, nothing
    // installed, nothing to stop. The local provider is then never configured.
    static std::shared_ptr<LocalModelRuntime> unavailable();
};
