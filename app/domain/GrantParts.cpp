#include "domain/GrantParts.h"

#include "domain/Hashing.h"

namespace {

constexpr RawValue::Entry<WorkPackageStatus> kWorkPackageTexts[] = {
    {WorkPackageStatus::planned, u"planned"},
    {WorkPackageStatus::active, u"active"},
    {WorkPackageStatus::done, u"done"},
};

constexpr RawValue::Entry<GrantMarkerKind> kMarkerTexts[] = {
    {GrantMarkerKind::milestone, u"milestone"},
    {GrantMarkerKind::deadline, u"deadline"},
};

constexpr RawValue::Entry<PublicationStatus> kPublicationTexts[] = {
    {PublicationStatus::published, u"published"},
    {PublicationStatus::submitted, u"submitted"},
    {PublicationStatus::inPrep, u"in_prep"},
};

} // namespace

QString toRaw(WorkPackageStatus status)
{
    return RawValue::text(kWorkPackageTexts, status);
}

template<>
std::optional<WorkPackageStatus> fromRaw<WorkPackageStatus>(const QString &raw)
{
    return RawValue::find(kWorkPackageTexts, raw);
}

QString toRaw(GrantMarkerKind kind)
{
    return RawValue::text(kMarkerTexts, kind);
}

template<>
std::optional<GrantMarkerKind> fromRaw<GrantMarkerKind>(const QString &raw)
{
    return RawValue::find(kMarkerTexts, raw);
}

QString toRaw(PublicationStatus status)
{
    return RawValue::text(kPublicationTexts, status);
}

template<>
std::optional<PublicationStatus> fromRaw<PublicationStatus>(const QString &raw)
{
    return RawValue::find(kPublicationTexts, raw);
}

size_t qHash(const GrantWorkPackage &package, size_t seed)
{
    return Hashing::combine(seed, package.id, package.grantId, package.name, package.startMonth,
                            package.endMonth, package.status, package.position);
}

size_t qHash(const GrantMilestone &milestone, size_t seed)
{
    return Hashing::combine(seed, milestone.id, milestone.grantId, milestone.label, milestone.day,
                            milestone.kind);
}

size_t qHash(const GrantPublication &publication, size_t seed)
{
    return Hashing::combine(seed, publication.id, publication.grantId, publication.title, publication.journal,
                            publication.year, publication.doi, publication.status, publication.position);
}

size_t qHash(const GrantPersonAssignment &assignment, size_t seed)
{
    return Hashing::combine(seed, assignment.id, assignment.grantId, assignment.personId, assignment.position,
                            assignment.salaryGroup, assignment.effortPercent, assignment.startDay,
                            assignment.endDay);
}

size_t qHash(const GrantDocument &document, size_t seed)
{
    return Hashing::combine(seed, document.id, document.grantId, document.title, document.urlString,
                            document.kind);
}
