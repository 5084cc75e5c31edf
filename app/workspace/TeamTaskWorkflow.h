#pragma once

#include "workspace/TeamTaskField.h"
#include "workspace/TeamTaskPlacement.h"
#include "workspace/TeamTaskStatus.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <exception>
#include <limits>
#include <optional>

// One operation on a board: a custom column ("taskColumn") or a task's
// placement ("taskPlacement").
struct TeamTaskWorkflowMutation
{
    // The sequence of an operation authored here and not yet seen in a
    // pulled page.
    static constexpr qint64 kLocalSequence = std::numeric_limits<qint64>::max();

    QString opID;
    QString authorMemberID;
    QString entity;   // "taskColumn" or "taskPlacement"
    QString entityID; // the column id, or the task id of a placement
    QString kind;     // "create" or "set"
    QString hlc;
    QMap<QString, QString> fields;
    qint64 sequence = kLocalSequence;

    bool isValid() const;
    // The envelope as compact JSON with sorted keys: "v" 1, "entity",
    // "entityId", "kind", "hlc", "deviceId" (the stamp's device part),
    // "fields".
    QByteArray payload() const;
    // The operation of a pulled or stored envelope; none unless the object
    // has exactly the envelope's keys, "v" is the number 1, "deviceId" is the
    // stamp's device part and the result is valid.
    static std::optional<TeamTaskWorkflowMutation> decode(const QJsonObject &object, const QString &opID,
                                                          const QString &author, qint64 sequence);

    bool operator==(const TeamTaskWorkflowMutation &) const = default;
};

struct TeamTaskWorkflowColumn
{
    QString id;
    QString projectID; // empty: the lab-wide board
    QString name;
    TeamTaskStatus status = TeamTaskStatus::open;
    QString rank;
    QString retiredTo; // empty, or the column this one is retired into
    bool builtin = false;

    bool operator==(const TeamTaskWorkflowColumn &) const = default;
};

struct TeamTaskWorkflowSnapshot
{
    QList<TeamTaskWorkflowColumn> columns; // custom columns only, by id
    QMap<QString, TeamTaskPlacement> placements; // by task id

    // The board state folded from an operation log; invalid operations are
    // dropped.
    static TeamTaskWorkflowSnapshot project(const QList<TeamTaskWorkflowMutation> &operations);

    bool operator==(const TeamTaskWorkflowSnapshot &) const = default;
};

// What placement resolution needs of one task.
struct TeamTaskWorkflowState
{
    QString id;
    QString createdAt; // milliseconds since 1970, decimal
    QString projectID;
    TeamTaskStatus status = TeamTaskStatus::open;
    std::optional<TeamTaskRegisterVersion> statusVersion;
    std::optional<TeamTaskRegisterVersion> projectVersion;

    bool operator==(const TeamTaskWorkflowState &) const = default;
};

struct TeamTaskResolvedPlacement
{
    QString columnID;
    QString rank;
    bool custom = false;

    bool operator==(const TeamTaskResolvedPlacement &) const = default;
};

namespace TeamTaskWorkflow {

// The project when some custom column belongs to it, else the lab-wide board.
QString scope(const QList<TeamTaskWorkflowColumn> &columns, const QString &projectID);
// The built-in status columns and the live custom columns of that board,
// by rank, then id.
QList<TeamTaskWorkflowColumn> boardColumns(const QList<TeamTaskWorkflowColumn> &columns, const QString &projectID);
// Where a task shows: its placement while that still matches the task,
// otherwise the built-in column of its status at its initial rank.
TeamTaskResolvedPlacement resolve(const TeamTaskWorkflowState &state, const std::optional<TeamTaskPlacement> &placement,
                                  const QList<TeamTaskWorkflowColumn> &columns,
                                  const std::optional<QString> &boardProjectID);

} // namespace TeamTaskWorkflow

// Base-62 fractional ranks of board positions.
namespace TeamTaskRank {

class RankError : public std::exception
{
public:
    enum class Kind { invalidOrder, exhausted };
    explicit RankError(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    const char *what() const noexcept override
    {
        return m_kind == Kind::invalidOrder ? "invalid rank order" : "rank exhausted";
    }

private:
    Kind m_kind;
};

// "U", the creation time padded to 15 digits, the id's UTF-8 bytes in hex,
// "V": tasks without a placement keep their creation order.
QString initial(const QString &createdAt, const QString &id);
// A rank strictly between the bounds (absent: open), ending in the suffix
// and "V" so that two ranks made for the same gap never collide.
QString between(const std::optional<QString> &lower, const std::optional<QString> &upper, const QString &suffix);

} // namespace TeamTaskRank

// A task dropped on a board, or created directly in a column.
struct TeamTaskBoardMove
{
    QString itemID;
    QString columnID;
    std::optional<QString> projectID;
    std::optional<QString> boardProjectID;
    std::optional<QString> beforeTaskID;
    bool first = false;
    std::optional<QMap<TeamTaskField, QString>> createFields;
    QString authorMemberID;
    QString taskOpID;
    QString placementOpID;
    QString taskHLC;
    QString placementHLC;
    QString timestamp; // milliseconds since 1970, decimal

    bool operator==(const TeamTaskBoardMove &) const = default;
};
