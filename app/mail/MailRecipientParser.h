#pragma once

#include "mail/TemplateEngine.h"

#include <QString>
#include <QStringList>

#include <optional>

// Reads the text of a To, Cc or Bcc field as typed, pasted or filled in:
// entries separated by ";", line breaks or commas, each a bare address, a
// "mailto:" address or a display name with an address in angle brackets.
// Pure functions, safe on any thread.
namespace MailRecipientParser {

// The entries of a field, trimmed, empty ones left out. A comma inside double
// quotes or angle brackets never separates; nor does one in a "Last, First
// <address>" name, told by the "<" in the text after the comma.
QStringList entries(const QString &field);

// The valid addresses of a field, lower-cased, each once, in order of first
// appearance. Throws MailRecipientError naming every entry that is not a valid
// address; a field without entries gives an empty list.
QStringList addresses(const QString &field);

// The name of the one recipient that the fields together address: from the
// display name before "<" when an entry has one, otherwise from the local
// part of the address unless it holds a digit. None when the fields do not
// parse or address anyone but exactly one recipient.
std::optional<TemplateEngine::NameParts> singleRecipientNameParts(const QStringList &fields);

} // namespace MailRecipientParser
