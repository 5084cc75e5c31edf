#pragma once

#include "accounts/MailAccountProfile.h"
#include "domain/EWSFolderInfo.h"
#include "ews/EWSClient.h"

#include <QFuture>

class MailTransportFactory;

// The short connection test of a candidate Exchange account before it is
// saved: one folder request for the Inbox with the typed password.
namespace AdditionalAccountProbe {

// The client configuration of a candidate: the normalised endpoint (https
// with a host), the trimmed user name, the password as typed, and the
// candidate's lower-case id as the namespace of a confirmed self-signed
// certificate. Throws EWSError::notConfigured when address, user name or
// password is missing, EWSError::invalidURL for an address that is no secure
// URL (user information left out of the sentence).
EWSClient::Configuration configuration(const MailAccountProfile &profile, const QString &password);

// Builds a client with `factory` (on the calling thread; no request yet),
// asks for the Inbox's information on a worker and invalidates the client
// whether that worked or not, so that no connection stays open. The future
// fails with the configuration's or the client's error; with a self-signed
// certificate that was not confirmed it fails with ServerCertificateError
// before the password was sent.
QFuture<EWSFolderInfo> test(MailTransportFactory &factory, const MailAccountProfile &profile, const QString &password);

} // namespace AdditionalAccountProbe
