// The block list. Blocking hides mail and deletes nothing, so unblocking
// brings every message back.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"

namespace {

// Spaces and tabs only, as the address fields deliver them; then lower case,
// the form readers compare with unicode_lower(from_email).
QString normalizedAddress(const QString &address)
{
    qsizetype begin = 0;
    qsizetype end = address.size();
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && isBlank(address.at(begin)))
        ++begin;
    while (end > begin && isBlank(address.at(end - 1)))
        --end;
    return EmailStore::lowerCasedAddress(address.mid(begin, end - begin));
}

} // namespace

void EmailStore::blockSender(const QString &address, const QString &displayName)
{
    std::lock_guard lock(m_mutex);
    const QString normalized = normalizedAddress(address);
    if (normalized.isEmpty())
        return;
    run("INSERT INTO blocked_senders (address, display_name, created_at) VALUES (?, ?, ?) "
        "ON CONFLICT(address) DO UPDATE SET display_name = excluded.display_name",
        {normalized, displayName, Json::secondsSince1970(m_clock->now())});
}

void EmailStore::unblockSender(const QString &address)
{
    std::lock_guard lock(m_mutex);
    const QString normalized = normalizedAddress(address);
    // One transaction: no other connection may see the sender unblocked while
    // its failed mail still waits as failed.
    inTransaction([&] {
        run("DELETE FROM blocked_senders WHERE address = ?", {normalized});
        run("UPDATE emails SET ai_status = 'pending', ai_error = NULL "
            "WHERE unicode_lower(from_email) = ? AND ai_status = 'failed'",
            {normalized});
    });
}

QList<BlockedSender> EmailStore::blockedSenders()
{
    std::lock_guard lock(m_mutex);
    QList<BlockedSender> senders;
    for (const Row &row : query("SELECT address, display_name, created_at FROM blocked_senders "
                                "ORDER BY created_at DESC")) {
        const std::optional<QString> address = row.value(QStringLiteral("address")).textValue();
        if (!address)
            continue;
        BlockedSender sender;
        sender.address = *address;
        sender.displayName = row.value(QStringLiteral("display_name")).textValue().value_or(QString());
        if (const std::optional<double> created = row.value(QStringLiteral("created_at")).realValue())
            sender.createdAt = Json::fromSecondsSince1970(*created);
        senders.append(sender);
    }
    return senders;
}
