#include "shell/views/SpaceColumns.h"

#include "shell/core/SpaceMountRule.h"
#include "shell/views/SpaceActivity.h"
#include "shell/views/SpaceViewFactory.h"
#include "state/AppState.h"
#include "update/AppUpdater.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Every layer takes the whole stack, top leading.
class SpaceStack : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (QObject *child : children()) {
            if (auto *widget = qobject_cast<QWidget *>(child))
                widget->setGeometry(rect());
        }
    }
};

// The stacking order of the layers, bottom first.
const QList<AppMode> &layerOrder()
{
    static const QList<AppMode> order{AppMode::intelligence, AppMode::today,    AppMode::focus,    AppMode::admin,
                                      AppMode::review,       AppMode::mail,     AppMode::files,    AppMode::calendar,
                                      AppMode::projects,     AppMode::notepad,  AppMode::people,   AppMode::teamChat,
                                      AppMode::addons};
    return order;
}

} // namespace

SpaceColumns::SpaceColumns(AppState &state, AppUpdater &updater, const QSet<QString> &mountedSpaceIDs,
                           QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_updater(updater)
    , m_mountedSpaceIDs(mountedSpaceIDs)
    , m_stack(new SpaceStack(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack, 1);
    // The update progress footer goes below the stack; this build has no
    // update feed, so the driver never reaches a progress phase.

    m_state.addons().enabledAddonIDs.onChanged(this, [this] { sync(); });
    m_state.addons().addonProjectionGeneration.onChanged(this, [this] { addonGenerationChanged(); });
}

QWidget *SpaceColumns::layer(AppMode mode) const
{
    return m_layers.value(mode).data();
}

void SpaceColumns::sync()
{
    const AppMode selected = m_state.navigation().mode();
    const QSet<QString> &enabled = m_state.addons().enabledAddonIDs();
    for (AppMode mode : layerOrder()) {
        QPointer<QWidget> &slot = m_layers[mode];
        const bool mount = shouldMount(mode, selected, enabled, m_mountedSpaceIDs);
        if (!mount) {
            delete slot.data();
            slot = nullptr;
            continue;
        }
        if (!slot) {
            slot = SpaceViewFactory::create(mode, m_state, m_stack);
            slot->setGeometry(m_stack->rect());
        }
        // Raised bottom first: the stacking order holds whatever order the
        // layers were built in.
        slot->raise();
        const bool visible = mode == selected;
        SpaceActivity::setActive(slot, visible);
        slot->setVisible(visible);
    }
}

void SpaceColumns::addonGenerationChanged()
{
    // The add-ons space is identified by the projection generation: a new
    // one builds it afresh.
    if (QPointer<QWidget> &slot = m_layers[AppMode::addons]; slot) {
        delete slot.data();
        slot = nullptr;
    }
    sync();
}
