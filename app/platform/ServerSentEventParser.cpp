#include "platform/ServerSentEventParser.h"

QList<ServerSentEvent> ServerSentEventParser::feed(const QByteArray &chunk)
{
    QList<ServerSentEvent> events;
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        const char c = chunk.at(i);
        if (c == '\n' && m_afterCarriageReturn) {
            // The LF of a CRLF whose CR ended the line already.
            m_afterCarriageReturn = false;
            continue;
        }
        m_afterCarriageReturn = c == '\r';
        if (c == '\r' || c == '\n') {
            takeLine(m_line, events);
            m_line.clear();
        } else {
            m_line.append(c);
        }
    }
    return events;
}

void ServerSentEventParser::takeLine(QByteArray line, QList<ServerSentEvent> &events)
{
    if (!m_started) {
        // A byte order mark may open the stream, however it was cut.
        m_started = true;
        if (line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
    }
    if (line.isEmpty()) {
        if (m_hasData)
            events.append(ServerSentEvent{m_event.isEmpty() ? QByteArray("message") : m_event, m_data, m_lastId});
        m_event.clear();
        m_data.clear();
        m_hasData = false;
        return;
    }
    if (line.startsWith(':'))
        return;
    const qsizetype colon = line.indexOf(':');
    const QByteArray field = colon < 0 ? line : line.left(colon);
    QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
    if (value.startsWith(' '))
        value.remove(0, 1);
    if (field == "data") {
        if (m_hasData)
            m_data.append('\n');
        m_data.append(value);
        m_hasData = true;
    } else if (field == "event") {
        m_event = value;
    } else if (field == "id" && !value.contains('\0')) {
        m_lastId = value;
    }
}
