#include "ews/EWSClient.h"

#include "domain/EWSError.h"
#include "ews/EWSSyncFolderItems.h"
#include "ews/SyncFolderItemsParser.h"

namespace {

// The server's answer to a state it no longer accepts (expired, or from
// before a mailbox move); that state can never work again.
const QString kSyncItemsInvalidStateCode = QStringLiteral("ErrorInvalidSyncStateData");

} // namespace

QString EWSClient::makeSyncFolderItemsRequest(const MailFolderRef &folder, const std::optional<QString> &syncState,
                                              int maxChanges)
{
    return EWSSyncFolderItems::requestBody(folder, syncState, maxChanges);
}

SyncFolderResult EWSClient::syncItems(const MailFolderRef &folder, const std::optional<QString> &syncState,
                                      int maxChanges)
{
    const auto page = [&](const std::optional<QString> &state) {
        return SyncFolderItemsParser::parse(
            send(QStringLiteral("SyncFolderItems"), makeSyncFolderItemsRequest(folder, state, maxChanges)));
    };
    try {
        return page(syncState);
    } catch (const EWSError &error) {
        // Failing here would fail the folder on every pass, since the caller
        // keeps the state of a failed page. The folder is listed afresh
        // instead, and the page says so, for the caller to replace what it
        // stored of the folder. A refusal of the fresh listing is thrown.
        if (!syncState || error.kind() != EWSError::Kind::responseError || error.code() != kSyncItemsInvalidStateCode)
            throw;
    }
    SyncFolderResult restarted = page(std::nullopt);
    restarted.startsReplacementSnapshot = true;
    return restarted;
}
