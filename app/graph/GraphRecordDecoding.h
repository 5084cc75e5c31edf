#pragma once

#include "graph/GraphRecords.h"

#include <QByteArray>
#include <QStringList>

// Reads Graph response bodies into their records, strictly: members are
// matched by their exact names and unknown ones ignored; a required member
// that is missing or null, or any member of the wrong JSON type (a Boolean
// sent as "true", a count of 2.5, an object where text belongs), refuses the
// whole body. Nothing is coerced or defaulted. Pure functions, safe on any
// thread.
namespace GraphRecordDecoding {

// One record from a response body: GMessage, GFolder, GAttachment, GEvent,
// GEventMessageDetail, or a GCollection of GMessage, GFolder, GAttachment or
// GEvent. Throws EWSError::parseFailure("Graph response decoding failed: "
// + what was wrong and where, such as "value[2].isRead: not a boolean").
template<typename Record>
Record decode(const QByteArray &body);

// A page of message changes in which an entry that does not decode is left
// out instead of refusing the page, so that one bad message cannot stop a
// folder's synchronisation for good. The page itself (its "value" array and
// its links) is still read strictly.
struct MessagePage
{
    GCollection<GMessage> page;
    // Identifiers of the entries left out that carried a readable "id".
    QStringList skippedMessageIDs;
    // Entries left out without a readable identifier.
    int skippedWithoutID = 0;

    bool operator==(const MessagePage &) const = default;
};

// Throws EWSError::parseFailure as decode does, for the page as a whole.
MessagePage decodeMessagePageSkippingBadEntries(const QByteArray &body);

} // namespace GraphRecordDecoding
