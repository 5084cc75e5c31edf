// Attachment lists fetched for known message versions: a list is stored only
// while its message is still the version it was fetched for.
#include "store/EmailStore.h"

QSet<QString> EmailStore::setMailAttachmentMetadataBatch(const QMap<QString, QList<EWSAttachmentInfo>> &attachments,
                                                         const QMap<QString, QString> &expectedChangeKeys)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&] {
        QSet<QString> written;
        for (auto it = attachments.cbegin(); it != attachments.cend(); ++it) {
            const auto expected = expectedChangeKeys.constFind(it.key());
            if (expected == expectedChangeKeys.cend())
                continue;
            if (reconcileMailAttachments(it.key(), it.value(), *expected))
                written.insert(it.key());
        }
        return written;
    });
}
