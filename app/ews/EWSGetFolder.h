#pragma once

#include "accounts/MailFolderRef.h"
#include "domain/EWSFolderInfo.h"

#include <QByteArray>
#include <QString>

// The GetFolder operation of Exchange Web Services (default folder shape):
// the request envelope and the reading of the answer, apart from the network.
namespace EWSGetFolder {

// The SOAP envelope asking for `ref` with the RequestServerVersion header.
QByteArray requestBody(const MailFolderRef &ref, const QString &exchangeVersion);

// Reads one GetFolder answer. Throws EWSError: soapFault for a SOAP fault,
// responseError for a response class other than Success, parseFailure for
// anything that is not a readable answer with one folder.
EWSFolderInfo parseResponse(const QByteArray &body);

} // namespace EWSGetFolder
