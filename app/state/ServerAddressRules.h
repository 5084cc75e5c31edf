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

// The address of the Exchange Web Services endpoint in whatever the user
// typed or pasted: a host name, a full address, a link inside some text, or
// the address of the service description. Adds https:// to a host name, lower-
// cases scheme and host and completes the endpoint path; query, fragment,
// user information and port stay as entered. Never fails: input that does not
// parse comes back cleaned up.
QString normalizedEWSURL(const QString &input);

// `address` without the user information of its authority ("ada:secret@"),
// for showing it in a message; anything else is kept as it is.
QString withoutUserInfo(const QString &address);

// The first web address in `text`: a link enclosed by the first pair of
// parentheses wins, else the earliest http:// or https://, up to white space,
// ")", "]", "<" or ">". The text itself when it holds no address.
QString firstURL(const QString &text);

// Whether the mailbox that owns the local archive is `currentMailbox`: no
// owner, or a blank one, matches every mailbox; otherwise both must be equal
// after trimming white space and line breaks and lower-casing.
bool archiveMailboxMatches(const std::optional<QString> &owner, const QString &currentMailbox);

} // namespace ServerAddressRules
