#include "addons/AddonWorkspaceViews.h"

#include <QHash>

#include <mutex>

namespace {

struct Table
{
    std::mutex mutex;
    QHash<QString, AddonWorkspaceFactory> builders;
};

Table &table()
{
    static Table instance;
    return instance;
}

} // namespace

namespace AddonWorkspaceViews {

void install(const QString &addonID, AddonWorkspaceFactory build)
{
    std::lock_guard lock(table().mutex);
    table().builders.insert(addonID, std::move(build));
}

void uninstall(const QString &addonID)
{
    std::lock_guard lock(table().mutex);
    table().builders.remove(addonID);
}

AddonWorkspaceFactory factory(const QString &addonID)
{
    return [addonID](const AddonWorkspaceContext &context) -> QWidget * {
        AddonWorkspaceFactory build;
        {
            std::lock_guard lock(table().mutex);
            build = table().builders.value(addonID);
        }
        return build ? build(context) : nullptr;
    };
}

} // namespace AddonWorkspaceViews
