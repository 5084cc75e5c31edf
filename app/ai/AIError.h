#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The failures of language-model requests and of building a client, each with
// the sentence the status line or the reading pane shows.
class AIError : public std::exception
{
public:
    enum class Kind {
        notConfigured,         // "Add an intelligence endpoint and model in Settings."
        processingNotApproved, // the mailbox privacy check is not confirmed
        emptyResponse,         // the model answered with nothing
        parseFailure,          // text: what could not be understood
        invalidBaseURL,        // text: the configured address
        requestFailed,         // text: the client's own sentence (HTTP status, transport)
    };

    static AIError notConfigured() { return AIError(Kind::notConfigured, {}); }
    static AIError processingNotApproved() { return AIError(Kind::processingNotApproved, {}); }
    static AIError emptyResponse() { return AIError(Kind::emptyResponse, {}); }
    static AIError parseFailure(const QString &text) { return AIError(Kind::parseFailure, text); }
    static AIError invalidBaseURL(const QString &address) { return AIError(Kind::invalidBaseURL, address); }
    static AIError requestFailed(const QString &sentence) { return AIError(Kind::requestFailed, sentence); }

    Kind kind() const { return m_kind; }
    const QString &text() const { return m_text; }

    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const AIError &other) const { return m_kind == other.m_kind && m_text == other.m_text; }

private:
    AIError(Kind kind, QString text);

    Kind m_kind;
    QString m_text;
    QByteArray m_what;
};

// The sentence to show for any failure of language-model work: an AIError's
// own description, otherwise the exception's text.
QString describeAIFailure(const std::exception &error);
