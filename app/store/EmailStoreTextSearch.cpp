#include "store/EmailStore.h"

#include "store/StoreLogging.h"

#include <QChar>

namespace {

const char emailSearchInstall[] = R"sql(
CREATE VIRTUAL TABLE IF NOT EXISTS email_search USING fts5(
    subject, body, from_name, from_email, recipients,
    content='emails', content_rowid='rowid', tokenize='trigram');
CREATE TRIGGER IF NOT EXISTS emails_search_insert AFTER INSERT ON emails BEGIN
    INSERT INTO email_search(rowid, subject, body, from_name, from_email, recipients)
    VALUES (new.rowid, new.subject, new.body, new.from_name, new.from_email, new.recipients);
END;
CREATE TRIGGER IF NOT EXISTS emails_search_delete AFTER DELETE ON emails BEGIN
    INSERT INTO email_search(email_search, rowid, subject, body, from_name, from_email, recipients)
    VALUES ('delete', old.rowid, old.subject, old.body, old.from_name, old.from_email, old.recipients);
END;
CREATE TRIGGER IF NOT EXISTS emails_search_update
AFTER UPDATE OF subject, body, from_name, from_email, recipients ON emails BEGIN
    INSERT INTO email_search(email_search, rowid, subject, body, from_name, from_email, recipients)
    VALUES ('delete', old.rowid, old.subject, old.body, old.from_name, old.from_email, old.recipients);
    INSERT INTO email_search(rowid, subject, body, from_name, from_email, recipients)
    VALUES (new.rowid, new.subject, new.body, new.from_name, new.from_email, new.recipients);
END;
)sql";

// Preparing the virtual table does not fail on every build that lacks the
// trigram tokenizer; one MATCH does.
const char emailSearchProbe[] =
    "SELECT rowid FROM email_search WHERE email_search MATCH 'quorvexftsprobe' LIMIT 1;\n";

const char teamChatSearchInstall[] = R"sql(
CREATE VIRTUAL TABLE IF NOT EXISTS team_chat_search USING fts5(body, tokenize='trigram');
CREATE TRIGGER IF NOT EXISTS team_chat_search_insert AFTER INSERT ON team_chat_messages BEGIN
    INSERT OR REPLACE INTO team_chat_search(rowid, body) VALUES (new.rowid, new.body);
END;
CREATE TRIGGER IF NOT EXISTS team_chat_search_delete AFTER DELETE ON team_chat_messages BEGIN
    DELETE FROM team_chat_search WHERE rowid = old.rowid;
END;
CREATE TRIGGER IF NOT EXISTS team_chat_search_update AFTER UPDATE OF body ON team_chat_messages BEGIN
    DELETE FROM team_chat_search WHERE rowid = old.rowid;
    INSERT INTO team_chat_search(rowid, body) VALUES (new.rowid, new.body);
END;
)sql";

bool execQuietly(sqlite3 *db, const QByteArray &script)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

// Lower case without diacritics: "Größe" and "GROSSE" still differ (ß is one
// letter), but "Müller" and "muller" match.
QString foldForContains(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    return folded.toCaseFolded();
}

void teamContains(sqlite3_context *context, int argumentCount, sqlite3_value **arguments)
{
    if (argumentCount != 2 || sqlite3_value_type(arguments[0]) == SQLITE_NULL
        || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const auto text = [](sqlite3_value *value) {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return QString::fromUtf8(bytes, sqlite3_value_bytes(value));
    };
    const bool found = foldForContains(text(arguments[0])).contains(foldForContains(text(arguments[1])));
    sqlite3_result_int(context, found ? 1 : 0);
}

} // namespace

bool EmailStore::configureAcceleratedTextSearch(sqlite3 *db)
{
    bool existed = false;
    try {
        const Rows rows = query(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'email_search'");
        if (!rows.isEmpty()) {
            existed = true;
            const QString definition = rows.first().value(QStringLiteral("sql")).textValue().value_or(QString()).toLower();
            // A plain table or another module under this name is not ours to touch.
            if (!definition.contains(QLatin1String("virtual table")) || !definition.contains(QLatin1String("fts5")))
                return false;
        }
    } catch (const StoreError &) {
        existed = false; // unreadable: install and rebuild
    }

    QByteArray script("SAVEPOINT accelerated_text_search;\n");
    script += emailSearchInstall;
    if (!existed)
        script += "INSERT INTO email_search(email_search) VALUES('rebuild');\n";
    script += emailSearchProbe;
    script += "RELEASE accelerated_text_search;\n";
    if (execQuietly(db, script))
        return true;
    qCInfo(lcStore) << "accelerated mail search is unavailable";
    execQuietly(db, "ROLLBACK TO accelerated_text_search; RELEASE accelerated_text_search");
    return false;
}

void EmailStore::registerTeamContains(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "team_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               teamContains, nullptr, nullptr, nullptr);
}

bool EmailStore::configureTeamChatSearch(sqlite3 *db)
{
    registerTeamContains(db);
    bool existed = false;
    try {
        existed = tableExists(QStringLiteral("team_chat_search"), db);
    } catch (const StoreError &) {
        existed = false;
    }
    QByteArray script("SAVEPOINT team_search_install;\n");
    script += teamChatSearchInstall;
    if (!existed)
        script += "INSERT INTO team_chat_search(rowid, body) SELECT rowid, body FROM team_chat_messages;\n";
    script += "RELEASE team_search_install;\n";
    if (execQuietly(db, script))
        return true;
    qCInfo(lcStore) << "team chat search is unavailable";
    execQuietly(db, "ROLLBACK TO team_search_install; RELEASE team_search_install");
    return false;
}
