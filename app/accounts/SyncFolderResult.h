#pragma once

#include "domain/EWSFolder.h"
#include "domain/SyncChange.h"

#include <QList>
#include <QSet>
#include <QString>

// One page of a folder's changes, as a transport's syncItems returns it.
struct SyncFolderResult
{
    QList<SyncChange> changes; // in server order
    QString syncState;         // stored with the changes and passed to the next call
    bool includesLastItem = false;
    // The page is the first of a fresh listing of the folder's whole content
    // (the server forgot the state): the item identifiers of this page and
    // the following ones, up to the page that includes the last item, are to
    // replace what is stored for the folder.
    bool startsReplacementSnapshot = false;
    // Changes the server listed without an item identifier: they cannot be
    // applied, and are left out of `changes` so that the rest of the page and
    // its state still go through; the sync driver reports the count.
    int droppedChangeCount = 0;
};

// The folders folder synchronisation covers, from findMailFoldersForSync.
struct MailFolderEnumeration
{
    // Folders below the mailbox root, at most the requested number; the
    // well-known folders that synchronisation does not walk are left out
    // together with everything below them.
    QList<EWSFolder> folders;
    // The identifiers of the left-out well-known folders.
    QSet<QString> excludedFolderIds;
    // The identifiers of every folder the server listed, left-out ones
    // included: what the server still holds.
    QSet<QString> allFolderIds;

    bool operator==(const MailFolderEnumeration &other) const = default;
};
