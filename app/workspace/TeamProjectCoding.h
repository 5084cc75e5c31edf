#pragma once

#include "domain/JsonDecoding.h"
#include "workspace/CanonicalJson.h"
#include "workspace/TeamProjectCustomField.h"
#include "workspace/TeamProjectDocument.h"
#include "workspace/TeamProjectExtension.h"
#include "workspace/TeamProjectMilestone.h"
#include "workspace/TeamProjectPublication.h"
#include "workspace/TeamProjectReport.h"
#include "workspace/TeamProjectWorkPackage.h"

#include <QJsonArray>
#include <QList>
#include <QString>

// The text of a shared project's collection fields: the JSON array of its
// records, written canonically (CanonicalJson: members sorted, compact, "/"
// unescaped, absent optional members left out), so that equal lists give
// byte-for-byte equal texts on every device and a three-way merge can
// compare them.
namespace TeamProjectCoding {

using EncodingError = CanonicalJson::EncodingError;

// Each throws EncodingError when the list cannot be written (a position
// that is not a finite number).
QString encode(const QList<TeamProjectWorkPackage> &items);
QString encode(const QList<TeamProjectMilestone> &items);
QString encode(const QList<TeamProjectPublication> &items);
QString encode(const QList<TeamProjectDocument> &items);
QString encode(const QList<TeamProjectReport> &items);
QString encode(const QList<TeamProjectExtension> &items);
QString encode(const QList<TeamProjectCustomField> &items);

// The JSON array a collection text holds (surrounding white space is
// insignificant). Throws DecodingError for anything else.
QJsonArray parseArray(const QString &text);

// The records of a collection text: every element must decode as an Item
// (Item::fromJson); one that does not fails the whole text. Throws
// DecodingError.
template<typename Item>
QList<Item> decode(const QString &text)
{
    const QJsonArray array = parseArray(text);
    QList<Item> items;
    items.reserve(array.size());
    for (const QJsonValue &element : array)
        items.append(Item::fromJson(element));
    return items;
}

} // namespace TeamProjectCoding
