#pragma once

#include <QString>

// Where one operation of a project-chat setup stands in the outbox.
struct ProjectChatOperationState
{
    enum class Kind {
        notQueued, // neither discarded nor in the outbox
        queued,    // in the outbox, neither pushed nor failed
        pushed,    // the server acknowledged it
        failed,    // discarded by the user, or quarantined; `message` says why
    };

    Kind kind = Kind::notQueued;
    QString message; // failed only

    static ProjectChatOperationState notQueued() { return {Kind::notQueued, QString()}; }
    static ProjectChatOperationState queued() { return {Kind::queued, QString()}; }
    static ProjectChatOperationState pushed() { return {Kind::pushed, QString()}; }
    static ProjectChatOperationState failed(const QString &message) { return {Kind::failed, message}; }

    bool operator==(const ProjectChatOperationState &) const = default;
};
