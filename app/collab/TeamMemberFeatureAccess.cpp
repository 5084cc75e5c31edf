#include "collab/TeamMemberFeatureAccess.h"

#include "domain/JsonDecoding.h"

namespace {

QByteArray flag(bool value)
{
    return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
}

} // namespace

QByteArray TeamMemberFeatureAccess::toJsonBytes() const
{
    return QByteArrayLiteral("{\"chat\":") + flag(chat) + QByteArrayLiteral(",\"people\":") + flag(people)
           + QByteArrayLiteral(",\"projects\":") + flag(projects) + QByteArrayLiteral(",\"notepad\":") + flag(notepad)
           + QByteArrayLiteral(",\"tasks\":") + flag(tasks) + QByteArrayLiteral(",\"labLinks\":") + flag(labLinks)
           + QByteArrayLiteral("}");
}

TeamMemberFeatureAccess TeamMemberFeatureAccess::fromJson(const QJsonObject &object)
{
    TeamMemberFeatureAccess access;
    access.chat = Json::requireBool(object, QStringLiteral("chat"));
    access.people = Json::requireBool(object, QStringLiteral("people"));
    access.projects = Json::requireBool(object, QStringLiteral("projects"));
    access.notepad = Json::requireBool(object, QStringLiteral("notepad"));
    access.tasks = Json::optionalBool(object, QStringLiteral("tasks")).value_or(false);
    access.labLinks = Json::optionalBool(object, QStringLiteral("labLinks")).value_or(false);
    return access;
}
