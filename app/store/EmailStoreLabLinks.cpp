// Private lab links, their favourites, and seminar talks: records of the
// "lab-links" and "lab-seminars" add-ons.
#include "store/EmailStore.h"

#include "addons/AddonError.h"
#include "addons/AddonRegistry.h"
#include "addons/AddonText.h"
#include "domain/JsonDecoding.h"
#include "domain/TextOrder.h"
#include "store/TaskRowValues.h"

#include <QCollator>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>

namespace {

const QString kLabLinksAddon = QStringLiteral("lab-links");
const QString kSeminarsAddon = QStringLiteral("lab-seminars");
const QString kPrivateScope = QStringLiteral("private");

int formatVersion(const QString &addonID)
{
    const AddonRegistration *registration = AddonRegistry::catalog().registration(addonID);
    if (!registration)
        throw AddonError::unknownAddon(addonID);
    if (!registration->documentFormat)
        throw AddonError(AddonError::Kind::documentsUnavailable);
    return registration->documentFormat->version;
}

// The stored documents have passed the format's check, which decodes them.
template<typename Record>
Record decodedRecord(const AddonDocument &document)
{
    try {
        return Record::fromJson(Json::parseObject(document.payload));
    } catch (const DecodingError &) {
        throw AddonError(AddonError::Kind::invalidDocument);
    }
}

// Under the C locale the collator ignores its case option, so it falls back
// to English rules there.
QCollator titleCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

bool EmailStore::validLabLinkFavoriteScope(const QString &scope)
{
    if (scope == kPrivateScope)
        return true;
    const QStringList pieces = scope.split(QLatin1Char(':'));
    return pieces.size() == 3 && pieces.at(0) == QLatin1String("lab") && isValidTeamLabLinkIdentifier(pieces.at(1))
        && isValidTeamLabLinkIdentifier(pieces.at(2));
}

QSet<QString> EmailStore::labLinkFavoriteIDs(const QString &scope)
{
    if (!validLabLinkFavoriteScope(scope))
        throw AddonError(AddonError::Kind::invalidIdentifier);
    std::lock_guard lock(m_mutex);
    QSet<QString> ids;
    for (const Row &row : query("SELECT link_id FROM lab_link_favorites WHERE scope = ?", {scope})) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "link_id"))
            ids.insert(*id);
    }
    return ids;
}

void EmailStore::setLabLinkFavorite(const QString &id, const QString &scope, bool favorite)
{
    const bool validId =
        AddonRegistry::validIdentifier(id) && (scope == kPrivateScope || isValidTeamLabLinkIdentifier(id));
    if (!validLabLinkFavoriteScope(scope) || !validId)
        throw AddonError(AddonError::Kind::invalidIdentifier);
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        addonRequireEnabled(kLabLinksAddon);
        if (favorite)
            run("INSERT OR IGNORE INTO lab_link_favorites (scope, link_id) VALUES (?, ?)", {scope, id});
        else
            run("DELETE FROM lab_link_favorites WHERE scope = ? AND link_id = ?", {scope, id});
    });
}

QList<LabLink> EmailStore::labLinks()
{
    std::lock_guard lock(m_mutex);
    QList<LabLink> links;
    for (const AddonDocument &document : addonDocuments(kLabLinksAddon))
        links.append(decodedRecord<LabLink>(document));
    const QCollator collator = titleCollator();
    std::sort(links.begin(), links.end(), [&collator](const LabLink &a, const LabLink &b) {
        const int order = collator.compare(a.title, b.title);
        return order != 0 ? order < 0 : TextOrder::codePointLess(a.id, b.id);
    });
    return links;
}

void EmailStore::saveLabLink(const LabLink &link)
{
    LabLink trimmed = link;
    trimmed.title = AddonText::trimmed(link.title);
    trimmed.url = AddonText::trimmed(link.url);
    trimmed.category = AddonText::trimmed(link.category);
    trimmed.note = AddonText::trimmed(link.note);
    trimmed.validate();
    const int version = formatVersion(kLabLinksAddon);
    saveAddonDocument({kLabLinksAddon, trimmed.id, version,
                       QJsonDocument(trimmed.toJson()).toJson(QJsonDocument::Compact)});
}

QList<SeminarTalk> EmailStore::seminarTalks()
{
    std::lock_guard lock(m_mutex);
    QList<SeminarTalk> talks;
    for (const AddonDocument &document : addonDocuments(kSeminarsAddon))
        talks.append(decodedRecord<SeminarTalk>(document));
    std::sort(talks.begin(), talks.end(), [](const SeminarTalk &a, const SeminarTalk &b) {
        return a.startsAt != b.startsAt ? a.startsAt < b.startsAt : TextOrder::codePointLess(a.id, b.id);
    });
    return talks;
}

void EmailStore::saveSeminarTalk(const SeminarTalk &talk)
{
    const SeminarTalk normalized = talk.normalized();
    normalized.validate();
    const int version = formatVersion(kSeminarsAddon);
    saveAddonDocument({kSeminarsAddon, normalized.id, version,
                       QJsonDocument(normalized.toJson()).toJson(QJsonDocument::Compact)});
}
