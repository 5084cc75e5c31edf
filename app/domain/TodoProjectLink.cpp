#include "domain/TodoProjectLink.h"

#include "domain/Hashing.h"
#include "domain/JsonDecoding.h"

#include <QJsonDocument>

namespace {

constexpr RawValue::Entry<TodoProjectLink::Kind> kKindTexts[] = {
    {TodoProjectLink::Kind::none, u"none"},
    {TodoProjectLink::Kind::privateGrant, u"privateGrant"},
    {TodoProjectLink::Kind::sharedProject, u"sharedProject"},
    {TodoProjectLink::Kind::unavailable, u"unavailable"},
};

const QString kTodoProjectLinkKindKey = QStringLiteral("kind");
const QString kIdKey = QStringLiteral("id");
const QString kServerKey = QStringLiteral("serverURL");
const QString kWorkspaceKey = QStringLiteral("workspaceID");

} // namespace

QString toRaw(TodoProjectLink::Kind kind)
{
    return RawValue::text(kKindTexts, kind);
}

template<>
std::optional<TodoProjectLink::Kind> fromRaw<TodoProjectLink::Kind>(const QString &raw)
{
    return RawValue::find(kKindTexts, raw);
}

QJsonObject TodoProjectLink::toJson() const
{
    return QJsonObject{
        {kIdKey, id},
        {kTodoProjectLinkKindKey, toRaw(kind)},
        {kServerKey, serverURL},
        {kWorkspaceKey, workspaceID},
    };
}

TodoProjectLink TodoProjectLink::fromJson(const QJsonObject &object)
{
    TodoProjectLink link;
    link.kind = Json::requireEnum<Kind>(object, kTodoProjectLinkKindKey, fromRaw<Kind>);
    link.id = Json::requireString(object, kIdKey);
    link.serverURL = Json::requireString(object, kServerKey);
    link.workspaceID = Json::requireString(object, kWorkspaceKey);
    return link;
}

QString TodoProjectLink::encoded() const
{
    // QJsonDocument writes the keys sorted and compact, as the stored form
    // wants, but leaves "/" unescaped. A "/" only occurs inside string values
    // and is never part of another escape, so escaping every one is exact.
    QByteArray bytes = QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
    bytes.replace('/', "\\/");
    return QString::fromUtf8(bytes);
}

std::optional<TodoProjectLink> TodoProjectLink::decode(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    try {
        return fromJson(Json::parseObject(text->toUtf8()));
    } catch (const DecodingError &) {
        return TodoProjectLink{Kind::unavailable, QString(), QString(), QString()};
    }
}

size_t qHash(const TodoProjectLink &link, size_t seed) noexcept
{
    return Hashing::combine(seed, toRaw(link.kind), link.id, link.serverURL, link.workspaceID);
}
