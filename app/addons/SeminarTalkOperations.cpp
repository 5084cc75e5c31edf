#include "addons/SeminarTalkOperations.h"

#include "addons/AddonError.h"
#include "addons/AddonFutures.h"
#include "addons/AddonOperations.h"
#include "addons/SeminarAttachmentFiles.h"
#include "domain/Localized.h"
#include "platform/GuardedContinuation.h"
#include "state/AppLaunchOptions.h"
#include "state/AppState.h"
#include "store/EmailStore.h"

#include <QCoreApplication>
#include <QProcess>

using namespace AddonFutures;
using StoreHandle = AddonOperations::StoreHandle;
using FileError = SeminarAttachmentFiles::FileError;

namespace {

const QString kSeminarsID = AddonOperations::labSeminarsID;

// An import abandoned because the account changed while the file was copied.
class ImportAbandoned : public std::exception
{
public:
    ImportAbandoned()
        : m_what(localized(QStringLiteral("The account changed before the slide file was added. Try again."))
                     .toUtf8())
    {
    }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QByteArray m_what;
};

SeminarTalk storedTalk(EmailStore &store, const QString &talkID)
{
    const QList<SeminarTalk> talks = store.seminarTalks();
    const auto found =
        std::find_if(talks.cbegin(), talks.cend(), [&talkID](const SeminarTalk &talk) { return talk.id == talkID; });
    if (found == talks.cend())
        throw FileError(FileError::Kind::unavailableTalk);
    return *found;
}

void removeQuietly(const SeminarAttachmentFiles &files, const SeminarAttachment &attachment)
{
    try {
        files.remove(attachment);
    } catch (...) {
        // The copy stays behind; it is never referenced.
    }
}

struct DemoTalk
{
    int dayOffset;
    const char *title;
    SeminarKind kind;
    const char *presenter;
};

constexpr DemoTalk kDemoTalks[] = {
    {2, "Mapping resistance across the gut microbiome", SeminarKind::research, "Dr. Amara Lindqvist"},
    {9, "Journal club: the next generation of metagenomics", SeminarKind::journalClub, "Tomasz Okafor"},
    {16, "From raw reads to reproducible results", SeminarKind::research, "Dr. Keiko Brandt"},
    {-5, "A shared atlas of microbial communities", SeminarKind::research, "Prof. Ines Varga"},
};

QString demoTalkID(int dayOffset)
{
    // The signed offset as written: "demo-seminar-2", "demo-seminar--5".
    return QStringLiteral("demo-seminar-") + QString::number(dayOffset);
}

QDateTime demoStart(const QDateTime &now, int dayOffset)
{
    const QDate today = now.toLocalTime().date();
    const QDate day = today.addDays(dayOffset).isValid() ? today.addDays(dayOffset) : today;
    QDateTime start(day, QTime(10, 0), Qt::LocalTime);
    if (!start.isValid())
        start = day.startOfDay(Qt::LocalTime);
    return start.toUTC();
}

std::optional<AppMode> demoRequestedInitialMode()
{
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype flag = arguments.indexOf(QStringLiteral("--demo-space"));
    if (flag >= 0 && flag + 1 < arguments.size())
        return fromRaw<AppMode>(arguments.at(flag + 1));
    if (qEnvironmentVariableIsSet("QUORVEX_DEMO_SPACE"))
        return fromRaw<AppMode>(qEnvironmentVariable("QUORVEX_DEMO_SPACE"));
    return std::nullopt;
}

} // namespace

std::function<bool(const QString &)> &SeminarTalkOperations::fileOpener()
{
    static std::function<bool(const QString &)> opener = [](const QString &path) {
        // An argument list, never a shell command line.
        return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
    };
    return opener;
}

QFuture<bool> SeminarTalkOperations::saveSeminarTalk(const SeminarTalk &talk)
{
    const SeminarTalk normalised = talk.normalized();
    return m_state.addonOperations().performAddonOperation([normalised](StoreHandle store) {
        return onStore(store, [normalised](EmailStore &db) {
            SeminarTalk toSave = normalised;
            const QList<SeminarTalk> stored = db.seminarTalks();
            const auto existing = std::find_if(stored.cbegin(), stored.cend(),
                                               [&toSave](const SeminarTalk &other) { return other.id == toSave.id; });
            toSave.attachments = existing == stored.cend() ? QList<SeminarAttachment>() : existing->attachments;
            db.saveSeminarTalk(toSave);
        });
    });
}

QFuture<bool> SeminarTalkOperations::deleteSeminarTalk(const SeminarTalk &talk)
{
    const QString talkID = talk.id;
    return m_state.addonOperations().performAddonOperation([talkID](StoreHandle store) {
        return onStore(store, [talkID](EmailStore &db) { db.deleteAddonDocument(kSeminarsID, talkID); });
    });
}

