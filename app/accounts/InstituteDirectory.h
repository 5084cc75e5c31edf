#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// Recognises from a mail address alone which institute of the organisation it
// belongs to, or that it is an address at a consumer mail provider, and knows
// the Wendal institute's Exchange and lab-server endpoints to pre-fill.
//
// Fixed data (InstituteDirectoryData.cpp, supplied by the deployment) and pure
// look-ups; each table is built once on first use and read-only afterwards,
// so every function is safe from any thread.
namespace InstituteDirectory {

struct Institute
{
    QString name;
    QString shortName;
    bool isPrivateProvider = false; // the row that stands for consumer mail providers

    bool operator==(const Institute &other) const = default;
};

size_t qHash(const Institute &institute, size_t seed = 0) noexcept;

// Tables keyed by a lower-case mail domain without "@".
const QHash<QString, Institute> &byDomain();
const QHash<QString, QString> &ewsEndpointByDomain();
const QHash<QString, QString> &collaborationEndpointByDomain();

// The Wendal institute's own mail domain.
QString wendalDomain();
// The Wendal institute's Exchange endpoint (ends in "/EWS/Exchange.asmx").
QString wendalEWSEndpoint();

// The candidate domains of an address, most specific first: trimmed and
// lower-cased, the text after the last "@" split at dots (empty labels
// dropped), then the labels from the first on, down to the last two. A bare
// top-level label is never a candidate.
QStringList candidateDomains(const QString &address);

// The table's value for the address's domain: the first candidate that is a key.
template<typename Value>
std::optional<Value> match(const QString &address, const QHash<QString, Value> &table)
{
    for (const QString &domain : candidateDomains(address)) {
        const auto found = table.constFind(domain);
        if (found != table.constEnd())
            return *found;
    }
    return std::nullopt;
}

// A first.last address exactly at the Wendal domain (no sub-domain).
bool isWendalLongFormAddress(const QString &address);

// The short name of the first institute found among the addresses that is not
// the consumer-provider row; that row's short name when it is all that was
// found; empty when nothing was found.
QString suggestedInstitute(const QStringList &addresses);

} // namespace InstituteDirectory
