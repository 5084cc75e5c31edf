#include "shell/views/MainWindow.h"

#include "secrets/views/CredentialStorageDisclosureView.h"
#include "shell/core/AppStateHolder.h"
#include "shell/views/AdaptiveAppIcon.h"
#include "shell/views/ContentView.h"

#include "shell/views/MenuCommands.h"
#include "state/AppState.h"

#include <QCloseEvent>
#include <QVBoxLayout>

MainWindow::MainWindow(AppStateHolder &holder, AppUpdater &updater, QWidget *parent)
    : QMainWindow(parent)
    , m_holder(holder)
    , m_updater(updater)
{
    setWindowTitle(tr("Quorvex Lab"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // The menu commands reach the state through the holder: built once.
    m_commands = new MenuCommands(*this, m_holder, m_updater);
    m_commands->setParent(this);

    connect(&m_holder, &AppStateHolder::replaced, this, [this](AppState *state) { buildContent(*state); });
    buildContent(m_holder.current());
}

MainWindow::~MainWindow() = default;

bool MainWindow::showsCredentialStorageDisclosure() const
{
    return qobject_cast<CredentialStorageDisclosureView *>(m_content.data()) != nullptr;
}

void MainWindow::buildContent(AppState &state)
{
    if (m_session) {
        QWidget *previous = takeCentralWidget();
        previous->hide();
        previous->deleteLater();
    }
    auto *session = new QWidget(this);
    session->setObjectName(QStringLiteral("sessionContent"));
    auto *layout = new QVBoxLayout(session);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_session = session;
    m_content = nullptr;
    setCentralWidget(session);

    new AdaptiveAppIcon(state.sharedDefaults(), session);
    state.requiresCredentialStorageDisclosure.onChanged(session, [this, &state] {
        showContentFor(state);
        if (!state.requiresCredentialStorageDisclosure())
            emit credentialStorageDisclosureSettled(&state);
    });
    showContentFor(state);
    emit sessionContentShown(&state);
    if (!state.requiresCredentialStorageDisclosure())
        emit credentialStorageDisclosureSettled(&state);
}

void MainWindow::showContentFor(AppState &state)
{
    const bool ask = state.requiresCredentialStorageDisclosure();
    if (m_content && ask == showsCredentialStorageDisclosure())
        return;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    QWidget *view = nullptr;
    if (ask) {
        view = new CredentialStorageDisclosureView(state, m_session);
    } else {
        view = new ContentView(state, m_updater, m_session);
    }
    m_content = view;
    m_session->layout()->addWidget(view);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (closeRequested && !closeRequested()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
