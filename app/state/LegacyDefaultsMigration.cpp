#include "state/LegacyDefaultsMigration.h"

namespace LegacyDefaultsMigration {

const QStringList keys{
    QStringLiteral("serverURL"),
    QStringLiteral("username"),
    QStringLiteral("exchangeVersion"),
    QStringLiteral("authMode"),
    QStringLiteral("acceptSelfSigned"),
    QStringLiteral("aiEndpointProvider"),
    QStringLiteral("localAIModelID"),
    QStringLiteral("aiBaseURL"),
    QStringLiteral("aiModel"),
    QStringLiteral("embeddingModel"),
    QStringLiteral("embeddingSpaceGeneration.v1"),
    QStringLiteral("tagRules"),
    QStringLiteral("categoriesCSV"),
    QStringLiteral("spamFilterEnabled"),
    QStringLiteral("todoHideAutomated"),
    QStringLiteral("spamAutoMoveEnabled"),
    QStringLiteral("spamModelTrainedAt"),
    QStringLiteral("spamModelExampleCount"),
    QStringLiteral("actionModelTrainedAt"),
    QStringLiteral("actionModelExampleCount"),
    QStringLiteral("notifyEnabled"),
    QStringLiteral("notifyMode"),
    QStringLiteral("notifyTags"),
};

const QStringList suiteNames{QStringLiteral("QuorvexMail"), QStringLiteral("Brenvo")};

void migrateLegacyDefaultsIfNeeded(UserDefaults &destination, const QList<UserDefaults> &legacySuites)
{
    for (const QString &key : keys) {
        if (destination.contains(key))
            continue;
        for (const UserDefaults &legacy : legacySuites) {
            if (const std::optional<QJsonValue> value = legacy.value(key)) {
                destination.set(key, *value);
                break;
            }
        }
    }
}

} // namespace LegacyDefaultsMigration
