#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// Microsoft 365 application (client) IDs and the secret-store accounts of an
// account's Graph sign-ins. Client IDs are kept everywhere in the lower-case
// canonical UUID form.
namespace GraphClientIDs {

// Trims white space and line breaks; a standard UUID text (either case)
// becomes its 36-character lower-case form, anything else gives none.
std::optional<QString> validated(const QString &text);

// Exactly the lower-case canonical form: no padding, no upper case.
bool isCanonical(const QString &text);

// "profile:" + lower-case id + ":graph-refresh:" + the validated client ID,
// with "invalid" in its place when it does not validate.
QString refreshTokenAccount(const QUuid &profileID, const QString &clientID);

// The refresh-token account of earlier versions, without a client suffix.
QString legacyRefreshTokenAccount(const QUuid &profileID);

} // namespace GraphClientIDs
