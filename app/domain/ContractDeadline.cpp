#include "domain/ContractDeadline.h"

#include "domain/Hashing.h"

int ContractDeadline::daysLeft(const QDateTime &now) const
{
    if (!now.isValid() || !endsOn.isValid())
        return 0;
    return static_cast<int>(now.toLocalTime().date().daysTo(endsOn.toLocalTime().date()));
}

size_t qHash(const ContractDeadline &deadline, size_t seed)
{
    return Hashing::combine(seed, deadline.personId, deadline.personName, deadline.endsOn);
}
