#pragma once

#include "domain/AttachmentItem.h"
#include "domain/BlockedSender.h"
#include "domain/EWSFolderInfo.h"
#include "domain/Email.h"
#include "domain/MailScopedChipCounts.h"
#include "domain/OutgoingMessage.h"
#include "domain/SearchFilters.h"
#include "domain/TodoComment.h"
#include "mail/NewMessageComposeRequest.h"
#include "mail/ReplyTemplate.h"
#include "state/ObservableProperty.h"
#include "store/MailFilingEntry.h"
#include "store/MailFolder.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppState;

// What the mail space, the reading pane, the administrative-mail view and
// the composers draw: the loaded mail, the folder list, the list filter, the
// selection and the pending compose requests. Nothing here is persisted;
// every session starts empty and the start-up loads fill it.
//
// Two side effects belong here: a changed filter reloads the list (after a
// pause while the user types) and refreshes the folder's chip counts; a
// changed selection drops a directly opened message that is no longer the
// selected one.
class MailViewState
{
public:
    explicit MailViewState(AppState &state);

    // ==== Mail list, selection and navigation ====

    // The mail list for the current filters, in list order, as last loaded.
    ObservableProperty<QList<Email>> emails;
    ObservableProperty<SearchFilters> filters;
    ObservableProperty<std::optional<QString>> selectedEmailID;
    // A message opened from elsewhere that the list may not contain; shown
    // while it is the selected message.
    ObservableProperty<std::optional<Email>> directlyOpenedEmail;
    // Installed by the mail list: the identifiers in the order shown, to move
    // the selection to the next or previous message. Empty when no list is
    // shown. A plain field: functions cannot be compared.
    std::function<QStringList()> mailVisibleOrderProvider;
    // Raised each time a message is revealed from outside the mail space.
    ObservableProperty<qint64> mailRevealGeneration{0};
    ObservableProperty<std::optional<MailScopedChipCounts>> scopedChipCounts;

    // ==== Folders and organisation ====

    ObservableProperty<std::optional<EWSFolderInfo>> inboxInfo;
    ObservableProperty<QList<MailFolder>> mailFolders;
    ObservableProperty<QHash<QString, qint64>> mailFolderCounts; // folder key → stored messages
    ObservableProperty<QList<MailFilingEntry>> filingLog;
    ObservableProperty<QList<BlockedSender>> blockedSenders;

    // ==== Administrative mail ====

    ObservableProperty<QList<Email>> adminEmails;
    ObservableProperty<qint64> adminTotalCount{0};
    ObservableProperty<qint64> adminUnreadCount{0};

    // ==== Records attached to messages and tasks ====

    // The messages tasks were made from, by message identifier.
    ObservableProperty<QHash<QString, Email>> todoSourceEmails;
    // Comments loaded for a message (task comments included).
    ObservableProperty<QHash<QString, QList<TodoComment>>> commentsByEmail;
    // Files attached to a task or event, by its identifier.
    ObservableProperty<QHash<QString, QList<AttachmentItem>>> attachmentsByParent;

    // ==== Composing and sending ====

    // The message being replied to; the reply composer shows while it is set.
    ObservableProperty<std::optional<Email>> replyComposeEmail;
    // An existing outgoing row the reply composer resumes.
    ObservableProperty<std::optional<QString>> replyComposeOutgoingID;
    ObservableProperty<std::optional<NewMessageComposeRequest>> newMessageComposeRequest;
    ObservableProperty<QList<OutgoingMessage>> outgoingMessages;
    ObservableProperty<QList<ReplyTemplate>> replyTemplates;

    // Whether a change from `previous` to `current` touches one of the typed
    // text fields, whose reload waits for a pause in typing.
    static bool changesTypedText(const SearchFilters &previous, const SearchFilters &current);

private:
    void filtersChanged(const SearchFilters &previous);
    void selectionChanged();

    AppState &m_state;
};
