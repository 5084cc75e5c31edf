#pragma once

#include "secrets/SecretItemID.h"

#include <QList>
#include <QString>

#include <optional>

// The naming rules both secret stores follow for an account key A, so that a
// secret behaves the same whichever store holds it.
namespace SecretLookup {

// The text of A before its first "@", when A has one and that text is not
// empty. Older versions stored mailbox passwords under this short name.
std::optional<QString> localPart(const QString &account);

// Where a read of A looks, in order: (current, A), (legacy, A), then
// (current, L) and (legacy, L) for the local part L when it exists. A
// deletion of A removes all of them.
QList<SecretItemID> candidates(const QString &account);

// Decodes stored bytes as UTF-8 text; nothing when they are not valid UTF-8.
std::optional<QString> decodeText(const QByteArray &bytes);

} // namespace SecretLookup
