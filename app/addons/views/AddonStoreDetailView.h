#pragma once

#include "addons/AddonDescriptor.h"

#include <QWidget>

class AppState;
class QHBoxLayout;
class QVBoxLayout;

// The store page of one add-on: what it is, the actions that install, open,
// set up or remove it, and what it does with data. Installing and removing go
// through the add-on operations; their failures show from addonError.
class AddonStoreDetailView : public QWidget
{
    Q_OBJECT
public:
    AddonStoreDetailView(AppState &state, AddonDescriptor descriptor, bool isActive, QWidget *parent = nullptr);

    const AddonDescriptor &descriptor() const { return m_descriptor; }
    void setSpaceActive(bool active);
    bool changingInstallation() const { return m_changingInstallation; }

    // Every action of the page is unavailable: the space is hidden, a change
    // from this page runs, the installations of an optional add-on are not
    // loaded yet, or an add-on or work clock operation runs.
    bool controlsDisabled() const;
    void open();
    void setInstalled(bool installed);
    // Redraws the actions, the chat hint and the error notice from the state.
    void refresh();

private:
    void buildForm(QVBoxLayout *column);
    void addActions();
    QWidget *addButton(const QString &title, const QString &identifier, bool primary, std::function<void()> action);
    void addNote(const QString &text);
    bool isTeamChatAvailable() const;
    bool opensChatSpace() const;

    AppState &m_state;
    AddonDescriptor m_descriptor;
    bool m_isActive;
    bool m_changingInstallation = false;
    QWidget *m_back = nullptr;
    QHBoxLayout *m_actionRow = nullptr;
    QVBoxLayout *m_dynamicRows = nullptr;
};
