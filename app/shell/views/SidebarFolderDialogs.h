#pragma once

#include "shell/core/SidebarFolders.h"
#include "shell/views/SidebarAlert.h"
#include "store/MailFolder.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppState;
class QWidget;

// The five folder dialogs of the sidebar and the view state behind them:
// rename, new folder, delete confirmation, "Cannot Delete Folder" and the
// bulk triage confirmation. Each dialog is open exactly while its field is
// set; confirming clears the field first (so the dialog closes at once and a
// second press starts nothing) and then starts the account operation, whose
// outcome goes to the status line. Dialogs are window-modal but opened
// without blocking.
class SidebarFolderDialogs : public QObject
{
    Q_OBJECT
public:
    SidebarFolderDialogs(AppState &state, QWidget *dialogParent);
    ~SidebarFolderDialogs() override;

    // ==== What the menus do ====
    void requestRename(const MailFolder &folder);
    void requestNewFolderInside(const MailFolder &parent);
    // Keeps the name left by a cancelled dialog.
    void requestNewFolderAtRoot();
    // Shows why the folder cannot be deleted, or asks for confirmation.
    void requestDelete(const MailFolder &folder);
    void requestBulk(const MailFolder &folder, TriageStatus verdict, qint64 count);

    // ==== View state ====
    const std::optional<MailFolder> &renaming() const { return m_renaming; }
    const QString &renameText() const { return m_renameText; }
    const std::optional<MailFolder> &creatingUnder() const { return m_creatingUnder; }
    bool creatingAtRoot() const { return m_creatingAtRoot; }
    const QString &newFolderName() const { return m_newFolderName; }
    const std::optional<MailFolder> &deleteCandidate() const { return m_deleteCandidate; }
    const std::optional<QString> &deletionBlocker() const { return m_deletionBlocker; }
    const std::optional<SidebarFolders::PendingBulk> &pendingBulk() const { return m_pendingBulk; }

    // ==== The open dialogs (null while closed) ====
    SidebarAlert *renameDialog() const { return m_renameDialog; }
    SidebarAlert *newFolderDialog() const { return m_newFolderDialog; }
    SidebarAlert *deleteDialog() const { return m_deleteDialog; }
    SidebarAlert *blockerDialog() const { return m_blockerDialog; }
    SidebarAlert *bulkDialog() const { return m_bulkDialog; }

private:
    // Opens `alert` in `slot`, replacing a dialog already open there without
    // running its dismissal; `dismissed` runs when the alert closes any way.
    void present(QPointer<SidebarAlert> &slot, SidebarAlert *alert, std::function<void()> dismissed);
    SidebarAlert *nameAlert(const QString &title, const QString &message, const QString &text,
                            const QString &confirmTitle, QString &boundText, void (SidebarFolderDialogs::*confirm)());

    void confirmRename();
    void confirmNewFolder();
    void confirmDelete();
    void confirmBulk();

    AppState &m_state;
    QWidget *m_dialogParent;

    std::optional<MailFolder> m_renaming;
    QString m_renameText;
    std::optional<MailFolder> m_creatingUnder;
    bool m_creatingAtRoot = false;
    QString m_newFolderName;
    std::optional<MailFolder> m_deleteCandidate;
    std::optional<QString> m_deletionBlocker;
    std::optional<SidebarFolders::PendingBulk> m_pendingBulk;

    QPointer<SidebarAlert> m_renameDialog;
    QPointer<SidebarAlert> m_newFolderDialog;
    QPointer<SidebarAlert> m_deleteDialog;
    QPointer<SidebarAlert> m_blockerDialog;
    QPointer<SidebarAlert> m_bulkDialog;
};
