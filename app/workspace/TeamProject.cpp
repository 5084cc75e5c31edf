#include "workspace/TeamProject.h"

QString TeamProject::effectiveEndMonth() const
{
    QString end = endMonth;
    for (const TeamProjectExtension &extension : extensions) {
        if (extension.status != TeamProjectExtension::Status::approved)
            continue;
        const QString month = extension.endDate.first(std::min<qsizetype>(7, extension.endDate.size()));
        if (end < month)
            end = month;
    }
    return end;
}

size_t qHash(const TeamProjectFieldVersion &version, size_t seed)
{
    return qHashMulti(seed, version.hlc, version.authorMemberId);
}

size_t qHash(const TeamProjectGrantNumberConflict &conflict, size_t seed)
{
    return qHashMulti(seed, conflict.canonicalProjectID, conflict.conflictingProjectIDs);
}

size_t qHash(const TeamProjectDateRangeConflict &conflict, size_t seed)
{
    return qHashMulti(seed, conflict.storedStartMonth, conflict.storedEndMonth, conflict.suppressedField);
}

size_t qHash(const TeamProject &project, size_t seed)
{
    // QMap iterates in declared field order, so equal projects hash equally.
    size_t versions = seed;
    for (auto it = project.fieldVersions.cbegin(); it != project.fieldVersions.cend(); ++it)
        versions = qHashMulti(versions, it.key(), it.value());
    const size_t scalars = qHashMulti(seed, project.id, project.grantNumber, project.title, project.funder,
                                      project.program, project.startMonth, project.endMonth, project.amount,
                                      project.status, project.isRemoved, project.pending,
                                      project.linkedLocalGrantId.value_or(QString()),
                                      project.linkedLocalGrantId.has_value(), project.costObject, project.preset,
                                      project.owner, project.ownerMemberID, project.summary);
    const size_t collections = qHashMulti(seed, project.workPackages, project.milestones, project.publications,
                                          project.documents, project.customFields, project.reports,
                                          project.extensions);
    const size_t conflicts = qHashMulti(seed, project.grantNumberConflict.has_value(),
                                        project.grantNumberConflict.value_or(TeamProjectGrantNumberConflict{}),
                                        project.dateRangeConflict.has_value(),
                                        project.dateRangeConflict.value_or(TeamProjectDateRangeConflict{}));
    return qHashMulti(seed, scalars, collections, versions, conflicts);
}
