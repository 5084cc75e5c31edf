#include "state/MessageSummaryState.h"

#include "accounts/MailTransport.h"
#include "ai/AIError.h"
#include "ai/LanguageModelService.h"
#include "demo/DemoSummaries.h"
#include "domain/EWSError.h"
#include "domain/Email.h"
#include "domain/Localized.h"
#include "platform/Cancellation.h"
#include "platform/GuardedContinuation.h"
#include "state/AccountConnectionState.h"
#include "state/AppState.h"
#include "state/AssistantConsentState.h"
#include "state/AssistantSettingsState.h"
#include "store/EmailStore.h"

#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The first `count` user-perceived characters (grapheme clusters).
QString firstCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() != -1)
        ++seen;
    return seen < count ? text : text.left(finder.position());
}

QString describeMailFailure(const std::exception &error)
{
    if (const auto *mailError = dynamic_cast<const EWSError *>(&error))
        return mailError->errorDescription();
    return QString::fromUtf8(error.what());
}

struct SummaryOutcome
{
    bool succeeded = false;
    bool cancelled = false;
    QString text; // the summary, or the failure's sentence
};

struct DetailOutcome
{
    std::optional<EWSMessageDetail> detail;
    bool cancelled = false;
    QString error;
};

} // namespace

MessageSummaryState::MessageSummaryState(AppState &state)
    : m_state(state)
{
}

void MessageSummaryState::clearSummaries()
{
    summaries.set({});
    summaryErrors.set({});
    summarizingIDs.set({});
}

void MessageSummaryState::finishSummary(const QString &id)
{
    summarizingIDs.mutate([&](QSet<QString> &ids) { ids.remove(id); });
}

void MessageSummaryState::recordSummaryFailure(const QString &id, const QString &sentence)
{
    summaryErrors.mutate([&](QHash<QString, QString> &errors) { errors.insert(id, sentence); });
}

void MessageSummaryState::summarizeEmail(const Email &email, bool replacingExisting)
{
    const QString id = email.id;
    if (summarizingIDs().contains(id))
        return;
    if (!replacingExisting && summaries().contains(id))
        return;
    AssistantConsentState &consent = m_state.assistantConsent();
    if (!consent.isWithinAIWindow(email.dateReceived)) {
        recordSummaryFailure(id, localizedFormat(QStringLiteral("AI summaries are limited to %@."),
                                                 {sentenceLabel(consent.aiWindow())}));
        return;
    }
    if (replacingExisting)
        summaries.mutate([&](QHash<QString, QString> &all) { all.remove(id); });
    summarizingIDs.mutate([&](QSet<QString> &ids) { ids.insert(id); });
    summaryErrors.mutate([&](QHash<QString, QString> &errors) { errors.remove(id); });

    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    if (m_state.isDemo()) {
        const QString summary = DemoSummaries::summary(email);
        m_state.delayScheduler()->schedule(demoSummaryDelay, &m_state, [this, id, summary, session] {
            if (m_state.isCurrentSession(session))
                summaries.mutate([&](QHash<QString, QString> &all) { all.insert(id, summary); });
            finishSummary(id);
        });
        return;
    }

    AIClient client;
    try {
        if (!consent.isAIEnabled())
            throw AIError::processingNotApproved();
        client = m_state.assistantSettings().makeAIClientFromSettings();
    } catch (const CancellationError &) {
        finishSummary(id);
        return;
    } catch (const std::exception &error) {
        recordSummaryFailure(id, describeAIFailure(error));
        finishSummary(id);
        return;
    }

    const std::shared_ptr<LanguageModelService> service = m_state.languageModels();
    const QString body = firstCharacters(email.body, summaryBodyCharacters);
    QtConcurrent::run([service, client, subject = email.subject, from = email.fromDisplay(), body] {
        try {
            return SummaryOutcome{true, false, service->summarize(client, subject, from, body)};
        } catch (const CancellationError &) {
            return SummaryOutcome{false, true, QString()};
        } catch (const std::exception &error) {
            return SummaryOutcome{false, false, describeAIFailure(error)};
        }
    }).then(Continuation::host(), Continuation::guarded(&m_state, [this, id, session](const SummaryOutcome &outcome) {
        if (m_state.isCurrentSession(session)) {
            if (outcome.succeeded)
                summaries.mutate([&](QHash<QString, QString> &all) { all.insert(id, outcome.text); });
            else if (!outcome.cancelled)
                recordSummaryFailure(id, outcome.text);
        }
        finishSummary(id);
    }));
}

void MessageSummaryState::loadRichDetail(const QString &id)
{
    if (richDetails().contains(id) || loadingDetailIDs().contains(id))
        return;
    loadingDetailIDs.mutate([&](QSet<QString> &ids) { ids.insert(id); });
    detailErrors.mutate([&](QHash<QString, QString> &errors) { errors.remove(id); });

    const auto finish = [this, id] { loadingDetailIDs.mutate([&](QSet<QString> &ids) { ids.remove(id); }); };
    std::shared_ptr<MailTransport> client;
    try {
        client = m_state.accountConnection().makeClient(false);
    } catch (const CancellationError &) {
        finish();
        return;
    } catch (const std::exception &error) {
        detailErrors.mutate([&](QHash<QString, QString> &errors) { errors.insert(id, describeMailFailure(error)); });
        finish();
        return;
    }

    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    std::shared_ptr<AccountStore> accountStore = m_state.accountStore().shared();
    QtConcurrent::run([accountStore, client, id] {
        // Without a store (or with a failed read) only the attachment
        // recording is lost; the detail is still fetched and shown.
        std::shared_ptr<EmailStore> store;
        std::optional<QString> changeKey;
        try {
            store = accountStore->ensure();
            const QList<Email> stored = store->emails({id});
            if (!stored.isEmpty() && stored.first().id == id)
                changeKey = stored.first().changeKey;
        } catch (const std::exception &) {
        }

        DetailOutcome outcome;
        try {
            outcome.detail = client->fetchMessageDetail(id);
        } catch (const CancellationError &) {
            outcome.cancelled = true;
            return outcome;
        } catch (const std::exception &error) {
            outcome.error = describeMailFailure(error);
            return outcome;
        }

        if (store && changeKey) {
            try {
                // Only for the revision the list was fetched for: the store
                // compares the change key inside its write transaction, so a
                // sync landing meanwhile never gets an older list marked as
                // its own.
                store->setMailAttachmentMetadataBatch({{id, outcome.detail->attachments}}, {{id, *changeKey}});
            } catch (const std::exception &) {
                // The list is fetched again when the message is shown next.
            }
        }
        return outcome;
    }).then(Continuation::host(), Continuation::guarded(&m_state, [this, id, session, finish](const DetailOutcome &outcome) {
        if (m_state.isCurrentSession(session)) {
            if (outcome.detail)
                richDetails.mutate([&](QHash<QString, EWSMessageDetail> &all) { all.insert(id, *outcome.detail); });
            else if (!outcome.cancelled)
                detailErrors.mutate([&](QHash<QString, QString> &errors) { errors.insert(id, outcome.error); });
        }
        finish();
    }));
}
