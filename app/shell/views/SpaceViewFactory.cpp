#include "shell/views/SpaceViewFactory.h"

#include "addons/views/AddonsView.h"
#include "design/views/EmptyStateView.h"

namespace SpaceViewFactory {

QString unavailableText(AppMode mode)
{
    return title(mode) + QStringLiteral(" is not available in this version yet.");
}

QWidget *create(AppMode mode, AppState &state, QWidget *parent)
{
    if (mode == AppMode::addons)
        return new AddonsView(state, parent);
    auto *view = new EmptyStateView(icon(mode), title(mode), unavailableText(mode), parent);
    view->setObjectName(QStringLiteral("space-") + toRaw(mode));
    return view;
}

} // namespace SpaceViewFactory
