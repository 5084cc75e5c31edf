#pragma once

#include <QString>

// Names derived from mailbox addresses for reply templates and the sender
// name of outgoing mail.
namespace TemplateEngine {

// A correspondent's name in the parts that reply templates fill in; any of
// them may be empty.
struct NameParts
{
    QString first;
    QString last;
    QString full;

    bool operator==(const NameParts &) const = default;
};

// The local part of an address (the text before the first "@") split at ".",
// "-" and "_", each piece with its first character upper-cased, joined with
// spaces: "jean-luc_ort" gives "Jean Luc Ort".
QString nameFromLocalPart(const QString &input);

// The owner's name read from a personal address: empty when the local part is
// empty or holds any numeric character (a numbered address names no person).
QString ownerName(const QString &address);

// The name parts of a correspondent. The display name is trimmed of white
// space and then of double quotes and apostrophes; an empty one, or one that
// is itself an address, gives a name made from the local part instead. A name
// with a comma reads "last, first"; otherwise leading titles (Dr., Prof., …)
// are dropped and the first and last words are the first and last name.
NameParts senderNameParts(const QString &displayName, const QString &email);

} // namespace TemplateEngine
