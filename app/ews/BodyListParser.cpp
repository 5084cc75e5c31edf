#include "ews/BodyListParser.h"

#include "ews/EWSMessageReading.h"

QHash<QString, QString> BodyListParser::parse(const QByteArray &data)
{
    BodyListParser parser;
    parser.run(data);
    // One unreadable item does not fail a batch; an answer without a single
    // body reports its error.
    if (parser.m_bodies.isEmpty())
        parser.throwIfResponseError();
    return parser.m_bodies;
}

void BodyListParser::startElement(QStringView name, const QXmlStreamAttributes &attributes)
{
    if (m_envelope.enter(name))
        return; // the SOAP body, not a message body
    if (name == u"ItemId") {
        m_currentId = attributes.hasAttribute(QStringLiteral("Id"))
                          ? std::optional<QString>(attributes.value(QStringLiteral("Id")).toString())
                          : std::nullopt;
    } else if (name == u"Body") {
        m_insideBody = true;
        m_bodyText.clear();
        m_bodyIsHTML = attributes.value(QStringLiteral("BodyType")) == u"HTML";
    }
}

void BodyListParser::endElement(QStringView name)
{
    EWSResponseParserBase::endElement(name);
    if (m_envelope.leave(name))
        return;
    if (name != u"Body")
        return;
    m_insideBody = false;
    if (m_currentId)
        m_bodies.insert(*m_currentId, EWSMessageReading::visibleBodyText(m_bodyText, m_bodyIsHTML));
}

void BodyListParser::characters(QStringView text)
{
    EWSResponseParserBase::characters(text);
    if (m_insideBody)
        m_bodyText.append(text);
}
