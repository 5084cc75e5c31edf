#include "accounts/InstituteDirectory.h"

namespace InstituteDirectory {

namespace {

// The address trimmed and lower-cased, split at its last "@"; none without one.
std::optional<std::pair<QString, QString>> splitAddress(const QString &address)
{
    const QString normalized = address.trimmed().toLower();
    const qsizetype at = normalized.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    return std::make_pair(normalized.left(at), normalized.mid(at + 1));
}

} // namespace

size_t qHash(const Institute &institute, size_t seed) noexcept
{
    return qHashMulti(seed, institute.name, institute.shortName, institute.isPrivateProvider);
}

QStringList candidateDomains(const QString &address)
{
    const auto parts = splitAddress(address);
    if (!parts)
        return {};
    QStringList labels = parts->second.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    QStringList candidates;
    while (labels.size() >= 2) {
        candidates.append(labels.join(QLatin1Char('.')));
        labels.removeFirst();
    }
    return candidates;
}

bool isWendalLongFormAddress(const QString &address)
{
    const auto parts = splitAddress(address);
    return parts && parts->second == wendalDomain() && parts->first.contains(QLatin1Char('.'));
}

QString suggestedInstitute(const QStringList &addresses)
{
    std::optional<Institute> firstFound;
    for (const QString &address : addresses) {
        const std::optional<Institute> institute = match(address, byDomain());
        if (!institute)
            continue;
        if (!institute->isPrivateProvider)
            return institute->shortName;
        if (!firstFound)
            firstFound = institute;
    }
    return firstFound ? firstFound->shortName : QString();
}

} // namespace InstituteDirectory
