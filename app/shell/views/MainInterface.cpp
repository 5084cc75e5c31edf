#include "shell/views/MainInterface.h"

#include "design/views/EmptyStateView.h"
#include "design/views/ToastBar.h"
#include "shell/core/QuickCaptureToastTimer.h"
#include "shell/core/RootOverlay.h"
#include "shell/core/SpaceRefresh.h"
#include "shell/views/NativeShellView.h"
#include "shell/views/SpaceColumns.h"
#include "state/AppState.h"
#include "update/AppUpdater.h"

#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

MainInterface::MainInterface(AppState &state, AppUpdater &updater, QSet<QString> &mountedSpaceIDs, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_updater(updater)
    , m_mountedSpaceIDs(mountedSpaceIDs)
    , m_detail(new QWidget)
    , m_detailLayout(new QStackedLayout(m_detail))
    , m_columns(new SpaceColumns(state, updater, mountedSpaceIDs, m_detail))
    , m_toastTimer(new QuickCaptureToastTimer(state, state.delayScheduler(), this))
{
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_detailLayout->addWidget(m_columns);
    m_shell = new NativeShellView(state, updater, m_detail, this);
    // The shell takes the detail into its own layout; until it does, the
    // detail lives under this widget so it is shown and freed with it.
    if (!m_detail->parentWidget())
        m_detail->setParent(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_shell);
    if (m_detail->parentWidget() == this)
        layout->addWidget(m_detail, 1);

    // The space selected when the interface first shows is recorded; no
    // refresh runs for it.
    m_mountedSpaceIDs.insert(toRaw(m_state.navigation().mode()));
    m_columns->sync();
    showSettingsChanged();

    m_state.navigation().mode.onChanged(this, [this] { modeChanged(); });
    m_state.navigation().showSettings.onChanged(this, [this] { showSettingsChanged(); });
    m_state.navigation().quickCaptureToast.onChanged(this, [this] { toastChanged(); });
    m_updater.phase.onChanged(this, [this] { placeToast(); });
    toastChanged();

    // Loads the add-ons once while the interface shows. The invoice and
    // timesheet monitors and the work clock's maintenance belong to features
    // this build does not have yet.
    m_state.addonOperations().loadSidebarAddons();
}

MainInterface::~MainInterface() = default;

bool MainInterface::showsSettings() const
{
    return m_settings && m_detailLayout->currentWidget() == m_settings;
}

void MainInterface::modeChanged()
{
    const AppMode mode = m_state.navigation().mode();
    m_mountedSpaceIDs.insert(toRaw(mode));
    m_columns->sync();
    placeToast();
    // Not tied to this view: a refresh runs to its end even when the space
    // changes again meanwhile.
    SpaceRefresh::refreshSelectedSpace(m_state, mode);
}

void MainInterface::showSettingsChanged()
{
    if (m_state.navigation().showSettings()) {
        if (!m_settings) {
            m_settings = new EmptyStateView(QStringLiteral("gearshape"), QStringLiteral("Settings"),
                                            QStringLiteral("Settings are not available in this version yet."),
                                            m_detail);
            m_detailLayout->addWidget(m_settings);
        }
        m_detailLayout->setCurrentWidget(m_settings);
    } else {
        m_detailLayout->setCurrentWidget(m_columns);
    }
}

void MainInterface::toastChanged()
{
    const std::optional<NoteItem> &note = m_state.navigation().quickCaptureToast();
    if (!note) {
        delete m_toast.data();
        return;
    }
    if (!m_toast) {
        m_toast = new ToastBar(QStringLiteral("note.text"), QStringLiteral("Added to today's notebook"),
                               QStringLiteral("Undo"), std::nullopt, [this] { m_toastTimer->undo(); }, this);
        // Without a way to remove the note, an undo button would promise
        // what it cannot do.
        m_toast->undoButton()->setVisible(m_toastTimer->canUndo());
        m_toast->show();
    }
    placeToast();
}

void MainInterface::placeToast()
{
    if (!m_toast)
        return;
    const int padding = UpdateFooterRules::toastBottomPadding(m_state.navigation().mode(), m_updater.phase());
    const QSize size = m_toast->sizeHint().boundedTo(QSize(width() - 32, 80));
    m_toast->setGeometry((width() - size.width()) / 2, height() - padding - size.height(), size.width(),
                         size.height());
    m_toast->raise();
}

void MainInterface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeToast();
}
