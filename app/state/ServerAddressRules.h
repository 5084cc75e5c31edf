#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Judgements on addresses and mailbox names typed or pasted by the user.
// Stateless and free of input or output, so callable from any thread (the
// redirect checks of network sessions call isSecureOrLoopbackURL).
namespace ServerAddressRules {

// Whether an address may carry secrets: https to any host, or plain http only
// to this computer (localhost, *.localhost, ::1, or 127.x.y.z).
bool isSecureOrLoopbackURL(const QUrl &url);

// Whether the mailbox that owns the local archive is `currentMailbox`: no
// owner, or a blank one, matches every mailbox; otherwise both must be equal
// after trimming white space and line breaks and lower-casing.
bool archiveMailboxMatches(const std::optional<QString> &owner, const QString &currentMailbox);

} // namespace ServerAddressRules
