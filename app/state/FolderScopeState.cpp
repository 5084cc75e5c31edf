#include "state/FolderScopeState.h"

#include "ai/BackgroundMailIntelligence.h"
#include "classifiers/MailClassifierTraining.h"
#include "mail/ReviewQueueLoader.h"
#include "state/AppState.h"
#include "state/StatePersistence.h"

namespace {

const QString kTaskScopeKey = QStringLiteral("taskFolderScope");
const QString kTriageScopeKey = QStringLiteral("triageFolderScope");
const QString kTaskScopeIntroSeenKey = QStringLiteral("taskScopeIntroSeen");
const QString kConfirmedFilingKey = QStringLiteral("confirmedFilingFolderKey");
const QString kSpamFolderKey = QStringLiteral("spamFolderKey");

} // namespace

FolderScopeState::FolderScopeState(AppState &state)
    : m_state(state)
{
    taskFolderScope.setChangeHandler([this](const MailFolderScope &previous) { taskScopeChanged(previous); });
    triageFolderScope.setChangeHandler([this](const MailFolderScope &previous) { triageScopeChanged(previous); });
    StatePersistence::persist(taskScopeIntroSeen, state.accountDefaults(), kTaskScopeIntroSeenKey);
    confirmedFilingFolderKey.setChangeHandler(
        [this](const std::optional<QString> &previous) { confirmedFilingFolderChanged(previous); });
    spamFolderKey.setChangeHandler([this](const std::optional<QString> &previous) { spamFolderChanged(previous); });
    reviewFolderKey.setChangeHandler(
        [this](const std::optional<QString> &previous) { reviewFolderChanged(previous); });
}

void FolderScopeState::restore()
{
    const UserDefaults &defaults = m_state.accountDefaults();
    taskFolderScope.restore(
        MailFolderScope::fromStorageValue(defaults.stringList(kTaskScopeKey), MailFolderScope::allMail()));
    triageFolderScope.restore(
        MailFolderScope::fromStorageValue(defaults.stringList(kTriageScopeKey), defaultTriageFolderScope()));
    taskScopeIntroSeen.restore(defaults.boolean(kTaskScopeIntroSeenKey).value_or(false));
    confirmedFilingFolderKey.restore(defaults.string(kConfirmedFilingKey));
    spamFolderKey.restore(defaults.string(kSpamFolderKey));
}

MailFolderScope FolderScopeState::defaultTriageFolderScope()
{
    return MailFolderScope::selected({QStringLiteral("inbox")});
}

TaskFolderScopeWidening FolderScopeState::widening(const MailFolderScope &previous, const MailFolderScope &current)
{
    if (previous.isAllMail())
        return TaskFolderScopeWidening::none();
    if (current.isAllMail())
        return TaskFolderScopeWidening::allMail(previous.folderKeys());
    const QSet<QString> added = current.folderKeys() - previous.folderKeys();
    if (added.isEmpty())
        return TaskFolderScopeWidening::none();
    return TaskFolderScopeWidening::addedFolders(added);
}

void FolderScopeState::taskScopeChanged(const MailFolderScope &previous)
{
    const MailFolderScope &current = taskFolderScope.get();
    if (previous == current)
        return;
    m_state.accountDefaults().setStringList(kTaskScopeKey, current.storageValue());
    taskScopeIntroSeen.set(true);
    BackgroundMailIntelligence &intelligence = m_state.backgroundMailIntelligence();
    intelligence.cancelRunningTask();
    intelligence.restartAIProcessingForTaskScopeChange(widening(previous, current));
}

void FolderScopeState::triageScopeChanged(const MailFolderScope &previous)
{
    const MailFolderScope &current = triageFolderScope.get();
    if (previous == current)
        return;
    m_state.accountDefaults().setStringList(kTriageScopeKey, current.storageValue());
    // With all mail in scope any review folder stays valid.
    const std::optional<QString> &folder = reviewFolderKey.get();
    if (folder && !current.isAllMail() && !current.folderKeys().contains(*folder))
        reviewFolderKey.set(std::nullopt);
    m_state.reviewQueueLoader().reloadReviewQueue(false);
}

void FolderScopeState::reviewFolderChanged(const std::optional<QString> &previous)
{
    if (previous == reviewFolderKey.get())
        return;
    m_state.reviewQueueLoader().reloadReviewQueue(reviewQueueIncludesSnoozed.get());
}

void FolderScopeState::spamFolderChanged(const std::optional<QString> &previous)
{
    const std::optional<QString> &current = spamFolderKey.get();
    if (previous == current)
        return;
    if (current) {
        m_state.accountDefaults().setString(kSpamFolderKey, *current);
        m_state.classifierSettings().spamIntroSeen.set(true);
    } else {
        m_state.accountDefaults().remove(kSpamFolderKey);
    }
    // The spam folder's mail never serves as a not-spam example, so the
    // examples the spam filter learns from changed.
    m_state.classifierTraining().scheduleSpamFilterTraining();
}

void FolderScopeState::confirmedFilingFolderChanged(const std::optional<QString> &previous)
{
    if (previous == confirmedFilingFolderKey.get())
        return;
    StatePersistence::writeOrRemove(m_state.accountDefaults(), kConfirmedFilingKey, confirmedFilingFolderKey.get());
}

QList<Email> FolderScopeState::visibleReviewQueue() const
{
    const std::optional<QString> &folder = reviewFolderKey.get();
    if (!folder)
        return reviewQueue.get();
    QList<Email> visible;
    for (const Email &email : reviewQueue.get()) {
        if (email.folder == *folder)
            visible.append(email);
    }
    return visible;
}

qint64 FolderScopeState::reviewScopedCount() const
{
    const QHash<QString, qint64> &counts = reviewQueueFolderCounts.get();
    if (const std::optional<QString> &folder = reviewFolderKey.get())
        return counts.value(*folder, 0);
    qint64 sum = 0;
    for (qint64 count : counts)
        sum += count;
    return sum;
}
