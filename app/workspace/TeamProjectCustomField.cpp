#include "workspace/TeamProjectCustomField.h"

#include "domain/JsonDecoding.h"
#include "workspace/TeamProjectText.h"

namespace {

constexpr qsizetype kMaxFields = 50;
constexpr qsizetype kTeamProjectCustomFieldMaxIdCharacters = 200;
constexpr qsizetype kMaxLabelCharacters = 100;
constexpr qsizetype kMaxValueCharacters = 2000;

bool isValid(const TeamProjectCustomField &field)
{
    using namespace TeamProjectText;
    // Lengths count the text as given: surrounding spaces count.
    return !isBlank(field.id) && characterCount(field.id) <= kTeamProjectCustomFieldMaxIdCharacters && !isBlank(field.label)
        && characterCount(field.label) <= kMaxLabelCharacters && characterCount(field.value) <= kMaxValueCharacters
        && !hasNul(field.id) && !hasNul(field.label) && !hasNul(field.value);
}

} // namespace

TeamProjectCustomField TeamProjectCustomField::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw DecodingError(QString(), QStringLiteral("a custom field is not an object"));
    const QJsonObject object = value.toObject();
    TeamProjectCustomField field;
    field.id = Json::requireString(object, QStringLiteral("id"));
    field.label = Json::requireString(object, QStringLiteral("label"));
    field.value = Json::requireString(object, QStringLiteral("value"));
    return field;
}

QJsonObject TeamProjectCustomField::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("label"), label},
        {QStringLiteral("value"), value},
    };
}

bool TeamProjectCustomField::areValid(const QList<TeamProjectCustomField> &fields)
{
    if (fields.size() > kMaxFields || !TeamProjectText::hasDistinctIds(fields))
        return false;
    for (const TeamProjectCustomField &field : fields) {
        if (!isValid(field))
            return false;
    }
    return true;
}

size_t qHash(const TeamProjectCustomField &field, size_t seed)
{
    return qHashMulti(seed, field.id, field.label, field.value);
}
