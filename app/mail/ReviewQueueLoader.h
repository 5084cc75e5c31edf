#pragma once

#include "domain/MailFolderScope.h"

#include <QFuture>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <optional>

class AppState;

// Loads the review (triage) queue and its counts into FolderScopeState: the
// messages of the triage folder scope still waiting for a verdict, the due
// and snoozed counts, and the waiting messages per folder.
//
// `reviewQueueRequestId` is the generation of the projection: a reload takes
// a fresh one before it reads the store, and every result applies only while
// the identifier it started with, the review folder and the triage scope
// are unchanged (and the account session is current). Without an open store
// nothing happens.
class ReviewQueueLoader : public QObject
{
    Q_OBJECT
public:
    // Mail whose spam score reaches this is not offered for review.
    static constexpr double spamThreshold = 0.8;
    static constexpr qint64 queueLimit = 200;
    // Administrative mail has its own space.
    static QStringList excludedTags() { return {QStringLiteral("Admin")}; }

    explicit ReviewQueueLoader(AppState &state, QObject *parent = nullptr);

    // Replaces the queue (including messages set aside for later today when
    // asked), then refreshes the counts. A store failure shows on the status
    // line and leaves the queue as it was.
    QFuture<void> reloadReviewQueue(bool includeSnoozed);
    // Refreshes the due, snoozed and per-folder counts over the whole triage
    // scope; failures keep the previous values.
    QFuture<void> refreshReviewCounts();

    // Triage verdicts and their undo take a new identifier too, so that
    // counts fetched before them are dropped.
    QUuid reviewQueueRequestId;

    // The folder keys the store restricts the queue to: none for no
    // restriction, an empty list for no folder at all.
    static std::optional<QStringList> queueFolderKeys(const std::optional<QString> &reviewFolderKey,
                                                      const MailFolderScope &triageScope);
    // The folder keys of the counts, which always cover the whole scope.
    static std::optional<QStringList> countFolderKeys(const MailFolderScope &triageScope);

private:
    AppState &m_state;
};
