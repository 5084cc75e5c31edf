#pragma once

#include "ai/AIEndpointProvider.h"
#include "domain/ConnectionStatus.h"
#include "store/EmbeddingSpace.h"

#include <QString>

#include <optional>

class AppState;

// Checks that the configured language-model endpoint answers before any mail
// content is sent to it: asks the chat model for a fixed reply and, when an
// embedding space is configured, embeds a fixed text. Only fixed texts are
// sent, so the test runs before consent; a connected outcome is what lets
// the user approve the mailbox.
//
// Settings may change while the test waits for the network: every report
// first compares the settings with the snapshot the run started from, and a
// run whose settings changed reports nothing (the endpoint reset has already
// put the status back to idle). Runs are not cancelled; the later report wins.
class AssistantConnectionTest
{
public:
    explicit AssistantConnectionTest(AppState &state);

    void restore() {}

    // Starts a test and returns at once; the outcome lands in the status line
    // and the assistant's test status.
    void testAIConnection();

    static const QString systemPrompt; // "Reply with exactly OK."
    static const QString userMessage;  // "Connectivity test."
    // The embedding input for a profile's query encoding.
    static QString embeddingInput(EmbeddingProfile::QueryEncoding encoding);
    // " - " and the first 40 characters of the trimmed reply; empty for an
    // empty reply.
    static QString replyNote(const QString &reply);

private:
    struct Snapshot
    {
        AIEndpointProvider provider;
        QString localModelID;
        QString baseURL;
        QString apiKey;
        QString model;
        std::optional<EmbeddingSpaceIdentity> space;

        bool operator==(const Snapshot &other) const = default;
    };

    Snapshot currentSettings() const;
    QString modelLabel() const;
    void report(const ConnectionStatus &status);
    void testEmbeddings(const Snapshot &snapshot, const EmbeddingProfile &profile, const QString &label,
                        const QString &note);
    void reportEmbeddingFailure(const EmbeddingProfile &profile, const QString &sentence);
    void afterConnected();

    AppState &m_state;
};
