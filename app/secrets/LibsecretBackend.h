#pragma once

#include "secrets/SecretServiceBackend.h"

// The desktop's Secret Service through libsecret's synchronous calls. Items
// carry the schema "org.quorvex.mail.GenericPassword" with the string
// attributes "service" and "account". A locked keyring or an absent service
// is reported as a failure, never as a missing item; nothing here asks the
// user to unlock.
class LibsecretBackend final : public SecretServiceBackend
{
public:
    Lookup lookup(const QString &service, const QString &account) override;
    Status store(const QString &service, const QString &account, const QByteArray &data) override;
    Status remove(const QString &service, const QString &account) override;
    Search search(const QString &service) override;
};
