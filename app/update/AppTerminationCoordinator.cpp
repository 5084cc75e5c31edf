#include "update/AppTerminationCoordinator.h"

#include "platform/GuardedContinuation.h"

#include <QLoggingCategory>
#include <QPromise>
#include <QSet>

namespace {

Q_LOGGING_CATEGORY(lcTermination, "quorvex.update.termination")

template<typename Entry>
void upsert(QList<std::pair<QUuid, Entry>> &table, const QUuid &id, Entry entry)
{
    for (auto &[key, existing] : table) {
        if (key == id) {
            existing = std::move(entry);
            return;
        }
    }
    table.append({id, std::move(entry)});
}

} // namespace

struct AppTerminationCoordinator::Cycle
{
    QSet<QString> runningFlushes; // by "<index>:<name>", for the overrun log
    bool flushesDone = false;
    bool localModelDone = false;
    bool replied = false;
    std::function<void()> reply;
    QList<DelayedCall> timers;
};

AppTerminationCoordinator::AppTerminationCoordinator(std::shared_ptr<DelayScheduler> scheduler, QObject *parent)
    : QObject(parent)
    , m_scheduler(std::move(scheduler))
{
}

AppTerminationCoordinator::~AppTerminationCoordinator()
{
    if (m_cycle) {
        for (const DelayedCall &timer : m_cycle->timers)
            timer.cancel();
    }
}

AppTerminationCoordinator &AppTerminationCoordinator::shared()
{
    static AppTerminationCoordinator *instance = new AppTerminationCoordinator();
    return *instance;
}

void AppTerminationCoordinator::registerFlush(const QUuid &id, const QString &name, FlushHandler handler)
{
    upsert(m_registrations, id, Registration{name, std::move(handler)});
}

void AppTerminationCoordinator::registerAdmission(const QUuid &id, const QString &name, AdmissionHandler handler)
{
    upsert(m_admissionRegistrations, id, AdmissionRegistration{name, std::move(handler)});
}

void AppTerminationCoordinator::unregister(const QUuid &id)
{
    m_registrations.removeIf([&id](const auto &entry) { return entry.first == id; });
    m_admissionRegistrations.removeIf([&id](const auto &entry) { return entry.first == id; });
}

QStringList AppTerminationCoordinator::flushNames() const
{
    QStringList names;
    for (const auto &entry : m_registrations)
        names.append(entry.second.name);
    return names;
}

QStringList AppTerminationCoordinator::admissionNames() const
{
    QStringList names;
    for (const auto &entry : m_admissionRegistrations)
        names.append(entry.second.name);
    return names;
}

QFuture<std::optional<QString>> AppTerminationCoordinator::terminationAdmissionFailure()
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> future = promise->future();
    QList<AdmissionRegistration> checks;
    for (const auto &entry : m_admissionRegistrations)
        checks.append(entry.second);
    askAdmission(promise, std::move(checks), 0);
    return future;
}

void AppTerminationCoordinator::askAdmission(std::shared_ptr<QPromise<std::optional<QString>>> promise,
                                             QList<AdmissionRegistration> checks, qsizetype index)
{
    if (index >= checks.size()) {
        promise->addResult(std::nullopt);
        promise->finish();
        return;
    }
    const auto answered = [this, promise, checks, index](const std::optional<QString> &refusal) {
        if (refusal) {
            qCInfo(lcTermination, "Termination admission refused: %s", qUtf8Printable(*refusal));
            promise->addResult(refusal);
            promise->finish();
            return;
        }
        askAdmission(promise, checks, index + 1);
    };
    QFuture<std::optional<QString>> check;
    try {
        check = checks.at(index).handler();
    } catch (const std::exception &error) {
        qCWarning(lcTermination) << "admission check" << checks.at(index).name << "failed:" << error.what();
        answered(std::nullopt);
        return;
    }
    // A check that fails or is cancelled admits: it cannot say why it would refuse.
    const QString name = checks.at(index).name;
    check
        .then(Continuation::host(), Continuation::guarded(this, [answered, name](QFuture<std::optional<QString>> done) {
                  std::optional<QString> refusal;
                  try {
                      if (done.resultCount() > 0)
                          refusal = done.result();
                  } catch (const std::exception &error) {
                      qCWarning(lcTermination) << "admission check" << name << "failed:" << error.what();
                  }
                  answered(refusal);
              }))
        .onCanceled(Continuation::host(), Continuation::guarded(this, [answered] { answered(std::nullopt); }));
}

