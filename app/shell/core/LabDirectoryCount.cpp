#include "shell/core/LabDirectoryCount.h"

#include <QHash>
#include <QSet>

namespace LabDirectoryCount {

namespace {

QString trimmedLink(const TeamPerson &person)
{
    return person.collaborationMemberId ? person.collaborationMemberId->trimmed() : QString();
}

} // namespace

qint64 count(const QList<TeamPerson> &people, const QList<TeamCollaborationMember> &members)
{
    // One entry per member identifier. Which duplicate wins only matters for
    // its address; the first with an address is kept, which never links a
    // member that a later duplicate could not.
    QHash<QString, QString> emailByMember;
    QList<QString> memberOrder;
    for (const TeamCollaborationMember &member : members) {
        if (member.memberID.isEmpty())
            continue;
        auto found = emailByMember.find(member.memberID);
        if (found == emailByMember.end()) {
            emailByMember.insert(member.memberID, member.email);
            memberOrder.append(member.memberID);
        } else if (found->isEmpty()) {
            *found = member.email;
        }
    }

    qint64 activeProfiles = 0;
    QHash<QString, int> activeClaims;   // member → active profiles claiming it
    QHash<QString, int> archivedClaims; // member → archived profiles claiming it
    QHash<QString, int> unlinkedProfilesByEmail;
    for (const TeamPerson &person : people) {
        const QString link = trimmedLink(person);
        if (!person.isArchived)
            ++activeProfiles;
        if (!link.isEmpty()) {
            if (emailByMember.contains(link))
                ++(person.isArchived ? archivedClaims : activeClaims)[link];
            continue;
        }
        if (person.isArchived)
            continue;
        const QString email = person.workEmail.trimmed().toLower();
        if (!email.isEmpty())
            ++unlinkedProfilesByEmail[email];
    }

    QSet<QString> linked;
    QSet<QString> settled; // linked, ambiguous or holding an archived profile
    for (auto it = activeClaims.cbegin(); it != activeClaims.cend(); ++it) {
        settled.insert(it.key());
        if (it.value() == 1)
            linked.insert(it.key());
    }
    for (auto it = archivedClaims.cbegin(); it != archivedClaims.cend(); ++it)
        settled.insert(it.key());

    QHash<QString, QStringList> openMembersByEmail;
    for (const QString &memberID : memberOrder) {
        const QString &email = emailByMember.value(memberID);
        if (!settled.contains(memberID) && !email.isEmpty())
            openMembersByEmail[email].append(memberID);
    }
    for (auto it = openMembersByEmail.cbegin(); it != openMembersByEmail.cend(); ++it) {
        if (it.value().size() == 1 && unlinkedProfilesByEmail.value(it.key()) == 1)
            linked.insert(it.value().constFirst());
    }

    return activeProfiles + (memberOrder.size() - linked.size());
}

} // namespace LabDirectoryCount
