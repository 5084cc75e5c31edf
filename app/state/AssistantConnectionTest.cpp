#include "state/AssistantConnectionTest.h"

#include "ai/AIError.h"
#include "ai/LanguageModelService.h"
#include "ai/LocalModelRuntime.h"
#include "domain/Localized.h"
#include "platform/Cancellation.h"
#include "platform/GuardedContinuation.h"
#include "state/AccountConnectionState.h"
#include "state/AppState.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantSettingsState.h"

#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

const QString AssistantConnectionTest::systemPrompt = QStringLiteral("Reply with exactly OK.");
const QString AssistantConnectionTest::userMessage = QStringLiteral("Connectivity test.");

namespace {

constexpr int kReplyNoteCharacters = 40;

// The outcome of one blocking request, carried back to the main thread.
struct Outcome
{
    bool succeeded = false;
    QString text; // the reply, or the failure's sentence
};

// The first `count` user-perceived characters (grapheme clusters).
QString firstCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() != -1)
        ++seen;
    return seen < count ? text : text.left(finder.position());
}

} // namespace

AssistantConnectionTest::AssistantConnectionTest(AppState &state)
    : m_state(state)
{
}

QString AssistantConnectionTest::embeddingInput(EmbeddingProfile::QueryEncoding encoding)
{
    if (encoding == EmbeddingProfile::QueryEncoding::qwenRetrieval)
        return QStringLiteral("Instruct: Retrieve emails relevant to the user's search query\nQuery:") + userMessage;
    return userMessage;
}

QString AssistantConnectionTest::replyNote(const QString &reply)
{
    const QString trimmed = reply.trimmed();
    if (trimmed.isEmpty())
        return QString();
    return QStringLiteral(" - ") + firstCharacters(trimmed, kReplyNoteCharacters);
}

AssistantConnectionTest::Snapshot AssistantConnectionTest::currentSettings() const
{
    const AssistantSettingsState &settings = m_state.assistantSettings();
    std::optional<EmbeddingSpaceIdentity> space;
    if (const std::optional<EmbeddingProfile> profile = settings.configuredEmbeddingProfile())
        space = profile->space;
    return Snapshot{settings.aiEndpointProvider(), settings.localAIModelID(), settings.aiBaseURL(),
                    settings.aiAPIKey(), settings.aiModel(), space};
}

QString AssistantConnectionTest::modelLabel() const
{
    const AssistantSettingsState &settings = m_state.assistantSettings();
    if (settings.aiEndpointProvider() == AIEndpointProvider::hosted)
        return settings.aiModel();
    const std::optional<LocalModelDefinition> model = m_state.localModelRuntime().chatModel(settings.localAIModelID());
    if (!model)
        return settings.localAIModelID();
    if (!model->chatTier)
        return model->displayName;
    return *model->chatTier == LocalChatModelTier::tiny ? localized(QStringLiteral("Tiny"))
                                                        : localized(QStringLiteral("Small"));
}

void AssistantConnectionTest::report(const ConnectionStatus &status)
{
    m_state.accountConnection().status.set(status);
    m_state.assistantSettings().aiTestStatus.set(status);
}

