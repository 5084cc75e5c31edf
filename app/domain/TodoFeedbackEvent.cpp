#include "domain/TodoFeedbackEvent.h"

namespace {

constexpr RawValue::Entry<TodoFeedbackEvent> kTodoFeedbackEventRawTexts[] = {
    {TodoFeedbackEvent::notTodo, u"not_todo"},
    {TodoFeedbackEvent::confirmed, u"confirmed"},
    {TodoFeedbackEvent::completed, u"completed"},
    {TodoFeedbackEvent::dismissed, u"dismissed"},
    {TodoFeedbackEvent::movedToBacklog, u"moved_to_backlog"},
    {TodoFeedbackEvent::restored, u"restored"},
    {TodoFeedbackEvent::priorityRaised, u"priority_raised"},
    {TodoFeedbackEvent::priorityLowered, u"priority_lowered"},
    {TodoFeedbackEvent::deadlineChanged, u"deadline_changed"},
    {TodoFeedbackEvent::commentAdded, u"comment_added"},
    {TodoFeedbackEvent::summaryEdited, u"summary_edited"},
    {TodoFeedbackEvent::triageTodo, u"triage_todo"},
    {TodoFeedbackEvent::triageHidden, u"triage_hidden"},
    {TodoFeedbackEvent::triageLater, u"triage_later"},
    {TodoFeedbackEvent::triageSpam, u"triage_spam"},
    {TodoFeedbackEvent::triageSkipped, u"triage_skipped"},
};

} // namespace

QString toRaw(TodoFeedbackEvent event)
{
    return RawValue::text(kTodoFeedbackEventRawTexts, event);
}

template<>
std::optional<TodoFeedbackEvent> fromRaw<TodoFeedbackEvent>(const QString &raw)
{
    return RawValue::find(kTodoFeedbackEventRawTexts, raw);
}

QList<TodoFeedbackEvent> allTodoFeedbackEvents()
{
    return RawValue::cases(kTodoFeedbackEventRawTexts);
}