bool AppTerminationCoordinator::beginTermination(PrepareLocalModel prepareLocalModel, std::function<void()> reply)
{
    if (m_cycle)
        return false;
    auto cycle = std::make_shared<Cycle>();
    cycle->reply = std::move(reply);
    m_cycle = cycle;

    // The limits are armed first: a handler that answers at once must not
    // find the cycle without them.
    cycle->timers.append(m_scheduler->schedule(flushLimit, this, [this, cycle] {
        if (!cycle->flushesDone)
            finishFlushes(cycle, true);
    }));
    cycle->timers.append(m_scheduler->schedule(flushLimit + failSafeGrace, this, [this, cycle] {
        if (!cycle->replied) {
            qCWarning(lcTermination) << "termination fail-safe expired; quitting now";
            replyIfDone(cycle, true);
        }
    }));

    const QList<std::pair<QUuid, Registration>> registrations = m_registrations;
    for (qsizetype index = 0; index < registrations.size(); ++index)
        cycle->runningFlushes.insert(QString::number(index) + u':' + registrations.at(index).second.name);
    for (qsizetype index = 0; index < registrations.size(); ++index) {
        const QString key = QString::number(index) + u':' + registrations.at(index).second.name;
        const QString name = registrations.at(index).second.name;
        const auto ended = [this, cycle, key] {
            if (!cycle->runningFlushes.remove(key) || cycle->flushesDone)
                return;
            if (cycle->runningFlushes.isEmpty())
                finishFlushes(cycle, false);
        };
        QFuture<void> flush;
        try {
            flush = registrations.at(index).second.handler();
        } catch (const std::exception &error) {
            qCWarning(lcTermination) << "flush" << name << "failed:" << error.what();
            ended();
            continue;
        }
        // A failed flush counts as ended: quitting does not wait for it.
        flush.then(Continuation::host(), Continuation::guarded(this, [ended](QFuture<void> done) {
                 Q_UNUSED(done);
                 ended();
             }))
            .onCanceled(Continuation::host(), Continuation::guarded(this, [ended] { ended(); }));
    }
    if (cycle->runningFlushes.isEmpty() && !cycle->flushesDone)
        finishFlushes(cycle, false);

    bool later = false;
    if (prepareLocalModel) {
        later = prepareLocalModel([this, cycle] {
            QMetaObject::invokeMethod(
                this,
                [this, cycle] {
                    cycle->localModelDone = true;
                    replyIfDone(cycle, false);
                },
                Qt::QueuedConnection);
        });
    }
    if (!later) {
        cycle->localModelDone = true;
        replyIfDone(cycle, false);
    }
    return true;
}

void AppTerminationCoordinator::finishFlushes(const std::shared_ptr<Cycle> &cycle, bool overran)
{
    if (overran) {
        for (const QString &key : std::as_const(cycle->runningFlushes))
            qCWarning(lcTermination) << "flush" << key.section(u':', 1) << "did not finish within the limit";
    }
    cycle->flushesDone = true;
    replyIfDone(cycle, false);
}

void AppTerminationCoordinator::replyIfDone(const std::shared_ptr<Cycle> &cycle, bool failSafe)
{
    if (cycle->replied || (!failSafe && !(cycle->flushesDone && cycle->localModelDone)))
        return;
    cycle->replied = true;
    for (const DelayedCall &timer : cycle->timers)
        timer.cancel();
    if (m_cycle == cycle)
        m_cycle.reset();
    if (cycle->reply)
        cycle->reply();
}
