// What opening the account database costs: a first opening in a process
// (integrity check, schema script, column probes, migrations, full-text
// checks) and a repeated one (connection settings only) of a mailbox with
// 100,000 messages, and the schema script alone on a new file.
#include "store/EmailStore.h"
#include "store/StoreSchema.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int messageCount = 100000;

// One mailbox shared by the opening benchmarks, built once.
class Mailbox
{
public:
    static Mailbox &shared()
    {
        static Mailbox mailbox;
        return mailbox;
    }

    QString path() const { return m_path; }

private:
    Mailbox()
    {
        m_path = m_dir.filePath(QStringLiteral("Accounts/bench/mail.sqlite"));
        { EmailStore store(m_path, false); }
        sqlite3 *db = nullptr;
        sqlite3_open(m_path.toUtf8().constData(), &db);
        // Bodies of about 600 bytes, varied so the trigram index is realistic.
        EmailStore::exec(db, R"sql(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO emails (item_id, change_key, subject, from_name, from_email, recipients, date_received,
                    body, folder, updated_at, body_fetched_at)
SELECT printf('item-%06d', i), 'ck', printf('Subject %d about sample %d', i, i % 977),
       printf('Sender %d', i % 311), printf('sender%d@example.org', i % 311), 'me@example.org',
       1700000000 + i * 60,
       printf('Hello, this is message %d. ', i) || substr(replace(hex(zeroblob(300)), '00', printf('w%d ', i % 53)), 1, 560),
       'inbox', 1700000000 + i * 60, 1700000000 + i * 60
FROM n;
COMMIT;
)sql");
        sqlite3_close(db);
    }

    QTemporaryDir m_dir;
    QString m_path;
};

void openFirstInProcess(benchmark::State &state)
{
    const QString path = Mailbox::shared().path();
    for (auto _ : state) {
        EmailStore::forgetPreparedDatabase(path);
        EmailStore store(path, false);
        benchmark::DoNotOptimize(&store);
    }
    state.SetLabel("100,000 messages, full opening");
}

void openRepeated(benchmark::State &state)
{
    const QString path = Mailbox::shared().path();
    { EmailStore warm(path, false); }
    for (auto _ : state) {
        EmailStore store(path, false);
        benchmark::DoNotOptimize(&store);
    }
    state.SetLabel("100,000 messages, already prepared in this process");
}

void schemaScriptOnFreshFile(benchmark::State &state)
{
    QTemporaryDir dir;
    int counter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = dir.filePath(QStringLiteral("fresh-%1.sqlite").arg(++counter));
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        state.ResumeTiming();
        EmailStore::exec(db, StoreSchema::script());
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(openFirstInProcess)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(openRepeated)->Unit(benchmark::kMillisecond);
BENCHMARK(schemaScriptOnFreshFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
