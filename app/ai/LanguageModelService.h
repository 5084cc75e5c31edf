#pragma once

#include "ai/AIClient.h"
#include "store/EmbeddingSpace.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The requests the application state sends to a language-model endpoint
// described by an AIClient. Every call blocks until the endpoint answered, so
// callers run it on a worker thread and hand the result to the main thread.
// Failures are thrown: AIError with the sentence to show, or another
// std::exception whose text is the sentence.
class LanguageModelService
{
public:
    virtual ~LanguageModelService() = default;

    // One chat completion (the client's model, temperature 0, a system and a
    // user message); the reply text as the model sent it.
    virtual QString chatCompletion(const AIClient &client, const QString &system, const QString &user) = 0;

    // One vector per text, in the order of `texts`.
    virtual QList<EmbeddingVector> embed(const AIClient &client, const QStringList &texts, const QString &model) = 0;

    // Two to four short bullet lines for the recipient, in the message's
    // language, trimmed; an empty reply throws AIError::emptyResponse.
    virtual QString summarize(const AIClient &client, const QString &subject, const QString &from,
                              const QString &body) = 0;

    // Forgets the throttling window, retry-after block and access ban recorded
    // for a host, so that a connection test is not refused by an earlier one.
    virtual void resetRequestGovernor(const QString &host) = 0;

    // Stands in until a client is installed: every request fails as not
    // configured, so no content leaves the computer.
    static std::shared_ptr<LanguageModelService> unavailable();
};
