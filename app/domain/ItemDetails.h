#pragma once

#include "domain/EWSAttachmentInfo.h"

#include <QList>
#include <QString>

// The per-item details that synchronisation fetches after a page.
struct ItemDetails
{
    QString body;       // visible plain text (HTML reduced to its visible text and trimmed)
    QString recipients; // To recipients joined with "; "
    QString conversationId;
    QString internetMessageId;
    QList<EWSAttachmentInfo> attachments;
    // `attachments` is the item's complete list. Only then may the store
    // reconcile the message's attachment index with it; a partial list leaves
    // the index as it is.
    bool attachmentMetadataIsComplete = false;
};
