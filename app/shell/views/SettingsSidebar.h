#pragma once

#include <QWidget>

class AppState;
class QListWidget;
class QPushButton;
class QShortcut;

// What the sidebar shows while settings are open: "Done" (also Escape),
// which leaves settings, and the grouped list of settings pages, bound both
// ways to the selected page.
class SettingsSidebar : public QWidget
{
    Q_OBJECT
public:
    SettingsSidebar(AppState &state, QWidget *parent = nullptr);

    QPushButton *doneButton() const { return m_done; }
    QListWidget *pageList() const { return m_pages; }

private:
    void showSelectedPage();

    AppState &m_state;
    QPushButton *m_done;
    QListWidget *m_pages;
};
