#pragma once

#include "classifiers/ClassifierTrainingScheduler.h"

#include <QFuture>
#include <QObject>

#include <chrono>

class AppState;

// The account's two classifier training schedulers and the gate every
// automatic training request passes. The training flows themselves (reading
// the labelled mail, training, writing the status of ClassifierSettingsState)
// are not part of this class: until they are installed, a run only announces
// itself through the request signals.
class MailClassifierTraining : public QObject
{
    Q_OBJECT
public:
    // The quiet period every automatic request waits for.
    static constexpr std::chrono::milliseconds automaticDelay{4500};

    explicit MailClassifierTraining(AppState &state, QObject *parent = nullptr);

    ClassifierTrainingScheduler &spamTrainingScheduler() { return m_spamScheduler; }
    ClassifierTrainingScheduler &actionTrainingScheduler() { return m_actionScheduler; }

    // False during an account switch and once the account session has ended:
    // training then would read mail that is going away. (The backup restore
    // and the local reset are to close this gate too once they exist.)
    bool permitsClassifierTraining() const;

    // Automatic requests: when training is permitted, one run after the quiet
    // period, with this object held weakly (a discarded state trains nothing).
    void scheduleSpamFilterTraining();
    void scheduleActionFilterTraining();

    // One training run of each classifier.
    QFuture<void> performSpamFilterTraining(bool manual);
    QFuture<void> performActionFilterTraining(bool manual);

signals:
    void spamFilterTrainingRequested(bool manual);
    void actionFilterTrainingRequested(bool manual);

private:
    AppState &m_state;
    ClassifierTrainingScheduler m_spamScheduler;
    ClassifierTrainingScheduler m_actionScheduler;
};
