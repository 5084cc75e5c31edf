#pragma once

#include "platform/CoalescedCall.h"

#include <QWidget>

class AccountMenu;
class AppState;
class AppUpdater;
class ContentView;
class ContentColumn;
class NativeSidebar;
class QLineEdit;
class QSplitter;
class QToolButton;
class SpaceToolbarActions;

// The main window's chrome: the toolbar row (account menu, the visible
// space's leading and trailing controls, sync, the assistant toggle and the
// search field), and below it the spaces sidebar, the detail column with the
// mounted spaces and the assistant side panel. It also keeps the window's
// title and subtitle in step with the visible space.
class NativeShellView : public QWidget
{
    Q_OBJECT
public:
    NativeShellView(AppState &state, AppUpdater &updater, QWidget *detail, QWidget *parent = nullptr);

    // The navigation title and subtitle (empty when none) shown now.
    QString navigationTitle() const { return m_title; }
    QString navigationSubtitle() const { return m_subtitle; }

    // True while the assistant panel is presented: the assistant is switched
    // on and the visible space is not the assistant's own.
    bool assistantPresented() const;
    // Writes the user's choice to the state (and so to the stored setting).
    void setAssistantPresented(bool presented);
    // The panel's preferred width: the stored "assistantWidth" (340 when
    // none) held between 300 and 460.
    int assistantIdealWidth() const;

    // Re-reads everything the chrome shows from the state now; changes of
    // the state do this on the next turn of the event loop.
    void refresh();

    AccountMenu *accountMenu() const { return m_accountMenu; }
    SpaceToolbarActions *leadingActions() const { return m_leading; }
    SpaceToolbarActions *trailingActions() const { return m_trailing; }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *syncButton() const { return m_sync; }
    QToolButton *assistantButton() const { return m_assistant; }
    QWidget *assistantPanel() const { return m_assistantPanel; }
    ContentColumn *contentColumn() const { return m_content; }
    QSplitter *splitter() const { return m_splitter; }

    static inline const QString assistantWidthKey = QStringLiteral("assistantWidth");

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildToolbar();
    QWidget *buildAssistantPanel();
    void scheduleRefresh();
    void refreshTitle();
    void refreshSearch();
    void refreshButtons();
    void watchState();

    AppState &m_state;
    AppUpdater &m_updater;
    AccountMenu *m_accountMenu = nullptr;
    SpaceToolbarActions *m_leading = nullptr;
    SpaceToolbarActions *m_trailing = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_sync = nullptr;
    QToolButton *m_assistant = nullptr;
    QSplitter *m_splitter = nullptr;
    NativeSidebar *m_sidebar = nullptr;
    ContentColumn *m_content = nullptr;
    QWidget *m_assistantPanel = nullptr;
    // What the user typed for the spaces that do not filter in place; kept
    // across those spaces, cleared only by Return.
    QString m_searchQuery;
    QString m_title;
    QString m_subtitle;
    CoalescedCall m_refreshLater{this, [this] { refresh(); }};
};
