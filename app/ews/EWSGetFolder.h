#pragma once

#include "accounts/MailFolderRef.h"
#include "domain/EWSFolderInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The GetFolder requests of Exchange Web Services and the reading of the
// default-shape answer, apart from the network.
namespace EWSGetFolder {

// The content of soap:Body asking for `ref`.
QString requestBody(const MailFolderRef &ref);

// The content of soap:Body asking for the identifiers only (IdOnly) of the
// well-known folders `names`, in the order given.
QString distinguishedIdsRequestBody(const QStringList &names);

// Reads one GetFolder answer (FolderInfoParser::parse).
EWSFolderInfo parseResponse(const QByteArray &body);

} // namespace EWSGetFolder
