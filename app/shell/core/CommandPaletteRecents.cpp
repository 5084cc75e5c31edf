#include "shell/core/CommandPaletteRecents.h"

namespace CommandPaletteRecents {

QStringList read(const UserDefaults &defaults)
{
    return defaults.stringList(defaultsKey).value_or(QStringList{});
}

void recordUse(const QString &id, UserDefaults &defaults)
{
    if (id == searchHandoffID)
        return;
    QStringList recents = read(defaults);
    recents.removeAll(id);
    recents.prepend(id);
    defaults.setStringList(defaultsKey, recents.mid(0, limit));
}

} // namespace CommandPaletteRecents
