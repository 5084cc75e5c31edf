#include "ai/AIError.h"

#include "domain/Localized.h"

AIError::AIError(Kind kind, QString text)
    : m_kind(kind)
    , m_text(std::move(text))
{
    m_what = localizedDescription().toUtf8();
}

QString AIError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::notConfigured:
        return localized(QStringLiteral("Add an intelligence endpoint and model in Settings."));
    case Kind::processingNotApproved:
        return localized(QStringLiteral(
            "Mail intelligence is disabled until the mailbox privacy check is confirmed in Settings → Intelligence."));
    case Kind::emptyResponse:
        return localized(QStringLiteral("AI endpoint returned an empty response."));
    case Kind::parseFailure:
        return localizedFormat(QStringLiteral("Could not parse AI response: %@"), {m_text});
    case Kind::invalidBaseURL:
        return localizedFormat(QStringLiteral("\"%@\" is not a valid AI base URL."), {m_text});
    case Kind::requestFailed:
        return m_text;
    }
    return m_text;
}

QString describeAIFailure(const std::exception &error)
{
    if (const auto *aiError = dynamic_cast<const AIError *>(&error))
        return aiError->localizedDescription();
    return QString::fromUtf8(error.what());
}
