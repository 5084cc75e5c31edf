#include "shell/views/SidebarFolderDialogs.h"

#include "shell/core/SidebarOperations.h"
#include "shell/views/SidebarAlert.h"
#include "state/AppState.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

const char *const kDeleteMessage = QT_TRANSLATE_NOOP(
    "NativeSidebar",
    "The folder is empty (checked here and on the server before deleting). On the server it moves to Deleted "
    "Items, where Outlook can restore it. This never deletes mail.");

} // namespace

SidebarFolderDialogs::SidebarFolderDialogs(AppState &state, QWidget *dialogParent)
    : QObject(dialogParent)
    , m_state(state)
    , m_dialogParent(dialogParent)
{
}

SidebarFolderDialogs::~SidebarFolderDialogs()
{
    for (SidebarAlert *alert : {m_renameDialog.data(), m_newFolderDialog.data(), m_deleteDialog.data(),
                                m_blockerDialog.data(), m_bulkDialog.data()}) {
        if (alert) {
            alert->disconnect(this);
            alert->deleteLater();
        }
    }
}

void SidebarFolderDialogs::present(QPointer<SidebarAlert> &slot, SidebarAlert *alert, std::function<void()> dismissed)
{
    if (slot) {
        slot->disconnect(this);
        slot->close();
    }
    slot = alert;
    connect(alert, &QDialog::finished, this, [this, alert, dismissed = std::move(dismissed)] {
        dismissed();
        for (QPointer<SidebarAlert> *owner :
             {&m_renameDialog, &m_newFolderDialog, &m_deleteDialog, &m_blockerDialog, &m_bulkDialog}) {
            if (*owner == alert)
                *owner = nullptr;
        }
    });
    alert->open();
}

SidebarAlert *SidebarFolderDialogs::nameAlert(const QString &title, const QString &message, const QString &text,
                                              const QString &confirmTitle, QString &boundText,
                                              void (SidebarFolderDialogs::*confirm)())
{
    auto *alert = new SidebarAlert(title, message, m_dialogParent);
    QLineEdit *field = alert->addTextField(tr("Folder name"), text);
    alert->addButton(tr("Cancel"), SidebarAlert::Role::cancel);
    QPushButton *confirmButton = alert->addButton(confirmTitle, SidebarAlert::Role::normal);
    confirmButton->setEnabled(SidebarFolders::acceptsName(text));
    connect(field, &QLineEdit::textChanged, this, [&boundText, confirmButton](const QString &typed) {
        boundText = typed;
        confirmButton->setEnabled(SidebarFolders::acceptsName(typed));
    });
    connect(confirmButton, &QPushButton::clicked, this, confirm);
    return alert;
}

void SidebarFolderDialogs::requestRename(const MailFolder &folder)
{
    m_renameText = folder.displayName;
    m_renaming = folder;
    SidebarAlert *alert = nameAlert(tr("Rename Folder"),
                                    tr("The folder is renamed on the server too, so Outlook shows the new name."),
                                    m_renameText, tr("Rename"), m_renameText, &SidebarFolderDialogs::confirmRename);
    present(m_renameDialog, alert, [this] { m_renaming.reset(); });
}

void SidebarFolderDialogs::requestNewFolderInside(const MailFolder &parent)
{
    m_newFolderName.clear();
    m_creatingUnder = parent;
    SidebarAlert *alert = nameAlert(tr("New Folder"), SidebarFolders::newFolderMessage(parent), m_newFolderName,
                                    tr("Create"), m_newFolderName, &SidebarFolderDialogs::confirmNewFolder);
    present(m_newFolderDialog, alert, [this] {
        m_creatingUnder.reset();
        m_creatingAtRoot = false;
    });
}

void SidebarFolderDialogs::requestNewFolderAtRoot()
{
    m_creatingAtRoot = true;
    SidebarAlert *alert = nameAlert(tr("New Folder"), SidebarFolders::newFolderMessage(m_creatingUnder),
                                    m_newFolderName, tr("Create"), m_newFolderName,
                                    &SidebarFolderDialogs::confirmNewFolder);
    present(m_newFolderDialog, alert, [this] {
        m_creatingUnder.reset();
        m_creatingAtRoot = false;
    });
}