QFuture<bool> SeminarTalkOperations::importSeminarAttachment(const QString &sourcePath, const QString &talkID)
{
    AppState *state = &m_state;
    return m_state.addonOperations().performAddonOperation([state, sourcePath, talkID](StoreHandle store) {
        const SeminarAttachmentFiles files = SeminarAttachmentFiles::forDatabase(store->databaseURL());
        return onStore(store,
                       [talkID](EmailStore &db) {
                           if (!db.addonEnabledIDs().contains(kSeminarsID))
                               throw AddonError(AddonError::Kind::disabled);
                           return storedTalk(db, talkID);
                       })
            .then(Continuation::host(), Continuation::guarded(state,
                  [files, sourcePath](SeminarTalk talk) {
                      // The copy never runs on the main thread.
                      return QtConcurrent::run([files, sourcePath, talk] {
                          return std::pair<SeminarTalk, SeminarAttachment>(talk, files.importFile(sourcePath));
                      });
                  }))
            .unwrap()
            .then(Continuation::host(), Continuation::guarded(state,
                  [state, store, files](std::pair<SeminarTalk, SeminarAttachment> imported) -> QFuture<void> {
                      SeminarTalk talk = imported.first;
                      const SeminarAttachment attachment = imported.second;
                      if (!state->addonOperations().isCurrentAddonStore(store)) {
                          removeQuietly(files, attachment);
                          return failed(ImportAbandoned());
                      }
                      talk.attachments.append(attachment);
                      return onStore(store, [talk, attachment, files](EmailStore &db) {
                          try {
                              db.saveSeminarTalk(talk);
                          } catch (...) {
                              removeQuietly(files, attachment);
                              throw;
                          }
                      });
                  }))
            .unwrap();
    });
}

QFuture<bool> SeminarTalkOperations::removeSeminarAttachment(const SeminarAttachment &attachment,
                                                             const SeminarTalk &talk)
{
    const QString talkID = talk.id;
    const QString attachmentID = attachment.id;
    return m_state.addonOperations().performAddonOperation([talkID, attachmentID](StoreHandle store) {
        return onStore(store, [talkID, attachmentID](EmailStore &db) {
            SeminarTalk updated = storedTalk(db, talkID);
            updated.attachments.removeIf(
                [&attachmentID](const SeminarAttachment &entry) { return entry.id == attachmentID; });
            db.saveSeminarTalk(updated);
        });
    });
}

void SeminarTalkOperations::openSeminarAttachment(const SeminarAttachment &attachment)
{
    if (!m_state.accountSessionBoundary().isActive || !m_state.addons().enabledAddonIDs.get().contains(kSeminarsID))
        return;
    const QList<SeminarTalk> &talks = m_state.addonFeatures().seminarTalks.get();
    const bool onScreen = std::any_of(talks.cbegin(), talks.cend(), [&attachment](const SeminarTalk &talk) {
        return talk.attachments.contains(attachment);
    });
    const StoreHandle store = m_state.accountStore().current();
    if (!onScreen || !store)
        return;
    try {
        const QString path = SeminarAttachmentFiles::forDatabase(store->databaseURL()).existingPath(attachment);
        if (!fileOpener()(path))
            throw FileError(FileError::Kind::missingFile);
    } catch (const FileError &error) {
        m_state.addons().addonError.set(error.localizedDescription());
    }
}

QFuture<void> SeminarTalkOperations::seedDemoAddons()
{
    const StoreHandle store = m_state.accountStore().current();
    if (!m_state.isStandaloneDemoMode() || !store)
        return ready();
    const bool demoRequested = AppLaunchOptions::fromProcess().demoModeRequested;
    const QString requestedAddon = qEnvironmentVariable("QUORVEX_DEMO_ADDON");
    const std::optional<AppMode> initialMode = demoRequestedInitialMode();
    QStringList toEnable{kSeminarsID};
    if ((demoRequested && requestedAddon == AddonOperations::projectsID) || initialMode == AppMode::projects)
        toEnable.append(AddonOperations::projectsID);
    if (requestedAddon == AddonOperations::workTimeID)
        toEnable.append(AddonOperations::workTimeID);
    if (requestedAddon == QLatin1String("notepad") || initialMode == AppMode::notepad)
        toEnable.append(QStringLiteral("notepad"));

    const QDateTime now = m_state.clock().now();
    QList<SeminarTalk> talks;
    for (const DemoTalk &demo : kDemoTalks) {
        SeminarTalk talk;
        talk.id = demoTalkID(demo.dayOffset);
        talk.title = QString::fromUtf8(demo.title);
        talk.presenter = QString::fromUtf8(demo.presenter);
        talk.startsAt = demoStart(now, demo.dayOffset);
        talk.durationMinutes = 45;
        talk.kind = demo.kind;
        talk.location = QStringLiteral("Seminar room · Building D");
        talk.notes = QStringLiteral("Weekly group seminar. Bring questions for the discussion.");
        talks.append(talk);
    }
    return onStore(store, [toEnable, talks, now](EmailStore &db) {
        for (const QString &id : toEnable)
            db.addonSetEnabled(id, true, now);
        for (const SeminarTalk &talk : talks)
            db.saveSeminarTalk(talk);
    });
}
