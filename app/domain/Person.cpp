#include "domain/Person.h"

namespace {

constexpr RawValue::Entry<ContractExtensionStatus> kExtensionTexts[] = {
    {ContractExtensionStatus::none, u""},
    {ContractExtensionStatus::discussion, u"discussion"},
    {ContractExtensionStatus::planned, u"planned"},
    {ContractExtensionStatus::confirmed, u"confirmed"},
    {ContractExtensionStatus::ending, u"ending"},
};

constexpr RawValue::Entry<PersonFiling> kFilingTexts[] = {
    {PersonFiling::member, u"member"},
    {PersonFiling::formerMember, u"formerMember"},
    {PersonFiling::contact, u"contact"},
};

QDateTime startOfLocalDay(const QDateTime &time)
{
    return time.toLocalTime().date().startOfDay(Qt::LocalTime).toUTC();
}

} // namespace

QString toRaw(ContractExtensionStatus status)
{
    return RawValue::text(kExtensionTexts, status);
}

template<>
std::optional<ContractExtensionStatus> fromRaw<ContractExtensionStatus>(const QString &raw)
{
    return RawValue::find(kExtensionTexts, raw);
}

QList<ContractExtensionStatus> allContractExtensionStatuses()
{
    return RawValue::cases(kExtensionTexts);
}

QString toRaw(PersonFiling filing)
{
    return RawValue::text(kFilingTexts, filing);
}

template<>
std::optional<PersonFiling> fromRaw<PersonFiling>(const QString &raw)
{
    return RawValue::find(kFilingTexts, raw);
}

QList<PersonFiling> allPersonFilings()
{
    return RawValue::cases(kFilingTexts);
}

PersonFilingDates filingDates(PersonFiling filing, const QDateTime &now)
{
    const QDateTime today = startOfLocalDay(now);
    switch (filing) {
    case PersonFiling::member:
        return {today, std::nullopt};
    case PersonFiling::formerMember:
        return {today, today};
    case PersonFiling::contact:
        return {};
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<int> Person::contractDaysLeft(const QDateTime &now) const
{
    if (leftAt && *leftAt <= now)
        return std::nullopt;
    if (contractUnlimited || !contractEndsAt)
        return std::nullopt;
    // Counting calendar dates rather than elapsed hours keeps a day with a
    // daylight-saving change from shifting the result.
    const QDate today = now.toLocalTime().date();
    const QDate lastDay = contractEndsAt->toLocalTime().date();
    return static_cast<int>(today.daysTo(lastDay));
}

bool Person::isGroupMember(const QDateTime &now) const
{
    return enteredAt.has_value() && (!leftAt || *leftAt > now);
}
