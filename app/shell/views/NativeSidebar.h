#pragma once

#include <QWidget>

class AppState;
class QStackedWidget;
class SettingsSidebar;
class SidebarFolderDialogs;
class SidebarSpacesList;

// The sidebar column: the spaces list with its nested rows, or the settings
// pages while settings are open. The folder dialogs the rows' menus open
// belong to it and live as long as it does.
class NativeSidebar : public QWidget
{
    Q_OBJECT
public:
    explicit NativeSidebar(AppState &state, QWidget *parent = nullptr);

    SidebarSpacesList *spacesList() const { return m_spaces; }
    SettingsSidebar *settingsSidebar() const { return m_settings; }
    SidebarFolderDialogs *folderDialogs() const { return m_dialogs; }
    // True while the settings pages are shown instead of the spaces.
    bool showsSettings() const;

private:
    void showCurrentContent();

    AppState &m_state;
    SidebarFolderDialogs *m_dialogs;
    QStackedWidget *m_stack;
    SidebarSpacesList *m_spaces;
    SettingsSidebar *m_settings;
};
