#include "state/TagState.h"

#include "domain/ConnectionStatus.h"
#include "domain/JsonDecoding.h"
#include "domain/Localized.h"
#include "platform/GuardedContinuation.h"
#include "state/AppState.h"
#include "state/StoreTask.h"
#include "store/EmailStore.h"
#include "sync/MailSyncDriver.h"

#include <algorithm>

namespace {

const QString kTagRulesKey = QStringLiteral("tagRules");
const QString kLegacyNamesKey = QStringLiteral("categoriesCSV");

// Comma-separated names, each trimmed of white space and line breaks, empty
// ones dropped.
QStringList splitNames(const QString &text)
{
    QStringList names;
    for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace

TagState::TagState(AppState &state)
    : m_state(state)
{
    tagRules.setChangeHandler([this](const QList<TagRule> &) {
        m_state.accountDefaults().setData(kTagRulesKey, TagRule::encodeList(tagRules.get()));
    });
}

void TagState::restore()
{
    const UserDefaults &defaults = m_state.accountDefaults();
    if (const std::optional<QByteArray> stored = defaults.data(kTagRulesKey)) {
        try {
            // A stored empty list stays empty: the user removed every tag.
            tagRules.restore(TagRule::decodeList(*stored));
            return;
        } catch (const DecodingError &) {
            // Unreadable: fall back to the older form below.
        }
    }
    const QString legacy = defaults.string(kLegacyNamesKey).value_or(QString());
    tagRules.restore(legacy.isEmpty() ? defaultTagRules() : rulesFromLegacyNames(legacy));
}

QList<TagRule> TagState::rulesFromLegacyNames(const QString &csv)
{
    const QList<TagRule> defaults = defaultTagRules();
    QList<TagRule> rules;
    for (const QString &name : splitNames(csv)) {
        TagRule rule;
        rule.name = name;
        for (const TagRule &known : defaults) {
            if (namesMatch(known.name, name)) {
                rule.description = known.description;
                break;
            }
        }
        rules.append(rule);
    }
    return rules;
}

QList<TagRule> TagState::defaultTagRules()
{
    const auto rule = [](const char *name, const char *description) {
        TagRule tag;
        tag.name = QString::fromUtf8(name);
        tag.description = QString::fromUtf8(description);
        return tag;
    };
    return {
        rule("Action Required",
             "Messages that need a direct reply, decision, approval, or concrete follow-up from the user."),
        rule("Meetings & Calendar",
             "Meeting invites, scheduling threads, agenda updates, calendar changes, seminars, and event logistics."),
        rule("FYI / Notification", "Informational updates that are relevant but do not require action."),
        rule("Newsletter",
             "Recurring newsletters, mailing list digests, announcements, and broad community updates."),
        rule("Automated / System",
             "Automated system notifications, monitoring emails, ticket updates, confirmations, and generated "
             "reports."),
        rule("Other", "Messages that do not fit the other tags."),
    };
}

bool TagState::namesMatch(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QStringList TagState::categoryList() const
{
    QStringList names;
    for (const TagRule &rule : tagRules.get()) {
        if (!rule.name.isEmpty())
            names.append(rule.name);
    }
    return names;
}

void TagState::addTag(const QString &names, const QString &description)
{
    const QStringList pieces = splitNames(names);
    if (pieces.isEmpty())
        return;
    const QString trimmedDescription = description.trimmed();
    QList<TagRule> rules = tagRules.get();
    for (const QString &name : pieces) {
        const bool exists = std::any_of(rules.cbegin(), rules.cend(),
                                        [&name](const TagRule &rule) { return namesMatch(rule.name, name); });
        if (exists)
            continue;
        TagRule rule;
        rule.name = name;
        rule.description = trimmedDescription;
        rules.append(rule);
    }
    tagRules.set(rules);
}

void TagState::updateTag(const QString &currentName, const QString &newName, const QString &description)
{
    const QString name = newName.trimmed();
    if (name.isEmpty())
        return;
    const QList<TagRule> snapshot = tagRules.get();
    const auto found = std::find_if(snapshot.cbegin(), snapshot.cend(),
                                    [&currentName](const TagRule &rule) { return namesMatch(rule.name, currentName); });
    if (found == snapshot.cend())
        return;
    const QString storedName = found->name;
    const bool conflict = std::any_of(snapshot.cbegin(), snapshot.cend(), [&](const TagRule &rule) {
        return !namesMatch(rule.name, storedName) && namesMatch(rule.name, name);
    });
    if (conflict) {
        showFailure(localizedFormat(QStringLiteral("A tag named \"%@\" already exists."), {name}));
        return;
    }
    const QString trimmedDescription = description.trimmed();
    QList<TagRule> rules = snapshot;
    for (TagRule &rule : rules) {
        if (namesMatch(rule.name, storedName)) {
            rule.name = name;
            rule.description = trimmedDescription;
        }
    }
    tagRules.set(rules);
    // A change of letter case alone is a rename too: stored mail carries the
    // name exactly as written.
    if (storedName != name)
        renameOnStoredMail(storedName, name, snapshot);
}

void TagState::removeTag(const QString &name)
{
    QList<TagRule> rules = tagRules.get();
    rules.removeIf([&name](const TagRule &rule) { return namesMatch(rule.name, name); });
    tagRules.set(rules);
}

void TagState::setTagAutoFile(const QString &name, const std::optional<QString> &folderId)
{
    const bool filing = folderId && !folderId->isEmpty();
    QList<TagRule> rules = tagRules.get();
    for (TagRule &rule : rules) {
        if (namesMatch(rule.name, name))
            rule.autoFileFolderId = filing ? folderId : std::nullopt;
    }
    tagRules.set(rules);
}

void TagState::renameOnStoredMail(const QString &from, const QString &to, const QList<TagRule> &snapshot)
{
    const AccountSessionBoundary session = m_state.accountSessionBoundary();
    StoreTask::run(m_state.accountStore().shared(), true,
                   [from, to](EmailStore &store) { store.renameTag(from, to); })
        .then(Continuation::host(), Continuation::guarded(&m_state, [this, session, to, snapshot](const StoreOutcome<std::monostate> &outcome) {
            if (!m_state.isCurrentSession(session))
                return;
            if (!outcome.succeeded()) {
                // Put the old names back only while the renamed tag is still
                // there: a later edit by the user wins over the rollback.
                const QList<TagRule> &rules = tagRules.get();
                const bool stillRenamed = std::any_of(rules.cbegin(), rules.cend(),
                                                      [&to](const TagRule &rule) { return rule.name == to; });
                if (stillRenamed)
                    tagRules.set(snapshot);
                showFailure(outcome.error);
                return;
            }
            // The task lists filter by the tags of the mail their tasks came from.
            m_state.mailSyncDriver()
                .refreshCounts()
                .then(Continuation::host(), Continuation::guarded(&m_state, [this] { return m_state.mailSyncDriver().reloadEmails(); }))
                .unwrap()
                .then(Continuation::host(), Continuation::guarded(&m_state, [this] {
                    const std::function<QFuture<void>()> &reloadTodos = m_state.taskView().reloadTodos;
                    return reloadTodos ? reloadTodos() : QtFuture::makeReadyFuture();
                }))
                .unwrap();
        }));
}

void TagState::showFailure(const QString &text)
{
    m_state.accountConnection().status.set(ConnectionStatus::failed(text));
}
