// mail_text_contains: the case-insensitive containment test of mail search
// for terms with characters beyond ASCII. SQLite's LIKE folds ASCII letters
// only, so "MÜL" would miss "Müller".
#include "store/EmailStore.h"

#include <array>
#include <string>
#include <string_view>

namespace {

// Text made only of code points below U+0300 (Latin, Latin-1, the Latin
// extensions, IPA) is already in NFC and stays so when folded one code point
// at a time, so it needs neither normalisation nor a detour through QString.
constexpr char32_t directlyFoldedLimit = 0x300;

// The simple case folding of every code point below the limit.
const std::array<char32_t, directlyFoldedLimit> &foldTable()
{
    static const std::array<char32_t, directlyFoldedLimit> table = [] {
        std::array<char32_t, directlyFoldedLimit> folded{};
        for (char32_t c = 0; c < directlyFoldedLimit; ++c)
            folded[c] = QChar::toCaseFolded(c);
        return folded;
    }();
    return table;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Folds `text` into `out` when every code point is below the limit; false
// (with `out` unusable) for anything else, including invalid UTF-8.
bool foldDirectly(std::string_view text, std::string &out)
{
    const auto &table = foldTable();
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += (byte >= 'A' && byte <= 'Z') ? char(byte - 'A' + 'a') : char(byte);
            continue;
        }
        // Two-byte sequences cover U+0080 to U+07FF.
        if ((byte & 0xE0) != 0xC0 || i + 1 >= text.size())
            return false;
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) != 0x80)
            return false;
        const char32_t c = (char32_t(byte & 0x1F) << 6) | char32_t(next & 0x3F);
        if (c < 0x80 || c >= directlyFoldedLimit)
            return false;
        appendUtf8(out, table[c]);
        ++i;
    }
    return true;
}

std::string_view valueBytes(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return text ? std::string_view(text, std::size_t(sqlite3_value_bytes(value))) : std::string_view();
}

// mail_text_contains(text, foldedTerm): 1 when the folded text contains the
// term, which the caller folded with foldForMailSearch; 0 otherwise, and for
// NULL arguments.
void mailTextContains(sqlite3_context *context, int argumentCount, sqlite3_value **arguments)
{
    if (argumentCount != 2 || sqlite3_value_type(arguments[0]) == SQLITE_NULL
        || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const std::string_view term = valueBytes(arguments[1]);
    const std::string_view text = valueBytes(arguments[0]);
    thread_local std::string folded;
    if (!foldDirectly(text, folded)) {
        const QByteArray utf8 =
            EmailStore::foldForMailSearch(QString::fromUtf8(text.data(), qsizetype(text.size()))).toUtf8();
        folded.assign(utf8.constData(), std::size_t(utf8.size()));
    }
    sqlite3_result_int(context, std::string_view(folded).find(term) != std::string_view::npos ? 1 : 0);
}

} // namespace

QString EmailStore::foldForMailSearch(const QString &text)
{
    // Folding may leave a letter and a combining mark that compose again;
    // NFC on both sides makes stored and typed forms of one letter equal.
    return text.normalized(QString::NormalizationForm_C)
        .toCaseFolded()
        .normalized(QString::NormalizationForm_C);
}

void EmailStore::registerMailTextSearchFunctions(sqlite3 *db)
{
    const int rc = sqlite3_create_function_v2(db, "mail_text_contains", 2,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                              mailTextContains, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw StoreError::sqlite(errorMessage(db));
}

void EmailStore::ensureMailTextSearchFunctions()
{
    if (m_mailTextSearchFunctionsRegistered)
        return;
    registerMailTextSearchFunctions(m_db.get());
    m_mailTextSearchFunctionsRegistered = true;
}
