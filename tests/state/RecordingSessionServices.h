#pragma once

#include "state/AccountSessionServices.h"

#include <QFutureInterface>
#include <QStringList>

#include <functional>
#include <stdexcept>

// The services an account session runs, recording every call in order. Each
// awaited call can be held open (the test finishes it with release()) and the
// widget snapshot can be made to fail.
class RecordingSessionServices final : public AccountSessionServices
{
public:
    QStringList calls;
    bool autoSyncTaskExists = false;
    bool teamSyncAvailable = false;
    // Set: the snapshot cannot be cleared, with this description.
    std::optional<QString> widgetFailure;
    // Set: this awaited call stays running until release().
    QString holdCall;

    void unregisterAllCaptureHotKeys() override { calls << QStringLiteral("unregisterHotKeys"); }
    void dismissQuickCapturePanel() override { calls << QStringLiteral("dismissQuickCapture"); }
    QFuture<void> suspendQuickCaptureForAccountTransition() override { return awaited(QStringLiteral("suspendQuickCapture")); }
    QFuture<void> stopClassifierTrainingAndWait() override { return awaited(QStringLiteral("stopClassifierTraining")); }
    bool hasAutoSyncTask() const override { return autoSyncTaskExists; }
    void startAutoSync() override { calls << QStringLiteral("startAutoSync"); }
    void cancelSyncTasks() override { calls << QStringLiteral("cancelSyncTasks"); }
    bool isTeamSyncAvailable() const override { return teamSyncAvailable; }
    void startTeamSync(bool force) override { calls << (force ? QStringLiteral("startTeamSync(true)") : QStringLiteral("startTeamSync(false)")); }
    QFuture<void> stopTeamSync() override { return awaited(QStringLiteral("stopTeamSync")); }
    QFuture<void> stopTeamFeatureReconfiguration() override { return awaited(QStringLiteral("stopTeamReconfiguration")); }
    QFuture<void> finalizeTriageActionsForSessionBoundary() override { return awaited(QStringLiteral("finalizeTriage")); }
    void clearWidgetSnapshotForAccountSwitch() override
    {
        calls << QStringLiteral("clearWidgetSnapshot");
        if (widgetFailure)
            throw std::runtime_error(widgetFailure->toStdString());
    }
    QFuture<void> updateWidgetSnapshot() override { return awaited(QStringLiteral("updateWidgetSnapshot")); }
    QFuture<void> flushNotePersistence() override { return awaited(QStringLiteral("flushNotes")); }
    QFuture<void> cancelEventReminders(const QString &accountID) override
    {
        return awaited(QStringLiteral("cancelEventReminders ") + accountID);
    }
    QFuture<void> cancelTodoReminders(const QString &accountID) override
    {
        return awaited(QStringLiteral("cancelTodoReminders ") + accountID);
    }
    QFuture<void> clearAttachmentPreviewCache() override
    {
        calls << QStringLiteral("clearAttachmentPreviews");
        // The cache's failure is ignored by the switch.
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("disk full")));
    }
    void clearLauncherBadge() override { calls << QStringLiteral("clearBadge"); }

    // Finishes the held call.
    void release()
    {
        m_held.reportFinished();
        m_held = QFutureInterface<void>();
    }
    bool isHolding() const { return m_held.isRunning(); }

private:
    QFuture<void> awaited(const QString &call)
    {
        calls << call;
        if (!holdCall.isEmpty() && call.startsWith(holdCall)) {
            m_held = QFutureInterface<void>();
            m_held.reportStarted();
            return m_held.future();
        }
        return QtFuture::makeReadyFuture();
    }

    QFutureInterface<void> m_held;
};
