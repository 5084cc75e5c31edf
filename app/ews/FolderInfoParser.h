#pragma once

#include "domain/EWSFolderInfo.h"
#include "ews/EWSResponseParserBase.h"

// Reads the identity and counts of the folder in a GetFolder answer.
class FolderInfoParser final : public EWSResponseParserBase
{
public:
    // Throws EWSError: parseFailure for unreadable XML or a folder without
    // its identifier, name or counts; responseError for an error code.
    static EWSFolderInfo parse(const QByteArray &data);

protected:
    void startElement(QStringView name, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView name) override;

private:
    std::optional<QString> m_displayName;
    std::optional<qint64> m_totalCount;
    std::optional<qint64> m_unreadCount;
    std::optional<QString> m_folderId;
    std::optional<qint64> m_childFolderCount;
};
