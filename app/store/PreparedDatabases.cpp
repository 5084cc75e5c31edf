#include "store/PreparedDatabases.h"

#include <QHash>

#include <map>
#include <mutex>
#include <utility>

#include <sys/stat.h>

namespace PreparedDatabases {
namespace {

using Identity = std::pair<dev_t, ino_t>;

struct Entry
{
    Identity identity;
    State state;
};

std::mutex registryMutex;
// Keyed by path so that forget() also drops a file that has since been
// replaced or removed.
QHash<QString, Entry> registry;

std::optional<Identity> identityOf(const QString &path)
{
    struct stat info {};
    if (::stat(path.toLocal8Bit().constData(), &info) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
}

} // namespace

std::optional<State> lookup(const QString &path)
{
    const std::optional<Identity> identity = identityOf(path);
    if (!identity)
        return std::nullopt;
    std::lock_guard lock(registryMutex);
    const auto found = registry.constFind(path);
    if (found == registry.constEnd() || found->identity != *identity)
        return std::nullopt;
    return found->state;
}

void remember(const QString &path, State state)
{
    const std::optional<Identity> identity = identityOf(path);
    if (!identity)
        return;
    std::lock_guard lock(registryMutex);
    registry.insert(path, Entry{*identity, state});
}

void forget(const QString &path)
{
    std::lock_guard lock(registryMutex);
    registry.remove(path);
}

} // namespace PreparedDatabases
