#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The lab server and workspace whose shared data an account's collaboration
// mirror holds. Stored as JSON in team_sync_meta under "workspace-binding-v1".
// Two bindings are equal only when both texts are equal exactly: addresses that
// differ in letter case or a trailing slash name different workspaces.
struct TeamCollaborationWorkspaceBinding
{
    QString serverURL;
    QString workspaceID;

    // Neither text is empty after trimming blanks and line breaks.
    bool isValid() const;

    // {"serverURL":…,"workspaceID":…} as compact UTF-8 JSON.
    QByteArray toJson() const;
    // Requires both members as strings; throws DecodingError otherwise (also
    // for bytes that are not a JSON object). Does not check validity.
    static TeamCollaborationWorkspaceBinding fromJson(const QByteArray &json);

    bool operator==(const TeamCollaborationWorkspaceBinding &) const = default;
};

// Why a database's collaboration data may not be used with a workspace.
class TeamCollaborationWorkspaceBindingError : public std::exception
{
public:
    enum class Kind { workspaceMismatch, invalidExpectedBinding, damagedStoredBinding, unboundMirrorContainsData };

    static TeamCollaborationWorkspaceBindingError workspaceMismatch(
        const TeamCollaborationWorkspaceBinding &expected, const TeamCollaborationWorkspaceBinding &actual);
    static TeamCollaborationWorkspaceBindingError invalidExpectedBinding();
    static TeamCollaborationWorkspaceBindingError damagedStoredBinding();
    static TeamCollaborationWorkspaceBindingError unboundMirrorContainsData();

    Kind kind() const { return m_kind; }
    // The payload of workspaceMismatch (empty bindings for the other kinds).
    TeamCollaborationWorkspaceBinding expected() const { return m_expected; }
    TeamCollaborationWorkspaceBinding actual() const { return m_actual; }

    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    // Equal by kind and, for workspaceMismatch, by both bindings.
    bool operator==(const TeamCollaborationWorkspaceBindingError &other) const;

private:
    TeamCollaborationWorkspaceBindingError(Kind kind, TeamCollaborationWorkspaceBinding expected,
                                           TeamCollaborationWorkspaceBinding actual);

    Kind m_kind;
    TeamCollaborationWorkspaceBinding m_expected;
    TeamCollaborationWorkspaceBinding m_actual;
    QByteArray m_what;
};
