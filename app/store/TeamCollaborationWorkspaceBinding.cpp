#include "store/TeamCollaborationWorkspaceBinding.h"

#include "domain/JsonDecoding.h"

#include <QJsonDocument>
#include <QJsonObject>

bool TeamCollaborationWorkspaceBinding::isValid() const
{
    // QString::trimmed drops blanks and line breaks alike.
    return !serverURL.trimmed().isEmpty() && !workspaceID.trimmed().isEmpty();
}

QByteArray TeamCollaborationWorkspaceBinding::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("serverURL"), serverURL);
    object.insert(QStringLiteral("workspaceID"), workspaceID);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TeamCollaborationWorkspaceBinding TeamCollaborationWorkspaceBinding::fromJson(const QByteArray &json)
{
    const QJsonObject object = Json::parseObject(json);
    return {Json::requireString(object, QStringLiteral("serverURL")),
            Json::requireString(object, QStringLiteral("workspaceID"))};
}

TeamCollaborationWorkspaceBindingError::TeamCollaborationWorkspaceBindingError(
    Kind kind, TeamCollaborationWorkspaceBinding expected, TeamCollaborationWorkspaceBinding actual)
    : m_kind(kind), m_expected(std::move(expected)), m_actual(std::move(actual))
{
    m_what = localizedDescription().toUtf8();
}

TeamCollaborationWorkspaceBindingError TeamCollaborationWorkspaceBindingError::workspaceMismatch(
    const TeamCollaborationWorkspaceBinding &expected, const TeamCollaborationWorkspaceBinding &actual)
{
    return TeamCollaborationWorkspaceBindingError(Kind::workspaceMismatch, expected, actual);
}

TeamCollaborationWorkspaceBindingError TeamCollaborationWorkspaceBindingError::invalidExpectedBinding()
{
    return TeamCollaborationWorkspaceBindingError(Kind::invalidExpectedBinding, {}, {});
}

TeamCollaborationWorkspaceBindingError TeamCollaborationWorkspaceBindingError::damagedStoredBinding()
{
    return TeamCollaborationWorkspaceBindingError(Kind::damagedStoredBinding, {}, {});
}

TeamCollaborationWorkspaceBindingError TeamCollaborationWorkspaceBindingError::unboundMirrorContainsData()
{
    return TeamCollaborationWorkspaceBindingError(Kind::unboundMirrorContainsData, {}, {});
}

QString TeamCollaborationWorkspaceBindingError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::workspaceMismatch:
        return QStringLiteral("This backup's collaboration data belongs to a different lab. It was "
                              "not restored, and no collaboration data was sent.");
    case Kind::invalidExpectedBinding:
        return QStringLiteral("The saved collaboration workspace identity is incomplete. No "
                              "collaboration data was restored or sent.");
    case Kind::damagedStoredBinding:
        return QStringLiteral("The backup's collaboration workspace identity is damaged. No "
                              "collaboration data was restored or sent.");
    case Kind::unboundMirrorContainsData:
        return QStringLiteral("This backup contains collaboration data from an older version but "
                              "cannot prove which lab owns it. It was not restored, and no "
                              "collaboration data was sent.");
    }
    return QString();
}

bool TeamCollaborationWorkspaceBindingError::operator==(const TeamCollaborationWorkspaceBindingError &other) const
{
    return m_kind == other.m_kind && m_expected == other.m_expected && m_actual == other.m_actual;
}
