#include "ews/EWSGetFolder.h"

#include "domain/EWSError.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kTypes = QStringLiteral("http://schemas.microsoft.com/exchange/services/2006/types");
const QString kMessages = QStringLiteral("http://schemas.microsoft.com/exchange/services/2006/messages");

// Folder classes a GetFolder answer may carry the folder as.
bool isFolderElement(QStringView name)
{
    return name == u"Folder" || name == u"CalendarFolder" || name == u"ContactsFolder" || name == u"SearchFolder"
           || name == u"TasksFolder";
}

qint64 readCount(QXmlStreamReader &reader, const char *element)
{
    bool ok = false;
    const qint64 value = reader.readElementText().trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        throw EWSError::parseFailure(QStringLiteral("%1 is not a count").arg(QLatin1String(element)));
    return value;
}

struct FolderAnswer
{
    std::optional<EWSFolderInfo> folder;
    QString responseClass;
    QString responseCode;
    QString messageText;
    std::optional<QString> faultString;
};

void readFolder(QXmlStreamReader &reader, FolderAnswer &answer)
{
    EWSFolderInfo info;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"FolderId") {
            info.folderId = reader.attributes().value(QStringLiteral("Id")).toString();
            reader.skipCurrentElement();
        } else if (name == u"DisplayName")
            info.displayName = reader.readElementText();
        else if (name == u"TotalCount")
            info.totalCount = readCount(reader, "TotalCount");
        else if (name == u"UnreadCount")
            info.unreadCount = readCount(reader, "UnreadCount");
        else if (name == u"ChildFolderCount")
            info.childFolderCount = readCount(reader, "ChildFolderCount");
        else
            reader.skipCurrentElement();
    }
    answer.folder = info;
}

void readResponseMessage(QXmlStreamReader &reader, FolderAnswer &answer)
{
    answer.responseClass = reader.attributes().value(QStringLiteral("ResponseClass")).toString();
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"ResponseCode") {
            answer.responseCode = reader.readElementText().trimmed();
        } else if (name == u"MessageText") {
            answer.messageText = reader.readElementText().trimmed();
        } else if (name == u"Folders") {
            while (reader.readNextStartElement()) {
                if (isFolderElement(reader.name()) && !answer.folder)
                    readFolder(reader, answer);
                else
                    reader.skipCurrentElement();
            }
        } else {
            reader.skipCurrentElement();
        }
    }
}

// Walks the document for the fault or the first GetFolderResponseMessage.
void readDocument(QXmlStreamReader &reader, FolderAnswer &answer)
{
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QStringView name = reader.name();
        if (name == u"Fault" && reader.namespaceUri() == kSoap) {
            QString fault;
            while (reader.readNextStartElement()) {
                if (reader.name() == u"faultstring")
                    fault = reader.readElementText().trimmed();
                else
                    reader.skipCurrentElement();
            }
            answer.faultString = fault;
            return;
        }
        if (name == u"GetFolderResponseMessage") {
            readResponseMessage(reader, answer);
            return;
        }
    }
}

} // namespace

QByteArray EWSGetFolder::requestBody(const MailFolderRef &ref, const QString &exchangeVersion)
{
    QByteArray body;
    QXmlStreamWriter writer(&body);
    writer.writeStartDocument();
    writer.writeNamespace(kSoap, QStringLiteral("soap"));
    writer.writeNamespace(kTypes, QStringLiteral("t"));
    writer.writeNamespace(kMessages, QStringLiteral("m"));
    writer.writeStartElement(kSoap, QStringLiteral("Envelope"));
    writer.writeStartElement(kSoap, QStringLiteral("Header"));
    writer.writeEmptyElement(kTypes, QStringLiteral("RequestServerVersion"));
    writer.writeAttribute(QStringLiteral("Version"), exchangeVersion);
    writer.writeEndElement();
    writer.writeStartElement(kSoap, QStringLiteral("Body"));
    writer.writeStartElement(kMessages, QStringLiteral("GetFolder"));
    writer.writeStartElement(kMessages, QStringLiteral("FolderShape"));
    writer.writeTextElement(kTypes, QStringLiteral("BaseShape"), QStringLiteral("Default"));
    writer.writeEndElement();
    writer.writeStartElement(kMessages, QStringLiteral("FolderIds"));
    writer.writeCharacters(QString()); // closes the start tag before the raw folder element
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    // The folder element is the reference's own escaped rendering.
    const QByteArray emptyIds = "<m:FolderIds></m:FolderIds>";
    const qsizetype at = body.indexOf(emptyIds);
    Q_ASSERT(at >= 0);
    body.replace(at, emptyIds.size(), "<m:FolderIds>" + ref.xml().toUtf8() + "</m:FolderIds>");
    return body;
}

EWSFolderInfo EWSGetFolder::parseResponse(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    FolderAnswer answer;
    readDocument(reader, answer);
    if (reader.hasError() && !answer.faultString && !answer.folder)
        throw EWSError::parseFailure(reader.errorString());
    if (answer.faultString)
        throw EWSError::soapFault(*answer.faultString);
    if (answer.responseClass.isEmpty())
        throw EWSError::parseFailure(QStringLiteral("no GetFolder response message"));
    if (answer.responseClass != u"Success")
        throw EWSError::responseError(answer.responseCode, answer.messageText);
    if (!answer.folder)
        throw EWSError::parseFailure(QStringLiteral("the response holds no folder"));
    return *answer.folder;
}
