// Feeds one input to every reader of Exchange answers and to the reduction of
// HTML bodies to text. Each may refuse the input with its typed error; any
// other exception, a crash, a sanitizer report or a hang is a finding.
#include "domain/EWSError.h"
#include "ews/AttachmentContentParser.h"
#include "ews/BatchOperationStatusParser.h"
#include "ews/BodyListParser.h"
#include "ews/CalendarEventListParser.h"
#include "ews/FolderInfoParser.h"
#include "ews/FolderListParser.h"
#include "ews/ItemDetailsParser.h"
#include "ews/ItemIdResponseParser.h"
#include "ews/MeetingInviteParser.h"
#include "ews/MessageDetailParser.h"
#include "ews/OperationStatusParser.h"
#include "ews/SOAPFaultParser.h"
#include "ews/SyncFolderItemsParser.h"
#include "mail/MailRecipientError.h"
#include "mail/OutgoingDraftParser.h"
#include "mail/VisibleEmailText.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

template<typename Read>
void refusedOnlyWithTypedErrors(Read read)
{
    try {
        read();
    } catch (const EWSError &) {
    } catch (const MailRecipientError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    const QByteArray data(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size));

    refusedOnlyWithTypedErrors([&] { BatchOperationStatusParser::parse(data); });
    refusedOnlyWithTypedErrors([&] { BodyListParser::parse(data); });
    refusedOnlyWithTypedErrors([&] { CalendarEventListParser().parse(data); });
    refusedOnlyWithTypedErrors([&] { FolderInfoParser::parse(data); });
    refusedOnlyWithTypedErrors([&] { FolderListParser().parse(data); });
    refusedOnlyWithTypedErrors([&] { ItemDetailsParser::parse(data); });
    refusedOnlyWithTypedErrors([&] { ItemIdResponseParser::parseOptionalFirstItemId(data); });
    refusedOnlyWithTypedErrors([&] { MeetingInviteParser::parse(data); });
    refusedOnlyWithTypedErrors([&] { MessageDetailParser::parse(data); });
    refusedOnlyWithTypedErrors([&] { OperationStatusParser::verify(data); });
    refusedOnlyWithTypedErrors([&] { SOAPFaultParser::parse(data); });
    refusedOnlyWithTypedErrors([&] { SyncFolderItemsParser::parse(data); });
    refusedOnlyWithTypedErrors([&] { OutgoingDraftParser::parse(data, &MessageDetailParser::parse); });
    refusedOnlyWithTypedErrors([&] {
        QBuffer device;
        device.setData(data);
        device.open(QIODevice::ReadOnly);
        AttachmentContentParser::parse(device);
    });
    VisibleEmailText::visibleText(QString::fromUtf8(data));
    VisibleEmailText::strippedTags(QString::fromUtf8(data));
    return 0;
}
