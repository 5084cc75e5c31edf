#pragma once

#include "accounts/MailFolderRef.h"

#include <QString>

#include <optional>

// The request of the SyncFolderItems operation of Exchange Web Services: one
// page of a folder's item changes since a synchronisation state.
namespace EWSSyncFolderItems {

// The content of soap:Body asking for at most `maxChanges` changes of
// `folder` since `syncState`, each item with its identifier, the list
// properties the store keeps and the operation-identifier property. No state
// asks for the whole folder from the beginning (no SyncState element); an
// empty state is sent as an empty element. `maxChanges` is sent as given.
QString requestBody(const MailFolderRef &folder, const std::optional<QString> &syncState, int maxChanges);

} // namespace EWSSyncFolderItems
