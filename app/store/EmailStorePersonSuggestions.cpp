// Correspondents tallied from the stored mail: suggestions of people to add
// to the roster and the composers' recipient suggestions. Nothing is cached;
// every call counts again.
#include "store/EmailStore.h"

#include "store/MailConditions.h"
#include "store/TaskRowValues.h"

#include <algorithm>
#include <limits>

using namespace TaskRowValues;

struct EmailStore::CorrespondentTally
{
    QString displayName;
    qint64 received = 0;
    qint64 sent = 0;
    double lastContact = 0.0; // seconds since 1970; 0 when no dated message was seen
};

namespace {

// Spaces, tabs and the other space separators; line breaks stay.
bool isBlank(QChar character)
{
    return character == QLatin1Char('\t') || character.category() == QChar::Separator_Space;
}

QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QHash<QString, EmailStore::CorrespondentTally> EmailStore::correspondentTallies(const QSet<QString> &excluded)
{
    QHash<QString, CorrespondentTally> tallies;

    // Received mail by sender; the display name is the greatest one seen, not
    // the latest.
    for (const Row &row :
         query(QByteArray("SELECT unicode_lower(from_email) AS address, MAX(from_name) AS display_name, COUNT(*) AS count, "
                          "MAX(date_received) AS latest FROM emails WHERE from_email <> '' AND is_outgoing = 0 AND ")
               + MailConditions::senderNotBlocked + " GROUP BY unicode_lower(from_email)")) {
        const std::optional<QString> address = RowCells::optionalText(row, "address");
        if (!address || excluded.contains(*address))
            continue;
        CorrespondentTally &tally = tallies[*address];
        tally.displayName = RowCells::text(row, "display_name");
        tally.received = integer(row, "count").value_or(0);
        tally.lastContact = std::max(tally.lastContact, number(row, "latest"));
    }

    // Sent mail by recipient; a recipient listed twice counts twice.
    for (const Row &row :
         query("SELECT recipients, date_received FROM emails WHERE is_outgoing = 1 AND recipients <> ''")) {
        const double sentAt = number(row, "date_received");
        const QStringList pieces = RowCells::text(row, "recipients").split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &piece : pieces) {
            const QString address = lowerCasedAddress(trimmedBlanks(piece));
            if (!address.contains(QLatin1Char('@')) || excluded.contains(address))
                continue;
            CorrespondentTally &tally = tallies[address];
            tally.sent += 1;
            tally.lastContact = std::max(tally.lastContact, sentAt);
        }
    }
    return tallies;
}

QList<PersonSuggestion> EmailStore::personSuggestions(qint64 limit)
{
    std::lock_guard lock(m_mutex);
    if (limit <= 0)
        return {};
    QSet<QString> excluded;
    for (const Row &row :
         query("SELECT address FROM person_addresses UNION ALL SELECT address FROM person_suggestion_dismissals")) {
        if (const std::optional<QString> address = RowCells::optionalText(row, "address"))
            excluded.insert(*address);
    }

    QList<PersonSuggestion> suggestions;
    const QHash<QString, CorrespondentTally> tallies = correspondentTallies(excluded);
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it) {
        const CorrespondentTally &tally = it.value();
        // Two messages from someone never answered is not yet a relationship.
        if (tally.sent < 1 && tally.received < 3)
            continue;
        PersonSuggestion suggestion;
        suggestion.address = it.key();
        suggestion.displayName = tally.displayName;
        suggestion.receivedCount = int(tally.received);
        suggestion.sentCount = int(tally.sent);
        if (tally.lastContact > 0.0)
            suggestion.lastContact = Json::fromSecondsSince1970(tally.lastContact);
        suggestions.append(suggestion);
    }
    const auto score = [](const PersonSuggestion &s) { return 3 * qint64(s.sentCount) + s.receivedCount; };
    std::sort(suggestions.begin(), suggestions.end(), [&score](const PersonSuggestion &a, const PersonSuggestion &b) {
        if (score(a) != score(b))
            return score(a) > score(b);
        return a.address < b.address;
    });
    return suggestions.mid(0, qsizetype(std::min<qint64>(limit, suggestions.size())));
}

void EmailStore::dismissPersonSuggestion(const QString &address)
{
    std::lock_guard lock(m_mutex);
    run("INSERT OR REPLACE INTO person_suggestion_dismissals (address, created_at) VALUES (?, ?)",
        {lowerCasedAddress(address), seconds(m_clock->now())});
}

QList<MailContact> EmailStore::mailContacts(qint64 limit)
{
    std::lock_guard lock(m_mutex);
    if (limit <= 0)
        return {};
    QList<MailContact> contacts;
    const QHash<QString, CorrespondentTally> tallies = correspondentTallies({});
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it) {
        const CorrespondentTally &tally = it.value();
        // Received mail counts up to 50 messages, so a newsletter cannot
        // outweigh the people the user writes to.
        const qint64 weight = 3 * tally.sent + std::min<qint64>(tally.received, 50);
        contacts.append({it.key(), tally.displayName, int(std::min<qint64>(weight, std::numeric_limits<int>::max())),
                         tally.lastContact});
    }
    std::sort(contacts.begin(), contacts.end(), [](const MailContact &a, const MailContact &b) {
        if (a.weight != b.weight)
            return a.weight > b.weight;
        if (a.lastContact != b.lastContact)
            return a.lastContact > b.lastContact;
        return a.address < b.address;
    });
    return contacts.mid(0, qsizetype(std::min<qint64>(limit, contacts.size())));
}
