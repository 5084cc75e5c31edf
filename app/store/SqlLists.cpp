#include "store/SqlLists.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace SqlLists {

QByteArray placeholders(qsizetype count)
{
    QByteArray text;
    text.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        text += i == 0 ? "?" : ", ?";
    return text;
}

QString jsonTextArray(const QStringList &texts)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

} // namespace SqlLists