void AssistantConnectionTest::testAIConnection()
{
    AssistantSettingsState &settings = m_state.assistantSettings();
    if (m_state.isDemo()) {
        report(ConnectionStatus::failed(
            localized(QStringLiteral("Intelligence connection tests are disabled in Demo Mode."))));
        settings.aiChatEndpointReachable.set(false);
        return;
    }

    const Snapshot snapshot = currentSettings();
    const std::optional<EmbeddingProfile> profile = settings.configuredEmbeddingProfile();
    const QString label = modelLabel();
    const bool hosted = snapshot.provider == AIEndpointProvider::hosted;
    report(ConnectionStatus::loading(hosted ? localized(QStringLiteral("Testing intelligence endpoint..."))
                                            : localized(QStringLiteral("Loading and testing the local model..."))));

    AIClient client;
    try {
        client = settings.makeAIClientFromSettings();
    } catch (const CancellationError &) {
        return;
    } catch (const std::exception &error) {
        settings.aiChatEndpointReachable.set(false);
        report(ConnectionStatus::failed(describeAIFailure(error)));
        return;
    }

    const std::shared_ptr<LanguageModelService> service = m_state.languageModels();
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    const auto stillWanted = [this, session, snapshot] {
        return m_state.isCurrentSession(session) && currentSettings() == snapshot;
    };

    // An earlier throttling window or ban recorded for the host must not
    // refuse the test itself.
    const QString host = hosted ? client.baseURL.host() : QString();
    QtConcurrent::run([service, host, hosted] {
        if (hosted)
            service->resetRequestGovernor(host);
    }).then(Continuation::host(), Continuation::guarded(&m_state, [=, this] {
        if (!stillWanted())
            return;
        QtConcurrent::run([service, client] {
            try {
                return Outcome{true, service->chatCompletion(client, systemPrompt, userMessage)};
            } catch (const std::exception &error) {
                return Outcome{false, describeAIFailure(error)};
            }
        }).then(Continuation::host(), Continuation::guarded(&m_state, [=, this](const Outcome &chat) {
            if (!stillWanted())
                return;
            AssistantSettingsState &settings = m_state.assistantSettings();
            if (!chat.succeeded) {
                settings.aiChatEndpointReachable.set(false);
                report(ConnectionStatus::failed(chat.text));
                return;
            }
            settings.aiChatEndpointReachable.set(true);
            const QString note = replyNote(chat.text);
            if (!profile) {
                report(ConnectionStatus::connected(
                    localizedFormat(QStringLiteral("Intelligence endpoint OK (%@)%@"), {label, note})));
                afterConnected();
                return;
            }
            testEmbeddings(snapshot, *profile, label, note);
        }));
    }));
}

void AssistantConnectionTest::testEmbeddings(const Snapshot &snapshot, const EmbeddingProfile &profile,
                                             const QString &label, const QString &note)
{
    AIClient client;
    try {
        client = m_state.assistantSettings().makeEmbeddingClientFromSettings(profile);
    } catch (const CancellationError &) {
        return;
    } catch (const std::exception &error) {
        reportEmbeddingFailure(profile, describeAIFailure(error));
        return;
    }

    const std::shared_ptr<LanguageModelService> service = m_state.languageModels();
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    QtConcurrent::run([service, client, profile] {
        try {
            const QList<EmbeddingVector> vectors
                = service->embed(client, {embeddingInput(profile.queryEncoding)}, profile.model);
            if (vectors.isEmpty())
                throw AIError::parseFailure(QStringLiteral("The embedding model returned an unusable vector."));
            if (profile.expectedNativeDimensions && vectors.first().size() != *profile.expectedNativeDimensions)
                throw AIError::parseFailure(
                    QStringLiteral("The embedding model returned an unexpected vector size."));
            if (!profile.vectorForStorage(vectors.first()))
                throw AIError::parseFailure(QStringLiteral("The embedding model returned an unusable vector."));
            return Outcome{true, QString()};
        } catch (const std::exception &error) {
            return Outcome{false, describeAIFailure(error)};
        }
    }).then(Continuation::host(), Continuation::guarded(&m_state, [=, this](const Outcome &embedding) {
        if (!m_state.isCurrentSession(session) || currentSettings() != snapshot)
            return;
        if (!embedding.succeeded) {
            reportEmbeddingFailure(profile, embedding.text);
            return;
        }
        report(ConnectionStatus::connected(localizedFormat(
            QStringLiteral("Intelligence endpoint OK (%@)%@, embeddings OK (%@)"), {label, note, profile.model})));
        afterConnected();
    }));
}

void AssistantConnectionTest::reportEmbeddingFailure(const EmbeddingProfile &profile, const QString &sentence)
{
    report(ConnectionStatus::failed(localizedFormat(QStringLiteral("Chat model OK, but embeddings failed (%@): %@"),
                                                    {profile.model, sentence})));
}

void AssistantConnectionTest::afterConnected()
{
    AssistantConsentState &consent = m_state.assistantConsent();
    if (consent.isAIEnabled())
        consent.startProcessingIfThereIsWork(true);
}
