#include "domain/Grant.h"

#include "domain/Hashing.h"

namespace {

constexpr RawValue::Entry<GrantStatus> kGrantRawTexts[] = {
    {GrantStatus::inPreparation, u"in_preparation"},
    {GrantStatus::submitted, u"submitted"},
    {GrantStatus::active, u"active"},
    {GrantStatus::onHold, u"on_hold"},
    {GrantStatus::closing, u"closing"},
    {GrantStatus::completed, u"completed"},
    {GrantStatus::archived, u"archived"},
};

} // namespace

QString toRaw(GrantStatus status)
{
    return RawValue::text(kGrantRawTexts, status);
}

template<>
std::optional<GrantStatus> fromRaw<GrantStatus>(const QString &raw)
{
    return RawValue::find(kGrantRawTexts, raw);
}

QList<GrantStatus> allGrantStatuses()
{
    return RawValue::cases(kGrantRawTexts);
}

size_t qHash(const Grant &grant, size_t seed)
{
    return Hashing::combine(seed, grant.id, grant.title, grant.funder, grant.program, grant.startMonth,
                            grant.endMonth, grant.amount, grant.status, grant.personIds,
                            grant.additionalGrantIds, grant.costCarrierIds);
}
