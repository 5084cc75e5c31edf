#include "ai/LanguageModelService.h"

#include "ai/AIError.h"

namespace {

class UnavailableLanguageModelService final : public LanguageModelService
{
public:
    QString chatCompletion(const AIClient &, const QString &, const QString &) override
    {
        throw AIError::notConfigured();
    }
    QList<EmbeddingVector> embed(const AIClient &, const QStringList &, const QString &) override
    {
        throw AIError::notConfigured();
    }
    QString summarize(const AIClient &, const QString &, const QString &, const QString &) override
    {
        throw AIError::notConfigured();
    }
    void resetRequestGovernor(const QString &) override {}
};

} // namespace

std::shared_ptr<LanguageModelService> LanguageModelService::unavailable()
{
    static const auto service = std::make_shared<UnavailableLanguageModelService>();
    return service;
}
