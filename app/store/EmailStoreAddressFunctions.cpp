// unicode_lower: the lower-casing that the writers of stored addresses apply
// (QString::toLower), for the SQL side of sender matching. SQLite's LOWER
// folds ASCII letters only, so "ÄRGER@Example.org" would never meet the
// stored "ärger@example.org".
#include "store/EmailStore.h"

#include <string_view>

namespace {

std::string_view addressBytes(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return text ? std::string_view(text, std::size_t(sqlite3_value_bytes(value))) : std::string_view();
}

// unicode_lower(text): NULL for NULL, otherwise the text lower-cased as
// QString::toLower does. Addresses are nearly always ASCII, which is
// lower-cased in place without a detour through QString.
void unicodeLower(sqlite3_context *context, int argumentCount, sqlite3_value **arguments)
{
    if (argumentCount != 1 || sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const std::string_view text = addressBytes(arguments[0]);
    thread_local std::string lowered;
    lowered.assign(text);
    bool ascii = true;
    for (char &c : lowered) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            ascii = false;
            break;
        }
        if (byte >= 'A' && byte <= 'Z')
            c = char(byte - 'A' + 'a');
    }
    if (!ascii) {
        const QByteArray utf8 = EmailStore::lowerCasedAddress(QString::fromUtf8(text.data(), qsizetype(text.size())))
                                    .toUtf8();
        lowered.assign(utf8.constData(), std::size_t(utf8.size()));
    }
    sqlite3_result_text(context, lowered.data(), int(lowered.size()), SQLITE_TRANSIENT);
}

} // namespace

QString EmailStore::lowerCasedAddress(const QString &address)
{
    return address.toLower();
}

void EmailStore::registerAddressFunctions(sqlite3 *db)
{
    const int rc = sqlite3_create_function_v2(db, "unicode_lower", 1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                              unicodeLower, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw StoreError::sqlite(errorMessage(db));
}
