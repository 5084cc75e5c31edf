// What applying one synchronisation page costs on a mailbox of 100,000
// messages with bodies of a few KB and the trigram index: pages of 500 new
// messages through EmailStore::applySyncPage, against a bare loop in the same
// run that inserts the same rows into the same database (same full-text
// table and triggers) with one prepared statement in one transaction. A page
// of 500 read-state changes to stored messages is measured as well. The
// mailbox grows by the pages written (60,000 messages over the first one).
//
// Building the mailbox takes a while; set QUORVEX_BENCH_SYNC_MAILBOX to a
// file path to keep it between runs.
#include "domain/JsonDecoding.h"
#include "store/EmailStore.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

constexpr int mailboxSize = 100000;
constexpr int pageSize = 500;

const char *const words[] = {
    "the", "and", "to", "of", "in", "for", "is", "on", "that", "with", "we", "this", "be", "you", "it", "are",
    "please", "next", "week", "meeting", "thanks", "project", "data", "results", "samples", "analysis", "draft",
    "review", "paper", "today", "tomorrow", "Monday", "Friday", "lab", "group", "seminar", "slides", "figure",
    "budget", "grant", "proposal", "deadline", "report", "update", "experiment", "protocol", "microscope",
    "sequencing", "buffer", "cells", "culture", "imaging", "pipeline", "cluster", "script", "revision", "comments",
    "reviewer", "manuscript", "journal", "conference", "travel", "invoice", "order", "delivery", "reagents",
    "equipment", "safety", "training", "students", "thesis", "committee", "schedule", "room", "office", "contract",
    "application", "interview", "letter", "approval", "institute", "collaboration", "workshop", "agenda", "minutes",
    "summary", "question", "issue", "solution", "plan", "first", "final", "preliminary", "attached", "urgent",
    "Besprechung", "Grüße", "Übersicht", "Prüfung", "München", "Straße", "café", "naïve", "Zellkultur",
};

class Generator
{
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    QString word()
    {
        // Squaring a uniform draw favours the front of the list.
        const double u = m_uniform(m_random);
        return QString::fromUtf8(words[int(u * u * std::size(words)) % std::size(words)]);
    }

    QString text(int minimumLength)
    {
        QString text;
        while (text.size() < minimumLength) {
            const int count = 5 + int(m_random() % 15);
            QString sentence = word();
            sentence[0] = sentence[0].toUpper();
            for (int i = 1; i < count; ++i)
                sentence += u' ' + word();
            text += sentence + (m_random() % 6 == 0 ? QStringLiteral("?\n") : QStringLiteral(". "));
        }
        return text;
    }

    QString subject() { return text(12).left(60).trimmed(); }
    QString person() { return QStringLiteral("Person %1").arg(m_random() % 700); }
    unsigned next() { return m_random(); }

private:
    std::mt19937 m_random;
    std::uniform_real_distribution<double> m_uniform{0.0, 1.0};
};

SyncChange newMessage(Generator &generator, const QString &itemId, double received)
{
    SyncChange change;
    change.kind = SyncChangeKind::create;
    change.itemId = itemId;
    change.changeKey = QStringLiteral("ck-") + itemId;
    change.subject = generator.subject();
    change.fromName = generator.person();
    change.fromEmail = change.fromName.toLower().replace(u' ', u'.') + QStringLiteral("@uni.example");
    change.dateReceived = Json::fromSecondsSince1970(received);
    change.isRead = generator.next() % 3 == 0;
    change.hasAttachments = generator.next() % 5 == 0;
    change.conversationId = QStringLiteral("conv-") + itemId;
    change.internetMessageId = QStringLiteral("<%1@uni.example>").arg(itemId);
    return change;
}

