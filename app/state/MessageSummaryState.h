#pragma once

#include "domain/EWSMessageDetail.h"
#include "state/ObservableProperty.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>

class AppState;
struct Email;

// Short language-model summaries of messages and the full detail of messages
// fetched from the mail server, kept for the life of the state and keyed by
// message identifier. The in-flight sets make a second request for the same
// message return at once while the first runs; every outcome is recorded
// (summary or detail, or the failure's sentence) and the in-flight marker is
// always removed. Nothing here is persisted, except that a fetched attachment
// list is also recorded in the local store.
class MessageSummaryState
{
public:
    explicit MessageSummaryState(AppState &state);

    void restore() {}

    ObservableProperty<QHash<QString, QString>> summaries;
    ObservableProperty<QHash<QString, QString>> summaryErrors;
    ObservableProperty<QSet<QString>> summarizingIDs;
    ObservableProperty<QHash<QString, EWSMessageDetail>> richDetails;
    ObservableProperty<QHash<QString, QString>> detailErrors;
    ObservableProperty<QSet<QString>> loadingDetailIDs;

    // The body sent for a summary is cut to this many characters.
    static constexpr int summaryBodyCharacters = 6000;
    // Demo summaries appear after this pause, like an answer would.
    static constexpr std::chrono::milliseconds demoSummaryDelay{120};

    // Summarises a message unless one is under way, or one exists and
    // `replacingExisting` is false. A message outside the processing window
    // gets a failure sentence without any request.
    void summarizeEmail(const Email &email, bool replacingExisting);
    // Fetches a message's detail unless it is held or being fetched, and
    // records its attachment list in the store while the stored message is
    // still the revision read before the fetch.
    void loadRichDetail(const QString &id);

    // The user name changed: summaries describe another mailbox's view.
    void clearSummaries();

private:
    void finishSummary(const QString &id);
    void recordSummaryFailure(const QString &id, const QString &sentence);

    AppState &m_state;
};
