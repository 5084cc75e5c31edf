#pragma once

#include "addons/AddonRegistration.h"
#include "addons/AddonResourceContext.h"
#include "addons/AddonResourceSource.h"
#include "notes/NotepadSection.h"
#include "projects/ProjectChatBinding.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class AppState;

// Sets up resources (a lab chat channel, a private notepad section) for one
// record of an add-on, on behalf of the setup screen that made it. It keeps
// the account, session, store, add-on generation and lab it was made in and
// never refreshes them: once any of them changed, every operation fails with
// staleSession and the screen must make a new host. Main thread only.
//
// Each operation checks the add-on, the source and the current state, loads
// the record the source names from the store, checks the state again (it
// may have changed during the read) and only then hands over to the feature
// that makes the resource. The futures fail with AddonResourceError, or with
// the store's or that feature's error unchanged.
class AddonResourceHost : public QObject
{
public:
    AddonResourceHost(AppState &appState, AddonResourceSource source, QObject *parent = nullptr);

    const AddonResourceSource &source() const { return m_source; }
    // What the host captured at creation.
    const AddonResourceContext &context() const { return m_context; }
    const QString &accountID() const { return m_context.accountID; }
    const QString &sessionID() const { return m_context.sessionID; }
    const std::shared_ptr<EmailStore> &store() const { return m_context.store; }
    quint64 installationGeneration() const { return m_context.installationGeneration; }
    const QString &serverURL() const { return m_context.serverURL; }
    const QString &workspaceID() const { return m_context.workspaceID; }

    QFuture<ProjectChatBinding> createChatChannel(const QString &name, const QString &description,
                                                  const QSet<QString> &selectedMemberIDs);
    QFuture<ProjectChatBinding> linkChatChannel(const QString &channelID);
    // invalidSource, after the checks passed, for a binding made for another
    // record.
    QFuture<ProjectChatBinding> resumeChatSetup(const ProjectChatBinding &binding);
    QFuture<NotepadSection> createPrivateNotepadSection(const QString &title, const QString &description);

private:
    // The synchronous guard, in this order: staleSession, unavailable,
    // invalidSource, sourceUnavailable.
    void validate(AddonResourceCapability capability) const;
    // validate, then the record must still exist in the store (private
    // projects for "grant", live shared projects otherwise), with validate
    // run again after the read.
    QFuture<void> validateSource(AddonResourceCapability capability);
    AppState &state() const; // staleSession once the state is gone

    QPointer<AppState> m_appState;
    AddonResourceSource m_source;
    AddonResourceContext m_context;
};
