#pragma once

#include "domain/PersonPosition.h"
#include "domain/RawValue.h"

#include <QHash>
#include <QString>

#include <optional>

// The parts of a grant, each joined to it by `grantId` and identified by its
// own `id`. Months are "yyyy-MM" and days "yyyy-MM-dd" texts. Every record
// compares and hashes by all of its fields.

enum class WorkPackageStatus {
    planned,
    active,
    done,
};

// A dated marker on a grant's timeline.
enum class GrantMarkerKind {
    milestone, // a result to reach
    deadline, // a date to meet
};

// Note the snake-case raw text of `inPrep`, "in_prep", unlike
// `GrantStatus::inPreparation`'s "in_preparation".
enum class PublicationStatus {
    published,
    submitted,
    inPrep,
};

QString toRaw(WorkPackageStatus status);
template<>
std::optional<WorkPackageStatus> fromRaw<WorkPackageStatus>(const QString &raw);
QString toRaw(GrantMarkerKind kind);
template<>
std::optional<GrantMarkerKind> fromRaw<GrantMarkerKind>(const QString &raw);
QString toRaw(PublicationStatus status);
template<>
std::optional<PublicationStatus> fromRaw<PublicationStatus>(const QString &raw);

inline size_t qHash(WorkPackageStatus status, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(status), seed);
}

inline size_t qHash(GrantMarkerKind kind, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(kind), seed);
}

inline size_t qHash(PublicationStatus status, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(status), seed);
}

struct GrantWorkPackage
{
    QString id;
    QString grantId;
    QString name;
    QString startMonth;
    QString endMonth;
    WorkPackageStatus status = WorkPackageStatus::planned;
    // Ascending display order; a real so that a package can be placed between
    // two others without renumbering.
    double position = 0;

    bool operator==(const GrantWorkPackage &) const = default;
};

struct GrantMilestone
{
    QString id;
    QString grantId;
    QString label;
    QString day;
    GrantMarkerKind kind = GrantMarkerKind::milestone;

    bool operator==(const GrantMilestone &) const = default;
};

struct GrantPublication
{
    QString id;
    QString grantId;
    QString title;
    std::optional<QString> journal;
    std::optional<int> year;
    std::optional<QString> doi;
    PublicationStatus status = PublicationStatus::inPrep;
    double position = 0; // display order, as for work packages

    bool operator==(const GrantPublication &) const = default;
};

// One person's funded role on a grant over a period. The position is the one
// held on the grant then, independent of the person's current position.
struct GrantPersonAssignment
{
    QString id;
    QString grantId;
    QString personId;
    PersonPosition position = PersonPosition::none;
    QString salaryGroup;
    std::optional<int> effortPercent; // 1 to 100
    std::optional<QString> startDay; // inclusive
    std::optional<QString> endDay; // inclusive; absent while ongoing

    bool operator==(const GrantPersonAssignment &) const = default;
};

// A link kept with a grant; `kind` is a free label.
struct GrantDocument
{
    QString id;
    QString grantId;
    QString title;
    QString urlString; // as entered
    QString kind;

    bool operator==(const GrantDocument &) const = default;
};

size_t qHash(const GrantWorkPackage &package, size_t seed = 0);
size_t qHash(const GrantMilestone &milestone, size_t seed = 0);
size_t qHash(const GrantPublication &publication, size_t seed = 0);
size_t qHash(const GrantPersonAssignment &assignment, size_t seed = 0);
size_t qHash(const GrantDocument &document, size_t seed = 0);
