#include "domain/TagFeedbackEvent.h"

namespace {

constexpr RawValue::Entry<TagFeedbackEvent> kTagFeedbackEventRawTexts[] = {
    {TagFeedbackEvent::added, u"added"},
    {TagFeedbackEvent::removed, u"removed"},
    {TagFeedbackEvent::confirmed, u"confirmed"},
};

} // namespace

QString toRaw(TagFeedbackEvent event)
{
    return RawValue::text(kTagFeedbackEventRawTexts, event);
}

template<>
std::optional<TagFeedbackEvent> fromRaw<TagFeedbackEvent>(const QString &raw)
{
    return RawValue::find(kTagFeedbackEventRawTexts, raw);
}
