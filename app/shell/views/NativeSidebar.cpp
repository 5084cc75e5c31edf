#include "shell/views/NativeSidebar.h"

#include "shell/views/SettingsSidebar.h"
#include "shell/views/SidebarFolderDialogs.h"
#include "shell/views/SidebarSpacesList.h"
#include "state/AppState.h"

#include <QStackedWidget>
#include <QVBoxLayout>

NativeSidebar::NativeSidebar(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("nativeSidebar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_dialogs = new SidebarFolderDialogs(state, this);
    m_stack = new QStackedWidget(this);
    m_spaces = new SidebarSpacesList(state, *m_dialogs, m_stack);
    m_settings = new SettingsSidebar(state, m_stack);
    m_stack->addWidget(m_spaces);
    m_stack->addWidget(m_settings);
    layout->addWidget(m_stack, 1);
    // The account status badge belongs at the foot once the account health
    // view exists.

    state.navigation().showSettings.onChanged(this, [this] { showCurrentContent(); });
    showCurrentContent();
}

bool NativeSidebar::showsSettings() const
{
    return m_stack->currentWidget() == m_settings;
}

void NativeSidebar::showCurrentContent()
{
    m_stack->setCurrentWidget(m_state.navigation().showSettings() ? static_cast<QWidget *>(m_settings) : m_spaces);
}
