#include "domain/MailVerdicts.h"

namespace {

constexpr RawValue::Entry<TriageStatus> kTriageStatuses[] = {
    {TriageStatus::todo, u"todo"},
    {TriageStatus::hidden, u"hidden"},
    {TriageStatus::later, u"later"},
    {TriageStatus::spam, u"spam"},
    {TriageStatus::skipped, u"skipped"},
};

constexpr RawValue::Entry<AIStatus> kAIStatuses[] = {
    {AIStatus::pending, u"pending"},
    {AIStatus::processed, u"processed"},
    {AIStatus::failed, u"failed"},
};

constexpr RawValue::Entry<SpamLabel> kSpamLabels[] = {
    {SpamLabel::spam, u"spam"},
    {SpamLabel::ham, u"ham"},
};

constexpr RawValue::Entry<ActionLabel> kActionLabels[] = {
    {ActionLabel::actionRequired, u"action_required"},
    {ActionLabel::noAction, u"no_action"},
};

} // namespace

QString toRaw(TriageStatus status) { return RawValue::text(kTriageStatuses, status); }
QString toRaw(AIStatus status) { return RawValue::text(kAIStatuses, status); }
QString toRaw(SpamLabel label) { return RawValue::text(kSpamLabels, label); }
QString toRaw(ActionLabel label) { return RawValue::text(kActionLabels, label); }

template<>
std::optional<TriageStatus> fromRaw<TriageStatus>(const QString &raw)
{
    return RawValue::find(kTriageStatuses, raw);
}

template<>
std::optional<AIStatus> fromRaw<AIStatus>(const QString &raw)
{
    return RawValue::find(kAIStatuses, raw);
}

template<>
std::optional<SpamLabel> fromRaw<SpamLabel>(const QString &raw)
{
    return RawValue::find(kSpamLabels, raw);
}

template<>
std::optional<ActionLabel> fromRaw<ActionLabel>(const QString &raw)
{
    return RawValue::find(kActionLabels, raw);
}
