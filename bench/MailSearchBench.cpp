// What a mail search costs on a mailbox of 100,000 messages with bodies of a
// few KB: the first page of results (50 messages, newest first, tags
// attached) for the kinds of text the search box receives, and the capped
// match count.
//
// The mailbox is generated from a fixed seed, so every run searches the same
// text. Building it (with the trigram index) takes a while; set
// QUORVEX_BENCH_MAILBOX to a file path to keep it between runs.
#include "store/EmailStore.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr int messageCount = 100000;
constexpr qint64 firstPage = 50;

// Word frequencies follow Zipf's law over a vocabulary of 30,000 words:
// function words first, then office and lab words spread over the next
// ranks among made-up words (so that "meeting" is common, "budget" occurs in
// a few per cent of the mail and most words are rare).
const char *const functionWords[] = {
    "the", "and", "to", "of", "a", "in", "for", "is", "on", "that", "with", "we", "this", "be", "you", "it", "are",
    "as", "at", "can", "will", "please", "if", "have", "from", "or", "by", "not", "our", "all", "would", "could",
    "should", "I", "me", "my", "your", "they", "them", "there", "here", "what", "when", "which", "who", "how", "so",
    "but", "also", "just", "about", "some", "any", "more", "one", "two", "do", "did", "was", "has",
};
const char *const domainWords[] = {
    "thanks", "time", "meeting", "next", "week", "today", "data", "project", "results", "sample", "draft",
    "review", "paper", "tomorrow", "Monday", "Friday", "lab", "group", "seminar", "talk", "slides", "figure",
    "table", "samples", "analysis", "update", "experiment", "protocol", "schedule", "question", "comments",
    "version", "students", "thesis", "office", "room", "agenda", "minutes", "notes", "summary", "budget",
    "grant", "proposal", "deadline", "submission", "report", "microscope", "sequencing", "buffer", "antibody",
    "cells", "culture", "mouse", "tissue", "imaging", "pipeline", "cluster", "server", "script", "revision",
    "reviewer", "manuscript", "journal", "conference", "travel", "booking", "invoice", "order", "delivery",
    "reagents", "equipment", "maintenance", "safety", "training", "course", "defense", "committee", "calendar",
    "building", "coffee", "lunch", "holiday", "vacation", "contract", "position", "application", "interview",
    "candidate", "reference", "letter", "signature", "approval", "department", "faculty", "institute",
    "collaboration", "partner", "consortium", "workshop", "issue", "solution", "preliminary", "urgent",
    "attached", "Besprechung", "Grüße", "Zellkultur", "Übersicht", "Prüfung", "Köln", "München", "Straße",
    "café", "Müller",
};
constexpr int vocabularySize = 30000;
constexpr int domainSpacing = 20;

// A made-up word of 4 to 10 letters, the same for the same rank in every run;
// consonants and vowels mostly alternate, as in real words.
QString madeUpWord(int rank)
{
    static const char consonants[] = "bcdfghjklmnpqrstvwxyz";
    static const char vowels[] = "aeiou";
    std::mt19937 random(unsigned(rank) * 2654435761u + 17u);
    const int length = 4 + int(random() % 7);
    QString word;
    bool vowel = random() % 2 == 0;
    for (int i = 0; i < length; ++i) {
        word += QLatin1Char(vowel ? vowels[random() % 5] : consonants[random() % 21]);
        if (random() % 5 != 0) // now and then two of a kind
            vowel = !vowel;
    }
    return word;
}

const QStringList &vocabulary()
{
    static const QStringList words = [] {
        QStringList list;
        for (const char *word : functionWords)
            list.append(QString::fromUtf8(word));
        std::size_t domain = 0;
        while (list.size() < vocabularySize) {
            const bool domainSlot = (list.size() - int(std::size(functionWords))) % domainSpacing == 0;
            if (domainSlot && domain < std::size(domainWords))
                list.append(QString::fromUtf8(domainWords[domain++]));
            else
                list.append(madeUpWord(int(list.size())));
        }
        return list;
    }();
    return words;
}

