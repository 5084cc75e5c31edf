#pragma once

#include "shell/core/SidebarOperations.h"
#include "shell/views/NativeSidebar.h"
#include "shell/views/SidebarAlert.h"
#include "shell/views/SidebarFolderDialogs.h"
#include "shell/views/SidebarRow.h"
#include "shell/views/SidebarSpacesList.h"
#include "state/AppState.h"

#include "StateSuitesTest.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <memory>

// A sidebar over a fresh state, with helpers to read rows and menus and to
// drive the dialogs the way a user would.
class SidebarWidgetTest : public StateSuitesTest
{
protected:
    void SetUp() override
    {
        StateSuitesTest::SetUp();
        state = makeState();
    }

    void TearDown() override
    {
        sidebar.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.reset();
    }

    NativeSidebar &build()
    {
        sidebar = std::make_unique<NativeSidebar>(*state);
        sidebar->resize(260, 900);
        return *sidebar;
    }

    SidebarSpacesList &list() { return *sidebar->spacesList(); }
    SidebarFolderDialogs &dialogs() { return *sidebar->folderDialogs(); }

    SidebarRow *row(const QString &id) { return list().row(id); }

    QStringList menuItems(const QString &id)
    {
        QStringList items;
        const auto menu = list().contextMenu(id);
        if (!menu)
            return items;
        for (QAction *action : menu->actions())
            items.append(action->isSeparator() ? QStringLiteral("--") : action->text());
        return items;
    }

    // Triggers the item of a row's context menu; false when absent or disabled.
    bool choose(const QString &id, const QString &item)
    {
        const auto menu = list().contextMenu(id);
        if (!menu)
            return false;
        for (QAction *action : menu->actions()) {
            if (action->text() == item && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return false;
    }

    QAction *menuAction(QMenu &menu, const QString &item)
    {
        for (QAction *action : menu.actions()) {
            if (action->text() == item)
                return action;
        }
        return nullptr;
    }

    static MailFolder folder(const QString &id, const QString &name, const QString &parent = QString(),
                             bool inbox = false)
    {
        MailFolder result;
        result.id = id;
        result.displayName = name;
        result.parentId = parent;
        result.isInbox = inbox;
        return result;
    }

    std::unique_ptr<AppState> state;
    std::unique_ptr<NativeSidebar> sidebar;
};