void SidebarFolderDialogs::requestDelete(const MailFolder &folder)
{
    const auto &blockerCheck = m_state.sidebarOperations().folderDeletionBlocker;
    const std::optional<QString> blocker = blockerCheck ? blockerCheck(folder) : std::nullopt;
    if (blocker) {
        m_deletionBlocker = blocker;
        auto *alert = new SidebarAlert(tr("Cannot Delete Folder"), *blocker, m_dialogParent);
        alert->addButton(tr("OK"), SidebarAlert::Role::cancel);
        present(m_blockerDialog, alert, [this] { m_deletionBlocker.reset(); });
        return;
    }
    m_deleteCandidate = folder;
    auto *alert = new SidebarAlert(SidebarFolders::deleteTitle(folder), QCoreApplication::translate("NativeSidebar", kDeleteMessage), m_dialogParent);
    alert->addButton(tr("Cancel"), SidebarAlert::Role::cancel);
    connect(alert->addButton(tr("Delete Folder"), SidebarAlert::Role::destructive), &QPushButton::clicked, this,
            &SidebarFolderDialogs::confirmDelete);
    present(m_deleteDialog, alert, [this] { m_deleteCandidate.reset(); });
}

void SidebarFolderDialogs::requestBulk(const MailFolder &folder, TriageStatus verdict, qint64 count)
{
    m_pendingBulk = SidebarFolders::PendingBulk{folder, verdict, count};
    auto *alert = new SidebarAlert(SidebarFolders::bulkTitle(m_pendingBulk), QString(), m_dialogParent);
    alert->addButton(tr("Cancel"), SidebarAlert::Role::cancel);
    const auto role = SidebarFolders::bulkActionIsDestructive(*m_pendingBulk) ? SidebarAlert::Role::destructive
                                                                               : SidebarAlert::Role::normal;
    connect(alert->addButton(SidebarFolders::bulkActionTitle(m_pendingBulk), role), &QPushButton::clicked, this,
            &SidebarFolderDialogs::confirmBulk);
    present(m_bulkDialog, alert, [this] { m_pendingBulk.reset(); });
}

void SidebarFolderDialogs::confirmRename()
{
    if (!m_renaming || !SidebarFolders::acceptsName(m_renameText))
        return;
    const MailFolder folder = *m_renaming;
    const QString name = m_renameText; // as typed: the operation trims and checks it
    m_renaming.reset();
    if (m_renameDialog)
        m_renameDialog->accept();
    if (const auto &rename = m_state.sidebarOperations().renameMailFolder)
        rename(folder, name);
}

void SidebarFolderDialogs::confirmNewFolder()
{
    if ((!m_creatingUnder && !m_creatingAtRoot) || !SidebarFolders::acceptsName(m_newFolderName))
        return;
    const std::optional<MailFolder> parent = m_creatingUnder;
    const QString name = m_newFolderName;
    m_creatingUnder.reset();
    m_creatingAtRoot = false;
    m_newFolderName.clear();
    if (m_newFolderDialog)
        m_newFolderDialog->accept();
    if (const auto &create = m_state.sidebarOperations().createMailFolder)
        create(name, parent);
}

void SidebarFolderDialogs::confirmDelete()
{
    if (!m_deleteCandidate)
        return;
    const MailFolder folder = *m_deleteCandidate;
    m_deleteCandidate.reset();
    if (m_deleteDialog)
        m_deleteDialog->accept();
    if (const auto &remove = m_state.sidebarOperations().deleteMailFolder)
        remove(folder);
}

void SidebarFolderDialogs::confirmBulk()
{
    if (!m_pendingBulk)
        return;
    const SidebarFolders::PendingBulk pending = *m_pendingBulk;
    m_pendingBulk.reset();
    if (m_bulkDialog)
        m_bulkDialog->accept();
    // The count is only shown; the operation applies to whatever waits now.
    if (const auto &triage = m_state.sidebarOperations().triageFolder)
        triage(SidebarFolders::folderKey(pending.folder), pending.verdict);
}
