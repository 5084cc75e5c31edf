#pragma once

#include "EventLoop.h"
#include "FakeClock.h"
#include "ManualDelayScheduler.h"
#include "TempDir.h"
#include "state/AppState.h"
#include "store/EmailStore.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThreadPool>

#include <memory>

// An account state around temporary settings files and (when a test opens
// it) a temporary account database, with time that moves only by hand.
class MailStateTest : public TempDirTest
{
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ManualDelayScheduler> delays = std::make_shared<ManualDelayScheduler>(clock);

    UserDefaults accountDefaults() const { return UserDefaults::atPath(path(QStringLiteral("account.json"))); }

    AppStateBinding binding(const QString &databasePath = QString()) const
    {
        AppStateBinding binding(accountDefaults(), UserDefaults::atPath(path(QStringLiteral("shared.json"))),
                                UserDefaults::atPath(path(QStringLiteral("standard.json"))), profileID);
        binding.accountPaths.databaseURL =
            databasePath.isEmpty() ? path(QStringLiteral("Account/mail.sqlite")) : databasePath;
        binding.clock = clock;
        binding.delayScheduler = delays;
        return binding;
    }

    std::unique_ptr<AppState> makeState(const QString &databasePath = QString()) const
    {
        return std::make_unique<AppState>(binding(databasePath));
    }

    // Opens the account database of `state` (as start-up does) and returns it.
    static EmailStore &openStore(AppState &state) { return *state.accountStore().ensure(); }

    // Adds an incoming message received an hour before now.
    void addMail(EmailStore &store, const QString &id, const QString &folder = QStringLiteral("inbox"),
                 const QString &subject = QStringLiteral("Hello"), const QStringList &tags = {}) const
    {
        SyncChange change;
        change.kind = SyncChangeKind::create;
        change.itemId = id;
        change.changeKey = QStringLiteral("ck-") + id;
        change.subject = subject;
        change.fromName = QStringLiteral("Sender");
        change.fromEmail = QStringLiteral("sender@example.org");
        change.dateReceived = clock->now().addSecs(-3600);
        store.upsert(change, false, folder);
        for (const QString &tag : tags)
            store.addRuleTag(id, tag);
    }

    static QStringList ids(const QList<Email> &emails)
    {
        QStringList list;
        for (const Email &email : emails)
            list.append(email.id);
        return list;
    }

    // Lets every piece of background work finish and its continuation run on
    // this thread, including work those continuations start in turn.
    static void drain()
    {
        int quietRounds = 0;
        for (int round = 0; round < 200 && quietRounds < 3; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            quietRounds = QThreadPool::globalInstance()->activeThreadCount() == 0 ? quietRounds + 1 : 0;
        }
    }

    QUuid profileID = QUuid::createUuid();
};
