#pragma once

#include "workspace/TeamProjectDocument.h"
#include "workspace/TeamProjectField.h"
#include "workspace/TeamProjectMilestone.h"
#include "workspace/TeamProjectPublication.h"
#include "workspace/TeamProjectWorkPackage.h"

#include <QList>
#include <QString>

#include <optional>

// The gate every value of a shared project field passes before the store
// writes it, merges it into a local edit or compares it: every device applies
// the same gate to the same operation and so stores the same canonical text.
// Pure functions; they never fail: an unacceptable value gives none and the
// caller decides. Lengths are user-perceived characters unless bytes are
// named.

// The canonical text of `value` for `field`, or none when the field does not
// accept it. Scalars are trimmed of white space and line breaks; "removed"
// takes "1"/"true" and "0"/"false" (any letter case) as "1" and "0"; a
// collection is decoded, validated and written again canonically
// (TeamProjectCoding), unknown members dropped, and accepted only when that
// text holds at most 60,000 UTF-8 bytes.
std::optional<QString> teamNormalizedProjectFieldValue(const QString &value, TeamProjectField field);

// The canonical text of a collection may not exceed this many UTF-8 bytes.
inline constexpr qsizetype teamProjectCollectionByteLimit = 60000;

// Empty, or "yyyy-MM": 7 characters, "-" fifth, the others numeric
// characters, and a month (ASCII digits) from 01 to 12.
bool teamValidProjectMonth(const QString &text);

// "yyyy-MM-dd" naming a real Gregorian day: three pieces of 4, 2 and 2
// characters separated by "-", each a decimal integer. The empty text is no
// day.
bool teamValidProjectDay(const QString &text);

// An element identifier: non-empty and at most 200 characters once trimmed
// (the identifier itself is kept as given).
bool teamValidProjectIdentifier(const QString &text);

// At most 250 packages with pairwise different ids; each with a valid id, a
// non-blank name of at most 1000 characters, both months non-empty and
// valid with the end not before the start, and a finite position.
bool teamValidProjectWorkPackages(const QList<TeamProjectWorkPackage> &packages);
// At most 500 milestones with pairwise different ids; each with a valid id,
// a non-blank label of at most 1000 characters and a valid day.
bool teamValidProjectMilestones(const QList<TeamProjectMilestone> &milestones);
// At most 500 publications with pairwise different ids; each with a valid
// id, a non-blank title of at most 2000 characters, a journal of at most
// 1000 and a DOI of at most 500 characters when present, a year from 1000 to
// 9999 when present, and a finite position.
bool teamValidProjectPublications(const QList<TeamProjectPublication> &publications);
// At most 250 documents with pairwise different ids; each with a valid id, a
// title non-blank and at most 1000 characters once trimmed, a kind of at
// most 100 characters, and an http or https URL (scheme in any letter case)
// of at most 2048 characters with a non-empty host and no user or password.
bool teamValidProjectDocuments(const QList<TeamProjectDocument> &documents);

// The comparison key of a grant number (and of a title, where the duplicate
// check compares titles): the text split at white space (line breaks
// included, empty pieces dropped), joined with single spaces and case-folded
// (letter case only; accents and widths are kept). Two grant numbers
// collide when their keys are equal; the empty key collides with nothing.
QString teamProjectGrantNumberKey(const QString &text);
