#pragma once

#include <QFuture>
#include <QObject>
#include <QUuid>

class AppState;

// The mail sync driver's projection refreshes that the state's own change
// handlers and operations call: the mail list, the counts of the scope chip
// row and the sidebar's tag and administrative counts. The synchronisation
// pass itself is not here yet; this is the part the state needs to run.
//
// Every refresh reads the account's open store on a worker and applies its
// result on the main thread only while the account session is still current;
// without an open store it changes nothing. None of them fails outward.
class MailSyncDriver : public QObject
{
    Q_OBJECT
public:
    // The mail list shows at most this many messages of a search.
    static constexpr qint64 mailListLimit = 500;

    explicit MailSyncDriver(AppState &state, QObject *parent = nullptr);

    // Reloads `emails` for the current filters. The newest reload wins: a
    // result is dropped when another reload started meanwhile or the filters
    // changed. A failure shows on the status line under the same conditions.
    QFuture<void> reloadEmails();

    // Sets the chip counts of the folder the filters are scoped to, or none
    // without a folder scope. Counts of a folder the user has left meanwhile
    // are never shown.
    QFuture<void> refreshScopedChipCounts();

    // Refreshes the tag counts, the scope chip counts and the administrative
    // counts. A failed query keeps the counts it would have set.
    QFuture<void> refreshCounts();

private:
    AppState &m_state;
    QUuid m_emailReloadRequestID;
};
