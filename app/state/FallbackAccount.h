#pragma once

#include "accounts/MailAccountPaths.h"
#include "accounts/MailAccountProfile.h"

#include <QString>

// The account a state opens when the account registry cannot give it one: an
// empty, unregistered profile whose database, attachments and models live in
// a fresh private folder under the temporary folder, so the application still
// starts and can show why the real account could not be opened.
struct FallbackAccount
{
    MailAccountProfile profile;
    MailAccountPaths paths;

    // Suite of the fallback account's settings: "de.quorvex.mail.account.error."
    // and the lower-case id.
    static QString preferencesSuiteName(const QUuid &profileID);

    // Makes the profile and its folder. The folder is created with mkdtemp
    // (mode 0700, a name nobody can claim beforehand): the shared temporary
    // folder is writable by every user, and a folder of a predictable name
    // could be planted there to read or swap the account's files. When even
    // that fails, every path is empty and nothing can be stored.
    static FallbackAccount make(bool demo, const QString &temporaryDirectory);
};
