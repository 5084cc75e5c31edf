// The SQL extensions of the Files space's page query: the natural file-name
// order files_name, the stack identity files_stack_name and the kind of an
// attachment files_type.
#include "store/EmailStore.h"

#include "domain/TextOrder.h"
#include "store/MailAttachmentType.h"

#include <QCollator>
#include <QLocale>

namespace {

// Invalid UTF-8 is repaired rather than refused: a collation cannot fail.
QString decode(const void *bytes, int length)
{
    if (!bytes || length <= 0)
        return QString();
    return QString::fromUtf8(static_cast<const char *>(bytes), length);
}

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Under the C locale the collator ignores its numeric and case options, so
// it falls back to English rules there.
QLocale fileNameLocale()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

int compareFileNames(void *collator, int leftLength, const void *left, int rightLength, const void *right)
{
    return sign(static_cast<const QCollator *>(collator)->compare(decode(left, leftLength),
                                                                  decode(right, rightLength)));
}

void destroyCollator(void *collator)
{
    delete static_cast<QCollator *>(collator);
}

QString stackName(const void *bytes, int length)
{
    return decode(bytes, length).trimmed().toLower().normalized(QString::NormalizationForm_C);
}

int compareStackNames(void *, int leftLength, const void *left, int rightLength, const void *right)
{
    return sign(TextOrder::compareCodePoints(stackName(left, leftLength), stackName(right, rightLength)));
}

QString textArgument(sqlite3_value *value)
{
    const unsigned char *text = sqlite3_value_text(value);
    return text ? decode(text, sqlite3_value_bytes(value)) : QString();
}

void filesType(sqlite3_context *context, int argumentCount, sqlite3_value **arguments)
{
    if (argumentCount != 2) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray raw =
        toRaw(MailAttachmentTypes::detect(textArgument(arguments[0]), textArgument(arguments[1]))).toUtf8();
    sqlite3_result_text(context, raw.constData(), int(raw.size()), SQLITE_TRANSIENT);
}

} // namespace

void EmailStore::registerMailAttachmentSQL()
{
    std::lock_guard lock(m_mutex);
    sqlite3 *db = m_db.get();

    auto *collator = new QCollator(fileNameLocale());
    collator->setNumericMode(true);
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    // On failure SQLite does not call the destructor: the collator is ours.
    if (sqlite3_create_collation_v2(db, "files_name", SQLITE_UTF8, collator, compareFileNames, destroyCollator)
        != SQLITE_OK) {
        delete collator;
        throw StoreError::sqlite(errorMessage(db));
    }
    if (sqlite3_create_collation_v2(db, "files_stack_name", SQLITE_UTF8, nullptr, compareStackNames, nullptr)
        != SQLITE_OK)
        throw StoreError::sqlite(errorMessage(db));
    if (sqlite3_create_function_v2(db, "files_type", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, filesType, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        throw StoreError::sqlite(errorMessage(db));
}
