#pragma once

#include "platform/DelayScheduler.h"

#include <QFuture>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Decides whether the application may quit, and finishes what must be
// written first. Two tables, keyed by an identifier of the registrant (a
// registration under an existing identifier replaces it):
//  - admission checks, asked in registration order before anything else; the
//    first that answers a sentence refuses the quit;
//  - flush handlers, run together once the quit is admitted, within an
//    overall limit, so that a stuck handler never keeps the application open.
// Main thread only; handlers start and finish on it.
class AppTerminationCoordinator : public QObject
{
    Q_OBJECT
public:
    using FlushHandler = std::function<QFuture<void>()>;
    // None admits the quit; a sentence refuses it and says why.
    using AdmissionHandler = std::function<QFuture<std::optional<QString>>()>;
    // Prepares the local model runtime for quitting; returns true when it
    // will call the completion later, false when it is done already.
    using PrepareLocalModel = std::function<bool(std::function<void()> completion)>;

    static constexpr std::chrono::milliseconds flushLimit{6000};
    // Beyond the flush limit, how long the local model may still take before
    // the reply is given anyway.
    static constexpr std::chrono::milliseconds failSafeGrace{2000};

    explicit AppTerminationCoordinator(std::shared_ptr<DelayScheduler> scheduler = DelayScheduler::system(),
                                       QObject *parent = nullptr);
    ~AppTerminationCoordinator() override;

    // The coordinator of the running application.
    static AppTerminationCoordinator &shared();

    void registerFlush(const QUuid &id, const QString &name, FlushHandler handler);
    void registerAdmission(const QUuid &id, const QString &name, AdmissionHandler handler);
    void unregister(const QUuid &id);

    QStringList flushNames() const;
    QStringList admissionNames() const;

    // The first refusal of the admission checks, or none when all admit. A
    // check that fails or throws admits (it cannot say why it would refuse).
    QFuture<std::optional<QString>> terminationAdmissionFailure();

    // Starts one termination cycle: every flush handler and the local model
    // preparation run; `reply` is called once, when both have finished, or
    // when the flush limit and the fail-safe have passed. False, changing
    // nothing, while a cycle runs.
    bool beginTermination(PrepareLocalModel prepareLocalModel, std::function<void()> reply);
    bool isTerminating() const { return m_cycle != nullptr; }

private:
    struct Registration
    {
        QString name;
        FlushHandler handler;
    };
    struct AdmissionRegistration
    {
        QString name;
        AdmissionHandler handler;
    };
    struct Cycle;

    void askAdmission(std::shared_ptr<QPromise<std::optional<QString>>> promise,
                      QList<AdmissionRegistration> checks, qsizetype index);
    void finishFlushes(const std::shared_ptr<Cycle> &cycle, bool overran);
    void replyIfDone(const std::shared_ptr<Cycle> &cycle, bool failSafe);

    std::shared_ptr<DelayScheduler> m_scheduler;
    // In registration order, so that the first refusal is deterministic.
    QList<std::pair<QUuid, Registration>> m_registrations;
    QList<std::pair<QUuid, AdmissionRegistration>> m_admissionRegistrations;
    std::shared_ptr<Cycle> m_cycle;
};
