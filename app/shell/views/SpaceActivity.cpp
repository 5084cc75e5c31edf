#include "shell/views/SpaceActivity.h"

#include "addons/views/AddonsView.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr const char *kProperty = "spaceIsActive";

} // namespace

namespace SpaceActivity {

void setActive(QWidget *spaceRoot, bool active)
{
    if (!spaceRoot)
        return;
    spaceRoot->setProperty(kProperty, active);
    if (auto *addons = qobject_cast<AddonsView *>(spaceRoot))
        addons->setSpaceActive(active);
}

bool isActive(const QWidget *widget)
{
    for (const QWidget *current = widget; current; current = current->parentWidget()) {
        const QVariant value = current->property(kProperty);
        if (value.isValid())
            return value.toBool();
    }
    return true;
}

} // namespace SpaceActivity
