// The migration of the single-account versions: their connection settings
// become a first profile with the legacy layout, and their per-account
// settings are copied once into that profile's own suite.
#include "accounts/MailAccountRegistry.h"

#include "accounts/AccountsLogging.h"

#include <QFileInfo>

const QStringList MailAccountRegistry::legacyAccountPreferenceKeys = {
    QStringLiteral("serverURL"),
    QStringLiteral("username"),
    QStringLiteral("exchangeVersion"),
    QStringLiteral("authMode"),
    QStringLiteral("acceptSelfSigned"),
    QStringLiteral("authBlocked"),
    QStringLiteral("senderDisplayName"),
    QStringLiteral("aiEndpointProvider"),
    QStringLiteral("localAIModelID"),
    QStringLiteral("aiBaseURL"),
    QStringLiteral("aiModel"),
    QStringLiteral("embeddingModel"),
    QStringLiteral("embeddingSpaceGeneration.v1"),
    QStringLiteral("aiWindow"),
    QStringLiteral("taskPlanningWindow"),
    QStringLiteral("aiApprovedMailboxes"),
    QStringLiteral("tagRules"),
    QStringLiteral("categoriesCSV"),
    QStringLiteral("todoHideAutomated"),
    QStringLiteral("spamFilterEnabled"),
    QStringLiteral("spamAutoMoveEnabled"),
    QStringLiteral("spamModelTrainedAt"),
    QStringLiteral("spamModelExampleCount"),
    QStringLiteral("spamModelTestAccuracy"),
    QStringLiteral("spamModelTestCount"),
    QStringLiteral("actionModelTrainedAt"),
    QStringLiteral("actionModelExampleCount"),
    QStringLiteral("actionModelTestAccuracy"),
    QStringLiteral("actionModelTestCount"),
    QStringLiteral("importCutoff"),
    QStringLiteral("archiveExpansionInProgress"),
    QStringLiteral("archiveSyncStateResetPending"),
    QStringLiteral("archiveReplacementSnapshotInProgress"),
    QStringLiteral("workingHoursEnabled"),
    QStringLiteral("workingWeekdays"),
    QStringLiteral("workDayStartMinutes"),
    QStringLiteral("workDayEndMinutes"),
    QStringLiteral("eventRemindersEnabled"),
    QStringLiteral("eventReminderLeadMinutes"),
    QStringLiteral("calendarShowExchange"),
    QStringLiteral("calendarShowLeave"),
    QStringLiteral("calendarShowPeopleDates"),
    QStringLiteral("calendarShowTasks"),
    QStringLiteral("calendarHiddenFeeds"),
    QStringLiteral("calendarViewMode"),
    QStringLiteral("calendarCollapseAllDayEvents"),
    QStringLiteral("calendarShowNotes"),
    QStringLiteral("calendarDefaultEventMinutes"),
    QStringLiteral("notifyEnabled"),
    QStringLiteral("weeklyRecapEnabled"),
    QStringLiteral("weeklyRecapShownForWeek"),
    QStringLiteral("contractRemindersEnabled"),
    QStringLiteral("notifyMode"),
    QStringLiteral("notifyTags"),
    QStringLiteral("notifyQuietHoursEnabled"),
    QStringLiteral("notifyQuietStartMinutes"),
    QStringLiteral("notifyQuietEndMinutes"),
    QStringLiteral("notifyWorkdaysOnly"),
    QStringLiteral("hiddenPeopleColumns"),
    QStringLiteral("peopleSort"),
    QStringLiteral("recentMailSearches"),
    QStringLiteral("commandPaletteRecents"),
    QStringLiteral("widgetJournalAppliedIds"),
    QStringLiteral("tasksBoardMode"),
    QStringLiteral("tasksBoardShowDone"),
    QStringLiteral("privateTasksGrouped"),
    QStringLiteral("privateTasksTableMode"),
    QStringLiteral("showAIChat"),
    QStringLiteral("lastMode"),
    QStringLiteral("sendCountdownSeconds"),
};

namespace {

// A legacy value of the expected type; another type counts as missing.
std::optional<QString> asString(const std::optional<QJsonValue> &value)
{
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

} // namespace

std::optional<QJsonValue> MailAccountRegistry::legacyValue(const QString &key) const
{
    for (const UserDefaults &source : m_legacyDefaults) {
        if (std::optional<QJsonValue> value = source.value(key))
            return value;
    }
    return std::nullopt;
}

bool MailAccountRegistry::hasLegacyAccountOrDatabase() const
{
    if (!asString(legacyValue(QStringLiteral("username"))).value_or(QString()).trimmed().isEmpty())
        return true;
    return QFileInfo::exists(m_applicationSupportRoot + QStringLiteral("/mail.sqlite"));
}

MailAccountProfile MailAccountRegistry::makeLegacyProfile() const
{
    MailAccountProfile profile;
    profile.id = QUuid::createUuid();
    profile.username = asString(legacyValue(QStringLiteral("username"))).value_or(QString()).trimmed();
    profile.serverURL = asString(legacyValue(QStringLiteral("serverURL"))).value_or(QString()).trimmed();
    const QString version = asString(legacyValue(QStringLiteral("exchangeVersion"))).value_or(QString());
    profile.exchangeVersion = version.isEmpty() ? QStringLiteral("Exchange2013_SP1") : version;
    const QString authMode = asString(legacyValue(QStringLiteral("authMode"))).value_or(QString());
    profile.authMode = authMode.isEmpty() ? QStringLiteral("Basic") : authMode;
    const std::optional<QJsonValue> selfSigned = legacyValue(QStringLiteral("acceptSelfSigned"));
    profile.acceptSelfSignedCertificates = selfSigned && selfSigned->isBool() && selfSigned->toBool();
    profile.storageLayout = MailAccountStorageLayout::legacy;
    return profile;
}

void MailAccountRegistry::seedLegacyPreferences(const MailAccountProfile &profile)
{
    UserDefaults suite = preferenceStore(profile);
    if (suite.boolean(legacyPreferencesSeededKey) == true)
        return;
    int copied = 0;
    for (const QString &key : legacyAccountPreferenceKeys) {
        if (suite.contains(key))
            continue; // the account's own value wins
        if (const std::optional<QJsonValue> value = legacyValue(key)) {
            suite.set(key, *value);
            ++copied;
        }
    }
    suite.setBoolean(legacyPreferencesSeededKey, true);
    checkpoint(Checkpoint::legacyPreferencesSeeded);
    qCInfo(lcAccounts) << "copied" << copied << "single-account settings into profile" << profile.id;
}
