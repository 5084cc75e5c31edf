#pragma once

#include "collab/TeamCollaborationMember.h"
#include "workspace/TeamPerson.h"

#include <QList>

// How many entries the lab directory lists: the shared profiles that are not
// archived, plus the workspace members that no active profile stands for.
// A profile stands for a member when it alone claims the member through its
// member link, or, without any link, when it alone shares the member's
// address (and the member's address belongs to that member only). Members
// with an empty identifier are not listed; a member listed twice counts once.
namespace LabDirectoryCount {

qint64 count(const QList<TeamPerson> &people, const QList<TeamCollaborationMember> &members);

} // namespace LabDirectoryCount
