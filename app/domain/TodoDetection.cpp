#include "domain/TodoDetection.h"

namespace {

constexpr RawValue::Entry<TodoDetection> kTodoDetectionRawTexts[] = {
    {TodoDetection::todo, u"todo"},
    {TodoDetection::possible, u"possible"},
    {TodoDetection::none, u"none"},
};

} // namespace

QString toRaw(TodoDetection detection)
{
    return RawValue::text(kTodoDetectionRawTexts, detection);
}

template<>
std::optional<TodoDetection> fromRaw<TodoDetection>(const QString &raw)
{
    return RawValue::find(kTodoDetectionRawTexts, raw);
}
