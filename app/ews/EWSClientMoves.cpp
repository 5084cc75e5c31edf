#include "ews/EWSClient.h"

#include "accounts/GraphTransportError.h"
#include "domain/EWSError.h"
#include "ews/BatchOperationStatusParser.h"
#include "ews/EWSEnvelope.h"
#include "ews/ItemIdResponseParser.h"
#include "ews/OperationStatusParser.h"

#include <QRegularExpression>

namespace {

// The first Exchange schema with UpdateItem's SuppressReadReceipts.
constexpr int kMovesFirstReadReceiptSuppressionYear = 2013;

bool movesIsStaleChangeKey(const EWSError &error)
{
    return error.kind() == EWSError::Kind::responseError && EWSClient::staleChangeKeyCodes().contains(error.code());
}

} // namespace

QString EWSClient::makeMoveItemsRequest(const QStringList &itemIds, const MailFolderRef &destination)
{
    QString items;
    for (const QString &id : itemIds)
        items += QStringLiteral("    <t:ItemId Id=\"") + EWSEnvelope::escaped(id) + QStringLiteral("\"/>\n");
    return QStringLiteral("<m:MoveItem>\n"
                          "  <m:ToFolderId>\n"
                          "    ")
           + destination.xml()
           + QStringLiteral("\n"
                            "  </m:ToFolderId>\n"
                            "  <m:ItemIds>\n")
           + items + QStringLiteral("  </m:ItemIds>\n</m:MoveItem>");
}

void EWSClient::verifyMoveItemsResponse(const QByteArray &data, const QStringList &requestedItemIds)
{
    const QList<BatchOperationStatusParser::ItemStatus> outcomes = BatchOperationStatusParser::parse(data);
    if (outcomes.size() != requestedItemIds.size()) {
        // Outcomes that cannot be paired with the items say nothing about
        // which moved; the answer's own error is the better report.
        OperationStatusParser::verify(data);
        throw EWSError::parseFailure(QStringLiteral("MoveItem returned %1 outcomes for %2 requested items.")
                                         .arg(outcomes.size())
                                         .arg(requestedItemIds.size()));
    }

    std::optional<BatchOperationStatusParser::ItemStatus> firstFailure;
    QStringList moved;
    for (qsizetype index = 0; index < outcomes.size(); ++index) {
        if (outcomes[index].success)
            moved.append(requestedItemIds[index]);
        else if (!firstFailure)
            firstFailure = outcomes[index];
    }
    if (!firstFailure)
        return;
    if (!moved.isEmpty()) {
        const QString reason = firstFailure->message.isEmpty() ? firstFailure->code : firstFailure->message;
        throw GraphTransportError::partialMove(moved, reason);
    }
    throw EWSError::responseError(firstFailure->code.isEmpty() ? QStringLiteral("MoveItem") : firstFailure->code,
                                  firstFailure->message.isEmpty() ? std::nullopt
                                                                  : std::optional<QString>(firstFailure->message));
}

void EWSClient::moveItems(const QStringList &itemIds, const MailFolderRef &destination)
{
    if (itemIds.isEmpty())
        return;
    if (itemIds.size() > maxMoveItems)
        throw EWSError::mutationLimitExceeded(QStringLiteral("MoveItem"));
    verifyMoveItemsResponse(send(QStringLiteral("MoveItem"), makeMoveItemsRequest(itemIds, destination)), itemIds);
}

bool EWSClient::supportsSuppressReadReceipts(const QString &exchangeVersion)
{
    // "Exchange2013", "Exchange2013_SP1", "Exchange2016", …; the dated
    // versions ("V2015_10_05") all came after Exchange 2013.
    static const QRegularExpression named(QStringLiteral("\\AExchange([0-9]{4})(?:_|\\z)"));
    static const QRegularExpression dated(QStringLiteral("\\AV20[0-9]{2}_"));
    const QRegularExpressionMatch match = named.match(exchangeVersion);
    if (match.hasMatch())
        return match.captured(1).toInt() >= kMovesFirstReadReceiptSuppressionYear;
    return dated.match(exchangeVersion).hasMatch();
}

QString EWSClient::makeReadFlagUpdateRequest(const QString &itemId, const QString &changeKey, bool isRead,
                                             bool suppressReadReceipts)
{
    const QString suppression = suppressReadReceipts ? QStringLiteral(" SuppressReadReceipts=\"true\"") : QString();
    return QStringLiteral("<m:UpdateItem MessageDisposition=\"SaveOnly\" ConflictResolution=\"AutoResolve\"%1>\n"
                          "  <m:ItemChanges>\n"
                          "    <t:ItemChange>\n"
                          "      <t:ItemId Id=\"%2\" ChangeKey=\"%3\"/>\n"
                          "      <t:Updates>\n"
                          "        <t:SetItemField>\n"
                          "          <t:FieldURI FieldURI=\"message:IsRead\"/>\n"
                          "          <t:Message>\n"
                          "            <t:IsRead>%4</t:IsRead>\n"
                          "          </t:Message>\n"
                          "        </t:SetItemField>\n"
                          "      </t:Updates>\n"
                          "    </t:ItemChange>\n"
                          "  </m:ItemChanges>\n"
                          "</m:UpdateItem>")
        .arg(suppression, EWSEnvelope::escaped(itemId), EWSEnvelope::escaped(changeKey),
             isRead ? QStringLiteral("true") : QStringLiteral("false"));
}

MailItemIdentity EWSClient::setRead(const QString &itemId, const QString &changeKey, bool isRead)
{
    const bool suppress = supportsSuppressReadReceipts(m_config.exchangeVersion);
    const auto attempt = [&](const QString &key) {
        const std::optional<MailItemIdentity> updated = ItemIdResponseParser::parseOptionalFirstItemId(
            send(QStringLiteral("UpdateItem"), makeReadFlagUpdateRequest(itemId, key, isRead, suppress)));
        if (!updated)
            throw EWSError::parseFailure(QStringLiteral("The response contained no item id."));
        return *updated;
    };
    try {
        return attempt(changeKey.isEmpty() ? latestChangeKey(itemId) : changeKey);
    } catch (const EWSError &error) {
        if (!movesIsStaleChangeKey(error))
            throw;
    }
    // The item changed since its key was read: one more try with the
    // current key, whose outcome stands.
    return attempt(latestChangeKey(itemId));
}
