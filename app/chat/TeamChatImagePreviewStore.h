#pragma once

#include <QByteArray>
#include <QCache>
#include <QString>

#include <optional>

// Decoded image previews of chat attachments, by attachment id, within a
// memory limit: the least recently used previews go first.
class TeamChatImagePreviewStore
{
public:
    explicit TeamChatImagePreviewStore(qint64 memoryLimitBytes)
        : m_previews(memoryLimitBytes)
    {
    }

    qint64 memoryLimitBytes() const { return m_previews.maxCost(); }

    // A preview larger than the whole limit is not kept.
    void insert(const QString &attachmentID, const QByteArray &decoded)
    {
        m_previews.insert(attachmentID, new QByteArray(decoded), decoded.size());
    }
    std::optional<QByteArray> preview(const QString &attachmentID) const
    {
        if (const QByteArray *found = m_previews.object(attachmentID))
            return *found;
        return std::nullopt;
    }
    void clear() { m_previews.clear(); }

private:
    QCache<QString, QByteArray> m_previews;
};
