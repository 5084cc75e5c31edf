#include "state/ClassifierSettingsState.h"

#include "state/AppState.h"
#include "state/StatePersistence.h"

#include <limits>

namespace {

const QString kSpamFilterEnabledKey = QStringLiteral("spamFilterEnabled");
const QString kSpamAutoMoveKey = QStringLiteral("spamAutoMoveEnabled");
const QString kSpamIntroSeenKey = QStringLiteral("spamIntroSeen");

struct TrainingStatusKeys
{
    QString trainedAt;
    QString exampleCount;
    QString testAccuracy;
    QString testCount;
};

const TrainingStatusKeys kSpamKeys{QStringLiteral("spamModelTrainedAt"), QStringLiteral("spamModelExampleCount"),
                                   QStringLiteral("spamModelTestAccuracy"), QStringLiteral("spamModelTestCount")};
const TrainingStatusKeys kActionKeys{QStringLiteral("actionModelTrainedAt"),
                                     QStringLiteral("actionModelExampleCount"),
                                     QStringLiteral("actionModelTestAccuracy"), QStringLiteral("actionModelTestCount")};

// An absent accuracy is stored as -1 so that the key always holds a number.
constexpr double kNoAccuracy = -1.0;

void persistAccuracy(ObservableProperty<std::optional<double>> &property, UserDefaults defaults, QString key)
{
    property.setChangeHandler([&property, defaults, key](const std::optional<double> &) mutable {
        defaults.setNumber(key, property.get().value_or(kNoAccuracy));
    });
}

// Only an accuracy above 0 is a measured one; 0, -1 and anything else read as
// none.
std::optional<double> readAccuracy(const UserDefaults &defaults, const QString &key)
{
    const std::optional<double> stored = defaults.number(key);
    if (!stored || !(*stored > 0))
        return std::nullopt;
    return stored;
}

int readCount(const UserDefaults &defaults, const QString &key)
{
    const std::optional<qint64> stored = defaults.integer(key);
    if (!stored || *stored < std::numeric_limits<int>::min() || *stored > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(*stored);
}

} // namespace

ClassifierSettingsState::ClassifierSettingsState(AppState &state)
    : m_state(state)
{
    UserDefaults defaults = state.accountDefaults();
    StatePersistence::persist(spamFilterEnabled, defaults, kSpamFilterEnabledKey);
    StatePersistence::persist(spamAutoMoveEnabled, defaults, kSpamAutoMoveKey);
    StatePersistence::persist(spamIntroSeen, defaults, kSpamIntroSeenKey);

    StatePersistence::persist(spamModelTrainedAt, defaults, kSpamKeys.trainedAt);
    StatePersistence::persist(spamModelExampleCount, defaults, kSpamKeys.exampleCount);
    persistAccuracy(spamModelTestAccuracy, defaults, kSpamKeys.testAccuracy);
    StatePersistence::persist(spamModelTestCount, defaults, kSpamKeys.testCount);

    StatePersistence::persist(actionModelTrainedAt, defaults, kActionKeys.trainedAt);
    StatePersistence::persist(actionModelExampleCount, defaults, kActionKeys.exampleCount);
    persistAccuracy(actionModelTestAccuracy, defaults, kActionKeys.testAccuracy);
    StatePersistence::persist(actionModelTestCount, defaults, kActionKeys.testCount);
}

void ClassifierSettingsState::restore()
{
    const UserDefaults &defaults = m_state.accountDefaults();
    spamFilterEnabled.restore(defaults.boolean(kSpamFilterEnabledKey).value_or(true));
    spamAutoMoveEnabled.restore(defaults.boolean(kSpamAutoMoveKey).value_or(false));
    spamIntroSeen.restore(defaults.boolean(kSpamIntroSeenKey).value_or(false));

    spamModelTrainedAt.restore(StatePersistence::readDate(defaults, kSpamKeys.trainedAt));
    spamModelExampleCount.restore(readCount(defaults, kSpamKeys.exampleCount));
    spamModelTestAccuracy.restore(readAccuracy(defaults, kSpamKeys.testAccuracy));
    spamModelTestCount.restore(readCount(defaults, kSpamKeys.testCount));

    actionModelTrainedAt.restore(StatePersistence::readDate(defaults, kActionKeys.trainedAt));
    actionModelExampleCount.restore(readCount(defaults, kActionKeys.exampleCount));
    actionModelTestAccuracy.restore(readAccuracy(defaults, kActionKeys.testAccuracy));
    actionModelTestCount.restore(readCount(defaults, kActionKeys.testCount));
}
