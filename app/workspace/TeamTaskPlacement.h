#pragma once

#include "workspace/TeamTaskStatus.h"

#include <QString>

#include <optional>

// The clock stamp and op id that last wrote one field of a shared task.
struct TeamTaskRegisterVersion
{
    QString hlc;
    QString opID;

    // A well-formed stamp whose device part is an identifier, and an
    // identifier as op id.
    bool isValid() const;

    bool operator==(const TeamTaskRegisterVersion &) const = default;
};

// A task's place on a custom board column. It holds only while the task's
// project, status and the versions of those two fields are the recorded ones.
struct TeamTaskPlacement
{
    QString projectID; // empty: the lab-wide board
    TeamTaskStatus status = TeamTaskStatus::open;
    QString columnID;
    QString rank;
    TeamTaskRegisterVersion statusVersion;
    TeamTaskRegisterVersion projectVersion;

    // Longest accepted encoded placement, in UTF-8 bytes.
    static constexpr qsizetype kMaxEncodedBytes = 8192;

    // The placement encoded as the JSON object with exactly the keys
    // "projectId", "columnId", "status", "rank", "statusVersion" and
    // "projectVersion" (the versions objects with exactly "hlc" and "opId");
    // none for any other text or an invalid placement.
    static std::optional<TeamTaskPlacement> decode(const QString &text);

    // Identifiers valid, the rank valid, both versions valid, and a column
    // that is a built-in status column only the one of its own status.
    bool isValid() const;

    bool operator==(const TeamTaskPlacement &) const = default;

    // 1 to 256 bytes, each an ASCII letter, digit, "_" or "-".
    static bool validIdentifier(const QString &text);
    // Base-62 board rank: 1 to 4096 characters of the alphabet
    // 0-9A-Za-z, not ending in "0".
    static bool validRank(const QString &text);
};
