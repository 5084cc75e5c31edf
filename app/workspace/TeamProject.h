#pragma once

#include "domain/Grant.h"
#include "workspace/TeamProjectCustomField.h"
#include "workspace/TeamProjectDocument.h"
#include "workspace/TeamProjectExtension.h"
#include "workspace/TeamProjectField.h"
#include "workspace/TeamProjectMilestone.h"
#include "workspace/TeamProjectPublication.h"
#include "workspace/TeamProjectReport.h"
#include "workspace/TeamProjectWorkPackage.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The stamp of the write that holds one field of a shared project.
struct TeamProjectFieldVersion
{
    QString hlc;
    QString authorMemberId;

    bool operator==(const TeamProjectFieldVersion &) const = default;
};

// Several stored projects claim one grant number (per-field merging can
// leave that behind). Every project of the group carries the same record.
struct TeamProjectGrantNumberConflict
{
    QString canonicalProjectID; // the project whose grant-number write came first
    QStringList conflictingProjectIDs; // the others, in ascending text order

    bool operator==(const TeamProjectGrantNumberConflict &) const = default;
};

// The stored months form an impossible range (the end before the start); the
// older of the two writes is shown as the empty text so that the range stays
// renderable.
struct TeamProjectDateRangeConflict
{
    QString storedStartMonth;
    QString storedEndMonth;
    TeamProjectField suppressedField = TeamProjectField::endMonth; // startMonth or endMonth

    bool operator==(const TeamProjectDateRangeConflict &) const = default;
};

// A shared lab project as the store projects it. Its stable identifier (a
// lower-case UUID) is independent of the editable grant number.
struct TeamProject
{
    QString id;
    QString grantNumber;
    QString title;
    QString funder;
    QString program;
    QString startMonth; // "yyyy-MM", or empty
    QString endMonth; // "yyyy-MM", or empty
    QString amount; // free text
    GrantStatus status = GrantStatus::inPreparation;
    QList<TeamProjectWorkPackage> workPackages;
    QList<TeamProjectMilestone> milestones;
    QList<TeamProjectPublication> publications;
    QList<TeamProjectDocument> documents;
    bool isRemoved = false;
    bool pending = false; // an operation on it still waits in the outbox
    std::optional<QString> linkedLocalGrantId; // the bridged private project on this device
    QMap<TeamProjectField, TeamProjectFieldVersion> fieldVersions;
    QString costObject;
    QList<TeamProjectCustomField> customFields;
    QString preset;
    QString owner;
    QString ownerMemberID;
    QString summary;
    QList<TeamProjectReport> reports;
    QList<TeamProjectExtension> extensions;
    std::optional<TeamProjectGrantNumberConflict> grantNumberConflict;
    std::optional<TeamProjectDateRangeConflict> dateRangeConflict;

    // The month the project ends, counting approved extensions: the greatest
    // (as text) of `endMonth` and the first seven characters of each approved
    // extension's end date. An approved extension never shortens a project.
    QString effectiveEndMonth() const;

    bool operator==(const TeamProject &) const = default;
};

size_t qHash(const TeamProjectFieldVersion &version, size_t seed = 0);
size_t qHash(const TeamProjectGrantNumberConflict &conflict, size_t seed = 0);
size_t qHash(const TeamProjectDateRangeConflict &conflict, size_t seed = 0);
// Covers every field; the field versions in declared field order.
size_t qHash(const TeamProject &project, size_t seed = 0);
