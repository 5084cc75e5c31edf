#include "workspace/TeamTaskStatus.h"

namespace {

const RawValue::Entry<TeamTaskStatus> kStatuses[] = {
    {TeamTaskStatus::open, u"open"},
    {TeamTaskStatus::inProgress, u"inProgress"},
    {TeamTaskStatus::completed, u"completed"},
};

} // namespace

QString toRaw(TeamTaskStatus status)
{
    return RawValue::text(kStatuses, status);
}

template<>
std::optional<TeamTaskStatus> fromRaw<TeamTaskStatus>(const QString &raw)
{
    return RawValue::find(kStatuses, raw);
}