const char *const firstNames[] = {"Anna", "Ben", "Clara", "David", "Elena", "Felix", "Greta", "Hannes", "Ines",
                                  "Jonas", "Katrin", "Lukas", "Mira", "Nils", "Olga", "Paul", "Rosa", "Stefan",
                                  "Tara", "Uwe", "Vera", "Wim", "Xenia", "Yusuf", "Zoe", "Jörg", "Sören", "Anaïs"};
const char *const lastNames[] = {"Schmidt", "Meyer", "Weber", "Wagner", "Becker", "Hoffmann", "Koch", "Richter",
                                 "Klein", "Wolf", "Neumann", "Schwarz", "Zimmermann", "Braun", "Krüger", "Hartmann",
                                 "Lange", "Smith", "Jones", "Garcia", "Rossi", "Novak", "Dubois", "Jensen"};

class MailGenerator
{
public:
    explicit MailGenerator(unsigned seed) : m_random(seed) {}

    QString word()
    {
        // A log-uniform rank: rank r is drawn with probability about 1/r.
        const double u = m_uniform(m_random);
        const int rank = std::min(int(std::pow(double(vocabularySize), u)) - 1, vocabularySize - 1);
        return vocabulary().at(std::max(rank, 0));
    }

    QString sentence()
    {
        const int words = 6 + int(m_random() % 14);
        QString text = word();
        text[0] = text[0].toUpper();
        for (int i = 1; i < words; ++i)
            text += u' ' + word();
        return text + (m_random() % 7 == 0 ? u'?' : u'.');
    }

    // Greeting, paragraphs of about 1.5 to 4 KB in all, signature.
    QString body(const QString &recipientName, const QString &senderName)
    {
        const int target = 1500 + int(m_random() % 2500);
        QString text = QStringLiteral("Hi %1,\n\n").arg(recipientName);
        while (text.size() < target) {
            const int sentences = 2 + int(m_random() % 5);
            for (int i = 0; i < sentences; ++i)
                text += sentence() + u' ';
            text += QStringLiteral("\n\n");
        }
        return text + QStringLiteral("Best regards,\n%1").arg(senderName);
    }

    QString subject()
    {
        static const char *const prefixes[] = {"", "", "", "Re: ", "Re: ", "Fwd: ", "AW: "};
        QString text = QString::fromUtf8(prefixes[m_random() % std::size(prefixes)]);
        const int words = 2 + int(m_random() % 6);
        for (int i = 0; i < words; ++i)
            text += (i ? QStringLiteral(" ") : QString()) + word();
        return text;
    }

    QString name(int person)
    {
        return QString::fromUtf8(firstNames[person % std::size(firstNames)]) + u' '
               + QString::fromUtf8(lastNames[(person / std::size(firstNames)) % std::size(lastNames)]);
    }

    std::mt19937 &random() { return m_random; }

private:
    std::mt19937 m_random;
    std::uniform_real_distribution<double> m_uniform{0.0, 1.0};
};

