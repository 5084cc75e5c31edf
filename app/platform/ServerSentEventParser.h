#pragma once

#include <QByteArray>
#include <QList>

// One event of a text/event-stream: what streamed model answers arrive as.
struct ServerSentEvent
{
    QByteArray event; // "message" unless the stream named another type
    QByteArray data;  // the data lines joined with "\n"
    QByteArray id;    // the last event id seen on the stream so far

    bool operator==(const ServerSentEvent &other) const = default;
};

// Reads a text/event-stream line by line as its chunks arrive (HTML Living
// Standard, "Server-sent events", §9.2.6): lines end with CRLF, LF or CR, even
// when a chunk ends between CR and LF; a blank line dispatches the event;
// comments and unknown fields are skipped.
class ServerSentEventParser
{
public:
    // The events that the chunk completes, in order.
    QList<ServerSentEvent> feed(const QByteArray &chunk);

private:
    void takeLine(QByteArray line, QList<ServerSentEvent> &events);

    QByteArray m_line;
    bool m_afterCarriageReturn = false;
    bool m_started = false;
    QByteArray m_event;
    QByteArray m_data;
    bool m_hasData = false;
    QByteArray m_lastId;
};
