#include "workspace/TeamProjectCoding.h"

#include <QJsonDocument>

namespace {

template<typename Item>
QString encodeList(const QList<Item> &items)
{
    QJsonArray array;
    for (const Item &item : items)
        array.append(item.toJson());
    return QString::fromUtf8(CanonicalJson::write(array));
}

} // namespace

namespace TeamProjectCoding {

QString encode(const QList<TeamProjectWorkPackage> &items)
{
    return encodeList(items);
}

QString encode(const QList<TeamProjectMilestone> &items)
{
    return encodeList(items);
}

QString encode(const QList<TeamProjectPublication> &items)
{
    return encodeList(items);
}

QString encode(const QList<TeamProjectDocument> &items)
{
    return encodeList(items);
}

QString encode(const QList<TeamProjectReport> &items)
{
    return encodeList(items);
}

QString encode(const QList<TeamProjectExtension> &items)
{
    return encodeList(items);
}

QString encode(const QList<TeamProjectCustomField> &items)
{
    return encodeList(items);
}

QJsonArray parseArray(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QString(), error.errorString());
    if (!document.isArray())
        throw DecodingError(QString(), QStringLiteral("not an array"));
    return document.array();
}

} // namespace TeamProjectCoding
