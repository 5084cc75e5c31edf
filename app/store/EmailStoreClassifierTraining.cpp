// The user's verdicts as classifier training rows, the corpus and the
// training snapshot handed to the classifiers together with the revision
// they trained on.
#include "store/EmailStore.h"

#include "store/TaskRowValues.h"
#include "store/TriageLabelRows.h"

#include <QTextBoundaryFinder>

using namespace TaskRowValues;

namespace {

// The first `count` grapheme clusters (user-perceived characters) of `text`.
QString leadingGraphemes(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype taken = 0; taken < count; ++taken) {
        if (finder.toNextBoundary() < 0)
            return text;
    }
    return text.left(finder.position());
}

template<typename Label>
QList<ClassifierTrainingExample<Label>> corpusRows(const EmailStore::Rows &rows)
{
    QList<ClassifierTrainingExample<Label>> examples;
    for (const EmailStore::Row &row : rows) {
        const std::optional<QString> text = RowCells::optionalText(row, "text");
        const std::optional<QString> raw = RowCells::optionalText(row, "label");
        if (!text || !raw)
            continue;
        if (const std::optional<Label> label = fromRaw<Label>(*raw))
            examples.append({*text, *label});
    }
    return examples;
}

template<typename Label>
ClassifierTrainingCorpus<Label> corpusOf(const QList<ClassifierTrainingExample<Label>> &examples)
{
    ClassifierTrainingCorpus<Label> corpus;
    for (const ClassifierTrainingExample<Label> &example : examples) {
        corpus.texts.append(example.text);
        corpus.labels.append(example.label);
    }
    return corpus;
}

} // namespace

QString EmailStore::classifierTrainingText(const QString &fromName, const QString &fromEmail, const QString &subject,
                                           const QString &body)
{
    return QStringLiteral("from: ") + fromName + QLatin1Char(' ') + fromEmail + QStringLiteral("\nsubject: ")
           + subject + QLatin1Char('\n') + leadingGraphemes(body, trainingTextBodyLength);
}

void EmailStore::setSpamLabelRow(const QString &itemId, SpamLabel label, const QString &trainingText,
                                 const QDateTime &now)
{
    TriageLabelRows::setSpamLabel(m_db.get(), itemId, label, trainingText, seconds(now));
}

void EmailStore::setActionLabelRow(const QString &itemId, ActionLabel label, const QString &trainingText,
                                   const QDateTime &now)
{
    TriageLabelRows::setActionLabel(m_db.get(), itemId, label, trainingText, seconds(now));
}

void EmailStore::clearActionLabelRow(const QString &itemId)
{
    TriageLabelRows::clearActionLabel(m_db.get(), itemId);
}

void EmailStore::setSpamLabels(const QList<SpamLabelMutation> &mutations)
{
    std::lock_guard lock(m_mutex);
    const QDateTime now = m_clock->now();
    inTransaction([&] {
        QStringList resolved;
        for (const SpamLabelMutation &mutation : mutations) {
            const std::optional<QString> current = currentEmailId(mutation.itemId);
            if (!current)
                throw StoreError::sqlite(QStringLiteral("the message no longer exists"));
            resolved.append(*current);
        }
        for (qsizetype i = 0; i < mutations.size(); ++i)
            setSpamLabelRow(resolved[i], mutations[i].label, mutations[i].trainingText, now);
    });
}

void EmailStore::setActionLabels(const QList<ActionLabelMutation> &mutations)
{
    std::lock_guard lock(m_mutex);
    const QDateTime now = m_clock->now();
    inTransaction([&] {
        QStringList resolved;
        for (const ActionLabelMutation &mutation : mutations) {
            const std::optional<QString> current = currentEmailId(mutation.itemId);
            if (!current)
                throw StoreError::sqlite(QStringLiteral("the message no longer exists"));
            resolved.append(*current);
        }
        for (qsizetype i = 0; i < mutations.size(); ++i)
            setActionLabelRow(resolved[i], mutations[i].label, mutations[i].trainingText, now);
    });
}

EmailStore::SpamTrainingCounts EmailStore::spamTrainingCounts()
{
    std::lock_guard lock(m_mutex);
    const Row row =
        query("SELECT SUM(label = 'spam') AS spam, SUM(label = 'ham') AS ham FROM spam_training").value(0);
    return {integer(row, "spam").value_or(0), integer(row, "ham").value_or(0)};
}

EmailStore::ActionTrainingCounts EmailStore::actionTrainingCounts()
{
    std::lock_guard lock(m_mutex);
    const Row row = query("SELECT SUM(label = 'action_required') AS action, SUM(label = 'no_action') AS no_action "
                          "FROM action_training")
                        .value(0);
    return {integer(row, "action").value_or(0), integer(row, "no_action").value_or(0)};
}

QList<ClassifierTrainingExample<SpamLabel>> EmailStore::spamTrainingCorpus()
{
    std::lock_guard lock(m_mutex);
    return corpusRows<SpamLabel>(
        query("SELECT text, label FROM spam_training ORDER BY created_at DESC, item_id ASC"));
}

QList<ClassifierTrainingExample<ActionLabel>> EmailStore::actionTrainingCorpus()
{
    std::lock_guard lock(m_mutex);
    return corpusRows<ActionLabel>(
        query("SELECT text, label FROM action_training ORDER BY created_at DESC, item_id ASC"));
}

ClassifierTrainingCorpus<SpamLabel> EmailStore::spamTrainingSnapshot(const QStringList &excludingFolderKeys,
                                                                     qint64 implicitHamCap)
{
    std::lock_guard lock(m_mutex);
    const QList<ClassifierTrainingExample<SpamLabel>> explicitExamples = spamTrainingCorpus();
    ClassifierTrainingCorpus<SpamLabel> corpus = corpusOf(explicitExamples);

    const qint64 spam = corpus.labels.count(SpamLabel::spam);
    const qint64 ham = corpus.labels.count(SpamLabel::ham);
    // Read mail tops the ham side up to at most twice the spam side.
    const qint64 wanted = std::min(std::max<qint64>(0, 2 * spam - ham), implicitHamCap);
    for (const Email &email : implicitHamEmails(wanted, excludingFolderKeys)) {
        corpus.texts.append(classifierTrainingText(email.fromName, email.fromEmail, email.subject, email.body));
        corpus.labels.append(SpamLabel::ham);
    }
    corpus.storeRevision = classifierTrainingRevision(QStringLiteral("spam"));
    return corpus;
}

ClassifierTrainingCorpus<ActionLabel> EmailStore::actionTrainingSnapshot()
{
    std::lock_guard lock(m_mutex);
    ClassifierTrainingCorpus<ActionLabel> corpus = corpusOf(actionTrainingCorpus());
    corpus.storeRevision = classifierTrainingRevision(QStringLiteral("action"));
    return corpus;
}

QString EmailStore::classifierTrainingRevision(const QString &kind)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT revision FROM classifier_training_state WHERE kind = ?", {kind});
    const std::optional<QString> revision =
        rows.isEmpty() ? std::nullopt : RowCells::optionalText(rows.first(), "revision");
    if (!revision)
        throw StoreError::sqlite(QStringLiteral("missing classifier training revision"));
    return *revision;
}