void generateMailbox(const QString &path)
{
    { EmailStore store(path, false); } // schema, email_search and its triggers
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    EmailStore::exec(db, "PRAGMA synchronous = OFF; BEGIN;");
    Generator generator(20260302);
    {
        EmailStore::Statement insert = EmailStore::prepare(
            db, "INSERT INTO emails (item_id, change_key, subject, from_name, from_email, internet_message_id, "
                "recipients, date_received, is_read, body, body_fetched_at, folder, ai_status, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, 'me@lab.example', ?, ?, ?, ?, ?, 'processed', ?)");
        for (int i = 0; i < mailboxSize; ++i) {
            const SyncChange message =
                newMessage(generator, QStringLiteral("item-%1").arg(i), 1672531200.0 + i * 945.0);
            const QByteArray texts[] = {message.itemId.toUtf8(),   message.changeKey.toUtf8(),
                                        message.subject.toUtf8(),  message.fromName.toUtf8(),
                                        message.fromEmail.toUtf8(), message.internetMessageId.toUtf8()};
            for (int t = 0; t < 6; ++t)
                sqlite3_bind_text(insert, t + 1, texts[t].constData(), int(texts[t].size()), SQLITE_TRANSIENT);
            const double received = Json::secondsSince1970(*message.dateReceived);
            sqlite3_bind_double(insert, 7, received);
            sqlite3_bind_int(insert, 8, message.isRead);
            const QByteArray body = generator.text(1500 + int(generator.next() % 2500)).toUtf8();
            sqlite3_bind_text(insert, 9, body.constData(), int(body.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 10, received + 60);
            sqlite3_bind_text(insert, 11, i % 5 == 0 ? "folder:archive" : "inbox", -1, SQLITE_STATIC);
            sqlite3_bind_double(insert, 12, received + 60);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }
    EmailStore::exec(db, "COMMIT;");
    sqlite3_close(db);
}

// One mailbox for the whole run: the store and a second, bare connection.
class Mailbox
{
public:
    static Mailbox &shared()
    {
        static Mailbox mailbox;
        return mailbox;
    }

    EmailStore &store() { return *m_store; }
    sqlite3 *bare() { return m_bare.get(); }
    Generator &generator() { return m_generator; }
    // A fresh identifier for every message a benchmark writes.
    QString nextId() { return QStringLiteral("bench-%1").arg(m_nextId++); }

private:
    Mailbox()
    {
        m_path = qEnvironmentVariable("QUORVEX_BENCH_SYNC_MAILBOX");
        if (m_path.isEmpty())
            m_path = m_dir.filePath(QStringLiteral("mail.sqlite"));
        if (!QFileInfo::exists(m_path)) {
            QDir().mkpath(QFileInfo(m_path).absolutePath());
            generateMailbox(m_path);
        }
        m_store = std::make_unique<EmailStore>(m_path, false);
        if (!m_store->acceleratedTextSearchAvailable())
            qFatal("the trigram index is not available");
        sqlite3 *bare = nullptr;
        sqlite3_open_v2(m_path.toUtf8().constData(), &bare, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
        m_bare.reset(bare);
        sqlite3_busy_timeout(bare, 5000);
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<EmailStore> m_store;
    EmailStore::Connection m_bare;
    Generator m_generator{7};
    qint64 m_nextId = 0;
};

QList<SyncChange> newPage(Mailbox &mailbox)
{
    QList<SyncChange> page;
    for (int i = 0; i < pageSize; ++i)
        page.append(newMessage(mailbox.generator(), mailbox.nextId(), 1767225600.0 + i));
    return page;
}

// The same rows as a page of new mail writes them, with nothing else around
// them: one prepared statement in one transaction.
class BareInsertLoop
{
public:
    explicit BareInsertLoop(sqlite3 *db)
        : m_db(db),
          m_insert(EmailStore::prepare(
              db, "INSERT INTO emails (item_id, change_key, conversation_id, conversation_id_checked_at, subject, "
                  "from_name, from_email, internet_message_id, quorvex_operation_id, date_received, is_read, "
                  "has_attachments, is_outgoing, folder, ai_status, updated_at, ingested_at) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, 0, 'inbox', 'pending', ?, ?)"))
    {
    }

    bool insert(const QList<SyncChange> &page)
    {
        const double now = Json::secondsSince1970(QDateTime::currentDateTimeUtc());
        EmailStore::exec(m_db, "BEGIN IMMEDIATE");
        bool ok = true;
        for (const SyncChange &change : page) {
            const QByteArray texts[] = {change.itemId.toUtf8(),     change.changeKey.toUtf8(),
                                        change.conversationId.toUtf8()};
            for (int t = 0; t < 3; ++t)
                sqlite3_bind_text(m_insert, t + 1, texts[t].constData(), int(texts[t].size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(m_insert, 4, now);
            const QByteArray more[] = {change.subject.toUtf8(), change.fromName.toUtf8(),
                                       change.fromEmail.toUtf8(), change.internetMessageId.toUtf8()};
            for (int t = 0; t < 4; ++t)
                sqlite3_bind_text(m_insert, t + 5, more[t].constData(), int(more[t].size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(m_insert, 9, Json::secondsSince1970(*change.dateReceived));
            sqlite3_bind_int(m_insert, 10, change.isRead);
            sqlite3_bind_int(m_insert, 11, change.hasAttachments);
            sqlite3_bind_double(m_insert, 12, now);
            sqlite3_bind_double(m_insert, 13, now);
            ok = ok && sqlite3_step(m_insert) == SQLITE_DONE;
            sqlite3_reset(m_insert);
        }
        EmailStore::exec(m_db, "COMMIT");
        return ok;
    }

private:
    sqlite3 *m_db;
    EmailStore::Statement m_insert;
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Pages of new mail through applySyncPage and through the bare loop, taking
// turns page by page: the full-text index merges its segments now and then
// during a commit, and taking turns gives both the same share of that work.
// The reported time is applySyncPage's; the counters give both per page and
// their ratio.
void newMailPages(benchmark::State &state)
{
    Mailbox &mailbox = Mailbox::shared();
    BareInsertLoop bare(mailbox.bare());
    double storeMs = 0;
    double bareMs = 0;
    for (auto _ : state) {
        const QList<SyncChange> storePage = newPage(mailbox);
        const QList<SyncChange> barePage = newPage(mailbox);

        auto start = std::chrono::steady_clock::now();
        const EmailStore::SyncPageResult result = mailbox.store().applySyncPage(
            storePage, std::nullopt, QStringLiteral("inbox"), false, QStringLiteral("state"), true);
        const double pageMs = millisecondsSince(start);
        benchmark::DoNotOptimize(result);

        start = std::chrono::steady_clock::now();
        if (!bare.insert(barePage))
            state.SkipWithError("bare insert failed");
        bareMs += millisecondsSince(start);

        storeMs += pageMs;
        state.SetIterationTime(pageMs / 1000.0);
    }
    const double pages = double(state.iterations());
    state.counters["store_ms_per_page"] = storeMs / pages;
    state.counters["bare_ms_per_page"] = bareMs / pages;
    state.counters["store_to_bare"] = storeMs / bareMs;
}

// A delta listing reports every stored message it touched as an upsert, even
// when only its read state changed.
void applySyncPageOfReadChanges(benchmark::State &state)
{
    Mailbox &mailbox = Mailbox::shared();
    Generator &generator = mailbox.generator();
    bool read = true;
    for (auto _ : state) {
        state.PauseTiming();
        const int first = int(generator.next() % (mailboxSize - pageSize));
        const EmailStore::Rows stored = EmailStore::query(
            mailbox.bare(),
            "SELECT item_id, change_key, subject, from_name, from_email, date_received, conversation_id, "
            "internet_message_id FROM emails WHERE item_id >= ? ORDER BY item_id LIMIT 500",
            {QStringLiteral("item-%1").arg(first)});
        QList<SyncChange> page;
        for (const EmailStore::Row &row : stored) {
            SyncChange change;
            change.kind = SyncChangeKind::upsert;
            change.itemId = *row.value(QStringLiteral("item_id")).textValue();
            change.changeKey = *row.value(QStringLiteral("change_key")).textValue();
            change.subject = *row.value(QStringLiteral("subject")).textValue();
            change.fromName = *row.value(QStringLiteral("from_name")).textValue();
            change.fromEmail = *row.value(QStringLiteral("from_email")).textValue();
            change.dateReceived = Json::fromSecondsSince1970(*row.value(QStringLiteral("date_received")).realValue());
            change.isRead = read;
            page.append(change);
        }
        read = !read;
        state.ResumeTiming();
        const EmailStore::SyncPageResult result = mailbox.store().applySyncPage(
            page, std::nullopt, QStringLiteral("inbox"), false, QStringLiteral("state"), true);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * pageSize);
}

} // namespace

BENCHMARK(newMailPages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(applySyncPageOfReadChanges)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
