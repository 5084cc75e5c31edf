#include "ews/EWSGetFolder.h"

#include "ews/FolderInfoParser.h"

QString EWSGetFolder::requestBody(const MailFolderRef &ref)
{
    return QStringLiteral("<m:GetFolder>\n"
                          "  <m:FolderShape>\n"
                          "    <t:BaseShape>Default</t:BaseShape>\n"
                          "  </m:FolderShape>\n"
                          "  <m:FolderIds>")
           + ref.xml() + QStringLiteral("</m:FolderIds>\n</m:GetFolder>");
}

EWSFolderInfo EWSGetFolder::parseResponse(const QByteArray &body)
{
    return FolderInfoParser::parse(body);
}
