#include "platform/ServerSentEventParser.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QList<ServerSentEvent> parseInChunks(const QByteArray &stream, qsizetype chunkSize)
{
    ServerSentEventParser parser;
    QList<ServerSentEvent> events;
    for (qsizetype at = 0; at < stream.size(); at += chunkSize)
        events += parser.feed(stream.mid(at, chunkSize));
    return events;
}

TEST(ServerSentEventParser, ReadsTheSameEventsHoweverTheStreamIsCut)
{
    const QByteArray stream = "\xEF\xBB\xBF" "data: first\r\n\r\n"
                              ": keep-alive\r\n"
                              "data: {\"delta\":\"Hel\"}\r\n\r\n"
                              "event: delta\rid: 7\rdata:lo\rdata\r\r"
                              "retry: 10\n\n"
                              "data:  two spaces\nunknown: x\n\n"
                              "data: unfinished";
    const QList<ServerSentEvent> expected{
        {"message", "first", ""},
        {"message", "{\"delta\":\"Hel\"}", ""},
        {"delta", "lo\n", "7"},
        {"message", " two spaces", "7"},
    };
    for (qsizetype chunkSize : {qsizetype(1), qsizetype(2), qsizetype(5), stream.size()}) {
        SCOPED_TRACE(chunkSize);
        EXPECT_EQ(parseInChunks(stream, chunkSize), expected);
    }
}

} // namespace
