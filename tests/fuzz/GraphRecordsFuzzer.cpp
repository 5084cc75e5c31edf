// Feeds one input to every decoder of Graph answers, the date reader and the
// error-body reader. A decoder may refuse with its parse failure; any other
// exception, a crash, a sanitizer report or a hang is a finding.
#include "domain/EWSError.h"
#include "graph/GraphDates.h"
#include "graph/GraphRecordDecoding.h"
#include "graph/GraphRecordText.h"

#include <cstddef>
#include <cstdint>

namespace {

template<typename Record>
void decodedOrRefused(const QByteArray &data)
{
    try {
        GraphRecordDecoding::decode<Record>(data);
    } catch (const EWSError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    const QByteArray data(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size));

    decodedOrRefused<GMessage>(data);
    decodedOrRefused<GFolder>(data);
    decodedOrRefused<GAttachment>(data);
    decodedOrRefused<GEvent>(data);
    decodedOrRefused<GEventMessageDetail>(data);
    decodedOrRefused<GCollection<GMessage>>(data);
    decodedOrRefused<GCollection<GFolder>>(data);
    decodedOrRefused<GCollection<GAttachment>>(data);
    decodedOrRefused<GCollection<GEvent>>(data);
    try {
        GraphRecordDecoding::decodeMessagePageSkippingBadEntries(data);
    } catch (const EWSError &) {
    }
    GraphRecordText::errorDetail(data);
    GraphDates::parseGraphDate(QString::fromUtf8(data));
    return 0;
}
