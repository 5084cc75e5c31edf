#pragma once

#include <QString>

// Names derived from mailbox addresses for reply templates and the sender
// name of outgoing mail.
namespace TemplateEngine {

// The local part of an address (the text before the first "@") split at ".",
// "-" and "_", each piece with its first character upper-cased, joined with
// spaces: "jean-luc_ort" gives "Jean Luc Ort".
QString nameFromLocalPart(const QString &input);

// The owner's name read from a personal address: empty when the local part is
// empty or holds any numeric character (a numbered address names no person).
QString ownerName(const QString &address);

} // namespace TemplateEngine
