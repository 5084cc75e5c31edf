#include "classifiers/MailClassifierTraining.h"

#include "state/AppState.h"

#include <QPointer>

MailClassifierTraining::MailClassifierTraining(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_spamScheduler(state.delayScheduler())
    , m_actionScheduler(state.delayScheduler())
{
}

bool MailClassifierTraining::permitsClassifierTraining() const
{
    if (m_state.accountSession().accountSwitchInProgress())
        return false;
    return m_state.accountSessionBoundary().isActive;
}

void MailClassifierTraining::scheduleSpamFilterTraining()
{
    if (!permitsClassifierTraining())
        return;
    m_spamScheduler.schedule(false, automaticDelay, [self = QPointer<MailClassifierTraining>(this)](bool manual) {
        return self ? self->performSpamFilterTraining(manual) : QtFuture::makeReadyFuture();
    });
}

void MailClassifierTraining::scheduleActionFilterTraining()
{
    if (!permitsClassifierTraining())
        return;
    m_actionScheduler.schedule(false, automaticDelay, [self = QPointer<MailClassifierTraining>(this)](bool manual) {
        return self ? self->performActionFilterTraining(manual) : QtFuture::makeReadyFuture();
    });
}

QFuture<void> MailClassifierTraining::performSpamFilterTraining(bool manual)
{
    emit spamFilterTrainingRequested(manual);
    return QtFuture::makeReadyFuture();
}

QFuture<void> MailClassifierTraining::performActionFilterTraining(bool manual)
{
    emit actionFilterTrainingRequested(manual);
    return QtFuture::makeReadyFuture();
}
