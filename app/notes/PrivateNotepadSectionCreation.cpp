#include "notes/PrivateNotepadSectionCreation.h"

#include "addons/AddonFutures.h"
#include "addons/AddonResourceContext.h"
#include "domain/Localized.h"
#include "platform/GuardedContinuation.h"
#include "state/AppState.h"
#include "store/EmailStore.h"

using namespace AddonFutures;

namespace {

const QString kNotepadID = QStringLiteral("notepad");

// The failure a finished future carries, as it was thrown on the worker.
std::exception_ptr failureIn(QFuture<NotepadSection> future)
{
    try {
        future.waitForFinished();
    } catch (const QUnhandledException &wrapped) {
        return wrapped.exception();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

bool PrivateNotepadSections::isNotepadAvailableForUse(AppState &state)
{
    return state.addons().enabledAddonIDs.get().contains(kNotepadID)
        && !state.addons().notepadAddonOperationInProgress.get()
        && !state.addonOperations().accountWideOperationRuns() && state.accountSessionBoundary().isActive;
}

QFuture<NotepadSection> PrivateNotepadSections::createPrivateNotepadSection(
    AppState &state, const QString &title, const QString &description,
    const std::optional<AddonResourceSource> &source)
{
    if (!isNotepadAvailableForUse(state))
        return failed<NotepadSection>(NotepadSectionError(NotepadSectionError::Kind::unavailable));
    if (title.trimmed().isEmpty())
        return failed<NotepadSection>(NotepadSectionError(NotepadSectionError::Kind::emptyTitle));

    AppState *owner = &state;
    return state.addonOperations()
        .obtainStore()
        .then(Continuation::host(), Continuation::guarded(owner,
              [owner, title, description, source](std::shared_ptr<EmailStore> store) {
                  AppState &state = *owner;
                  const AddonResourceContext captured = AddonResourceContext::capture(state);
                  // The resource checks run right before the write: the store
                  // may have been opened just now, and the add-on state can
                  // change while it opened.
                  if (source) {
                      if (!isNotepadAvailableForUse(state) || captured.store != store)
                          throw AddonResourceError(AddonResourceError::Kind::staleSession);
                      AddonResourceChecks::requireUsableAddon(state, source->addonID,
                                                              AddonResourceCapability::privateNotepadSection);
                      AddonResourceChecks::requireAcceptableSource(*source);
                      AddonResourceChecks::requireReachableSource(state, *source, captured);
                  }
                  QFuture<NotepadSection> written = onStore(store, [title, description, source](EmailStore &db) {
                      return db.createNotepadSection(title, description, source);
                  });
                  return written.then(Continuation::host(), Continuation::guarded(owner,
                      [owner, captured](QFuture<NotepadSection> done) {
                          AppState &state = *owner;
                          if (const std::exception_ptr failure = failureIn(done)) {
                              if (state.accountSessionBoundary().isActive)
                                  state.accountConnection().status.set(ConnectionStatus::failed(
                                      localized(QStringLiteral("Could not create section: "))
                                      + StoreTask::describe(failure)));
                              std::rethrow_exception(failure);
                          }
                          const NotepadSection section = done.result();
                          // Stored, but the notepad went away meanwhile: the
                          // section appears with the next load.
                          if (!isNotepadAvailableForUse(state)
                              || state.addons().addonProjectionGeneration.get() != captured.installationGeneration)
                              throw NotepadSectionError(NotepadSectionError::Kind::unavailable);
                          ObservableProperty<QList<NotepadSection>> &shown = state.notesView().notepadSections;
                          for (const NotepadSection &existing : shown.get()) {
                              if (existing.id == section.id)
                                  return existing;
                          }
                          shown.mutate([&section](QList<NotepadSection> &sections) { sections.append(section); });
                          return section;
                      }));
              }))
        .unwrap();
}
