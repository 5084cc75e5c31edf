#include "secrets/LibsecretBackend.h"

#include "secrets/SecretsLogging.h"

// GLib's headers use "signals" as a field name, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <cstring>
#include <memory>

namespace {

const char *const kServiceAttribute = "service";
const char *const kAccountAttribute = "account";

const SecretSchema *schema()
{
    static const SecretSchema instance = [] {
        SecretSchema value;
        std::memset(&value, 0, sizeof value);
        value.name = "org.quorvex.mail.GenericPassword";
        value.flags = SECRET_SCHEMA_NONE;
        value.attributes[0] = {kServiceAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        value.attributes[1] = {kAccountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return value;
    }();
    return &instance;
}

struct GErrorDeleter
{
    void operator()(GError *error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GObjectDeleter
{
    void operator()(gpointer object) const { g_object_unref(object); }
};

struct HashTableDeleter
{
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
using HashTablePtr = std::unique_ptr<GHashTable, HashTableDeleter>;

struct ValueDeleter
{
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;

struct ItemListDeleter
{
    void operator()(GList *list) const { g_list_free_full(list, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListDeleter>;

// The attribute table of a call; it borrows the UTF-8 texts it keeps alive.
class Attributes
{
public:
    explicit Attributes(const QString &service, const std::optional<QString> &account = std::nullopt)
        : m_service(service.toUtf8())
        , m_account(account ? account->toUtf8() : QByteArray())
        , m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(m_table.get(), const_cast<char *>(kServiceAttribute), m_service.data());
        if (account)
            g_hash_table_insert(m_table.get(), const_cast<char *>(kAccountAttribute), m_account.data());
    }

    GHashTable *get() const { return m_table.get(); }

private:
    QByteArray m_service;
    QByteArray m_account;
    HashTablePtr m_table;
};

SecretServiceBackend::Status failure(const char *operation, GError *error)
{
    ErrorPtr owned(error);
    const int code = owned ? owned->code : -1;
    qCWarning(lcSecrets) << "secret service" << operation << "failed:"
                         << (owned ? QString::fromUtf8(owned->message) : QStringLiteral("no answer"));
    return SecretServiceBackend::Status::failed(code);
}

// The session's Secret Service, or the failure to reach it.
std::unique_ptr<SecretService, GObjectDeleter> connect(SecretServiceBackend::Status &status)
{
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service)
        status = failure("connection", error);
    return std::unique_ptr<SecretService, GObjectDeleter>(service);
}

// Every item matching the attributes, secrets loaded for unlocked ones.
// Locked items are listed but not unlocked: that would prompt the user.
ItemListPtr findItems(const Attributes &attributes, SecretServiceBackend::Status &status)
{
    auto service = connect(status);
    if (!service)
        return nullptr;
    GError *error = nullptr;
    GList *items = secret_service_search_sync(
        service.get(), schema(), attributes.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
    if (error) {
        status = failure("search", error);
        g_list_free_full(items, g_object_unref);
        return nullptr;
    }
    status = items ? SecretServiceBackend::Status::success() : SecretServiceBackend::Status::notFound();
    return ItemListPtr(items);
}

std::optional<QByteArray> secretOf(SecretItem *item)
{
    ValuePtr value(secret_item_get_secret(item));
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar *bytes = secret_value_get(value.get(), &length);
    return QByteArray(bytes, static_cast<qsizetype>(length));
}

std::optional<QString> accountOf(SecretItem *item)
{
    HashTablePtr attributes(secret_item_get_attributes(item));
    if (!attributes)
        return std::nullopt;
    const auto *account = static_cast<const char *>(g_hash_table_lookup(attributes.get(), kAccountAttribute));
    if (!account)
        return std::nullopt;
    return QString::fromUtf8(account);
}

} // namespace

SecretServiceBackend::Lookup LibsecretBackend::lookup(const QString &service, const QString &account)
{
    Lookup result;
    const Attributes attributes(service, account);
    const ItemListPtr items = findItems(attributes, result.status);
    if (result.status.kind != Status::Kind::success)
        return result;
    for (GList *node = items.get(); node; node = node->next) {
        auto *item = static_cast<SecretItem *>(node->data);
        if (secret_item_get_locked(item))
            continue;
        if (const auto data = secretOf(item)) {
            result.data = *data;
            return result;
        }
    }
    // Every matching item is locked or would not yield its secret.
    result.status = Status::failed(lockedCode);
    return result;
}

SecretServiceBackend::Status LibsecretBackend::store(const QString &service, const QString &account,
                                                     const QByteArray &data)
{
    const Attributes attributes(service, account);
    const QByteArray label = QStringLiteral("Quorvex Mail: %1 (%2)").arg(account, service).toUtf8();
    ValuePtr value(secret_value_new(data.constData(), data.size(), "text/plain"));
    GError *error = nullptr;
    if (!secret_password_storev_binary_sync(schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                            label.constData(), value.get(), nullptr, &error))
        return failure("store", error);
    return Status::success();
}

SecretServiceBackend::Status LibsecretBackend::remove(const QString &service, const QString &account)
{
    const Attributes attributes(service, account);
    GError *error = nullptr;
    // False without an error means that nothing matched, which is success.
    if (!secret_password_clearv_sync(schema(), attributes.get(), nullptr, &error) && error)
        return failure("removal", error);
    return Status::success();
}

SecretServiceBackend::Search LibsecretBackend::search(const QString &service)
{
    Search result;
    const Attributes attributes(service);
    const ItemListPtr items = findItems(attributes, result.status);
    if (result.status.kind != Status::Kind::success)
        return result;
    for (GList *node = items.get(); node; node = node->next) {
        auto *item = static_cast<SecretItem *>(node->data);
        if (secret_item_get_locked(item)) {
            result.status = Status::failed(lockedCode);
            result.items.clear();
            return result;
        }
        result.items.append(Item{accountOf(item), secretOf(item)});
    }
    return result;
}
