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

QString EWSGetFolder::distinguishedIdsRequestBody(const QStringList &names)
{
    QStringList elements;
    for (const QString &name : names)
        elements.append(QStringLiteral("    ") + MailFolderRef::distinguished(name).xml());
    return QStringLiteral("<m:GetFolder>\n"
                          "  <m:FolderShape>\n"
                          "    <t:BaseShape>IdOnly</t:BaseShape>\n"
                          "  </m:FolderShape>\n"
                          "  <m:FolderIds>\n")
           + elements.join(u'\n') + QStringLiteral("\n  </m:FolderIds>\n</m:GetFolder>");
}

EWSFolderInfo EWSGetFolder::parseResponse(const QByteArray &body)
{
    return FolderInfoParser::parse(body);
}