void generateMailbox(const QString &path)
{
    { EmailStore store(path, false); } // schema, email_search and its triggers
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    EmailStore::exec(db, "PRAGMA synchronous = OFF; BEGIN;");
    MailGenerator generator(20260302);
    {
        EmailStore::Statement insert = EmailStore::prepare(
            db, "INSERT INTO emails (item_id, change_key, conversation_id, subject, from_name, from_email, "
                "recipients, date_received, is_read, is_outgoing, body, folder, ai_status) "
                "VALUES (?, 'ck', ?, ?, ?, ?, 'me@lab.example', ?, ?, 0, ?, ?, 'processed')");
        const double start = 1672531200.0; // three years of mail from 2023
        for (int i = 0; i < messageCount; ++i) {
            const int person = int(generator.random()() % 600);
            const QString sender = generator.name(person);
            const QString address = sender.toLower().replace(u' ', u'.') + QStringLiteral("@uni.example");
            const QByteArray values[] = {
                QStringLiteral("item-%1").arg(i).toUtf8(),
                QStringLiteral("conv-%1").arg(i / 3).toUtf8(),
                generator.subject().toUtf8(),
                sender.toUtf8(),
                address.toUtf8(),
            };
            for (int v = 0; v < 5; ++v)
                sqlite3_bind_text(insert, v + 1, values[v].constData(), int(values[v].size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 6, start + i * 945.0);
            sqlite3_bind_int(insert, 7, generator.random()() % 4 != 0);
            const QByteArray body = generator.body(QStringLiteral("Sam"), sender).toUtf8();
            sqlite3_bind_text(insert, 8, body.constData(), int(body.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 9, i % 5 == 0 ? "folder:archive" : "inbox", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }
    EmailStore::exec(db, "INSERT INTO blocked_senders (address, created_at) VALUES "
                         "('paul.klein@uni.example', 0), ('rosa.wolf@uni.example', 0); COMMIT;");
    sqlite3_close(db);
}

class Mailbox
{
public:
    static Mailbox &shared()
    {
        static Mailbox mailbox;
        return mailbox;
    }

    EmailStore &store() { return *m_store; }

private:
    Mailbox()
    {
        m_path = qEnvironmentVariable("QUORVEX_BENCH_MAILBOX");
        if (m_path.isEmpty())
            m_path = m_dir.filePath(QStringLiteral("mail.sqlite"));
        if (!QFileInfo::exists(m_path)) {
            QDir().mkpath(QFileInfo(m_path).absolutePath());
            generateMailbox(m_path);
        }
        m_store = std::make_unique<EmailStore>(m_path, false);
        if (!m_store->acceleratedTextSearchAvailable())
            qFatal("the trigram index is not available");
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<EmailStore> m_store;
};

void searchFirstPage(benchmark::State &state, const QString &text)
{
    EmailStore &store = Mailbox::shared().store();
    SearchFilters filters;
    filters.text = text;
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<Email> page = store.search(filters, firstPage);
        found = page.size();
        benchmark::DoNotOptimize(page);
    }
    state.counters["results"] = double(found);
}

void countCapped(benchmark::State &state, const QString &text)
{
    EmailStore &store = Mailbox::shared().store();
    SearchFilters filters;
    filters.text = text;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.matchCount(filters, std::nullopt, 50));
}

} // namespace

#define QUORVEX_SEARCH_BENCHMARK(function, name, text)                                                      \
    BENCHMARK_CAPTURE(function, name, text)                                                                  \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->Iterations(5)                                                                                      \
        ->Repetitions(10)                                                                                    \
        ->ReportAggregatesOnly(true)

// A common word, a word in a few per cent of the mail, a rare made-up word, a
// pair of words, a sender's name, a word that matches nothing, and texts the
// trigram index cannot narrow: two letters, and words beyond ASCII (found,
// and found nowhere).
QUORVEX_SEARCH_BENCHMARK(searchFirstPage, commonWord, QStringLiteral("meeting"));
QUORVEX_SEARCH_BENCHMARK(searchFirstPage, mediumWord, QStringLiteral("budget"));
QUORVEX_SEARCH_BENCHMARK(searchFirstPage, rareWord, madeUpWord(20001));
QUORVEX_SEARCH_BENCHMARK(searchFirstPage, twoWords, QStringLiteral("grant proposal"));
QUORVEX_SEARCH_BENCHMARK(searchFirstPage, senderName, QStringLiteral("Hartmann"));
QUORVEX_SEARCH_BENCHMARK(searchFirstPage, noMatch, QStringLiteral("xylophone"));
QUORVEX_SEARCH_BENCHMARK(searchFirstPage, twoLetters, QStringLiteral("ab"));
QUORVEX_SEARCH_BENCHMARK(searchFirstPage, umlautWord, QStringLiteral("GRÜẞE"));
QUORVEX_SEARCH_BENCHMARK(searchFirstPage, umlautNoMatch, QStringLiteral("Ärger"));
QUORVEX_SEARCH_BENCHMARK(countCapped, mediumWord, QStringLiteral("budget"));

BENCHMARK_MAIN();
