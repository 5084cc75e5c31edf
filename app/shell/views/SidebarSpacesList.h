#pragma once

#include "domain/AppMode.h"
#include "shell/core/SidebarSpaces.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QString>

#include <memory>

class AppState;
class QMenu;

class QVBoxLayout;
class SidebarFolderDialogs;
class SidebarRow;

// The selectable list of the sidebar: the section "Spaces" with one row per
// rail space (Ask, Triage, Mail and Chat unfold into nested rows) and, when
// add-ons contribute entries, the section "Add-ons". The highlighted row is
// read from the state and choosing a row writes the state; the list is
// rebuilt from the state whenever something it shows changes. Arrow keys
// move the selection.
class SidebarSpacesList : public QScrollArea
{
    Q_OBJECT
public:
    SidebarSpacesList(AppState &state, SidebarFolderDialogs &dialogs, QWidget *parent = nullptr);

    // ==== What the list shows now ====
    QStringList rowIds() const;
    QStringList selectableKeys() const;
    SidebarRow *row(const QString &id) const;
    QString highlightedKey() const;
    QStringList sectionTitles() const;
    // The context menu of a row, as a right click would open it; null for a
    // row without one.
    std::unique_ptr<QMenu> contextMenu(const QString &id) const;
    QToolButton *newChatButton() const { return m_newChatButton; }

    // ==== View state ====
    bool showsAllChats() const { return m_showsAllChats; }
    bool showsArchivedChannels() const { return m_showsArchivedChannels; }
    bool isExpanded(SidebarSpaces::Expansion expansion) const;
    void setExpanded(SidebarSpaces::Expansion expansion, bool expanded);

    // Button row ids.
    static inline const QString newMessageRowID = QStringLiteral("button:new-message");
    static inline const QString browseChannelsRowID = QStringLiteral("button:browse-channels");
    static inline const QString archivedChannelsRowID = QStringLiteral("button:archived-channels");
    static inline const QString foldChatsRowID = QStringLiteral("button:fold-chats");

private:
    void observeState();
    void rebuild();
    void addSectionHeader(const QString &title);
    SidebarRow *addRow(SidebarRow *row);
    SidebarRow *addSpaceRow(AppMode mode, std::optional<SidebarSpaces::Expansion> expansion);
    void addAskBlock();
    void addTriageBlock();
    void addMailBlock();
    void addChatBlock();
    void addAddonRows();
    void choose(const QString &key);

    AppState &m_state;
    SidebarFolderDialogs &m_dialogs;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QList<SidebarRow *> m_rows;
    QList<QWidget *> m_sectionHeaders;
    QStringList m_sectionTitles;
    QPointer<QToolButton> m_newChatButton;
    bool m_showsAllChats = false;
    bool m_showsArchivedChannels = false;
};
