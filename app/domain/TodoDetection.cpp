#include "domain/TodoDetection.h"

namespace {

constexpr RawValue::Entry<TodoDetection> kRawTexts[] = {
    {TodoDetection::todo, u"todo"},
    {TodoDetection::possible, u"possible"},
    {TodoDetection::none, u"none"},
};

} // namespace

QString toRaw(TodoDetection detection)
{
    return RawValue::text(kRawTexts, detection);
}

template<>
std::optional<TodoDetection> fromRaw<TodoDetection>(const QString &raw)
{
    return RawValue::find(kRawTexts, raw);
}
