#include "domain/MailFolderScope.h"

#include "domain/TextOrder.h"

namespace {

const QString kAllMailMarker = QStringLiteral("*");

} // namespace

MailFolderScope::MailFolderScope(bool allMail, QSet<QString> folderKeys)
    : m_allMail(allMail)
    , m_folderKeys(std::move(folderKeys))
{
}

MailFolderScope MailFolderScope::allMail()
{
    return MailFolderScope(true, {});
}

MailFolderScope MailFolderScope::selected(QSet<QString> folderKeys)
{
    return MailFolderScope(false, std::move(folderKeys));
}

MailFolderScope MailFolderScope::fromStorageValue(const std::optional<QStringList> &storageValue,
                                                  const MailFolderScope &defaultScope)
{
    if (!storageValue)
        return defaultScope;
    if (storageValue->size() == 1 && storageValue->constFirst() == kAllMailMarker)
        return allMail();
    QSet<QString> keys;
    for (const QString &key : *storageValue) {
        if (key != kAllMailMarker)
            keys.insert(key);
    }
    return selected(std::move(keys));
}

QStringList MailFolderScope::storageValue() const
{
    if (m_allMail)
        return {kAllMailMarker};
    QStringList keys(m_folderKeys.cbegin(), m_folderKeys.cend());
    TextOrder::sortByCodePoints(keys);
    return keys;
}
