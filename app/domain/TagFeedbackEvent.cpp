#include "domain/TagFeedbackEvent.h"

namespace {

constexpr RawValue::Entry<TagFeedbackEvent> kRawTexts[] = {
    {TagFeedbackEvent::added, u"added"},
    {TagFeedbackEvent::removed, u"removed"},
    {TagFeedbackEvent::confirmed, u"confirmed"},
};

} // namespace

QString toRaw(TagFeedbackEvent event)
{
    return RawValue::text(kRawTexts, event);
}

template<>
std::optional<TagFeedbackEvent> fromRaw<TagFeedbackEvent>(const QString &raw)
{
    return RawValue::find(kRawTexts, raw);
}
