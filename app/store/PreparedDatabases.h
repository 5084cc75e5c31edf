#pragma once

#include <QString>

#include <optional>

// The database files this process has fully prepared (integrity check, schema,
// column additions, migrations), so that later openings of the same file only
// apply connection settings. A file is identified by device and inode, which
// change when another file is renamed into its place (restore, recovery).
namespace PreparedDatabases {

struct State
{
    bool acceleratedTextSearchAvailable = false;
};

// The state recorded for the file now at `path`, if it was prepared.
std::optional<State> lookup(const QString &path);

// Records the file now at `path` as prepared. Does nothing when the file
// cannot be examined.
void remember(const QString &path, State state);

// Drops what is recorded for `path`.
void forget(const QString &path);

} // namespace PreparedDatabases
