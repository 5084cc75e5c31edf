#pragma once

#include "accounts/MailFolderRef.h"
#include "domain/EWSFolderInfo.h"

#include <QByteArray>
#include <QString>

// The GetFolder operation of Exchange Web Services (default folder shape):
// the request envelope and the reading of the answer, apart from the network.
namespace EWSGetFolder {

// The content of soap:Body asking for `ref`.
QString requestBody(const MailFolderRef &ref);

// Reads one GetFolder answer (FolderInfoParser::parse).
EWSFolderInfo parseResponse(const QByteArray &body);

} // namespace EWSGetFolder
