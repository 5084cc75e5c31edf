#pragma once

#include <QWidget>

class AppState;
class InkButton;
class QLabel;
class QMessageBox;
class QPushButton;
class SecondaryButton;

// The whole window's content while the first-run storage question is open:
// a card that explains why the keyring may prompt and offers the data-folder
// store instead, with a confirmation before secrets are kept unencrypted.
// Every choice goes to the state's completeCredentialStorageDisclosure; the
// window replaces this view once the state no longer requires it.
class CredentialStorageDisclosureView : public QWidget
{
    Q_OBJECT
public:
    explicit CredentialStorageDisclosureView(AppState &state, QWidget *parent = nullptr);

    // True while the data-folder confirmation is shown.
    bool confirmsDiskStorage() const { return m_confirmation != nullptr; }
    // True while a chosen change of storage runs.
    bool isBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void choose(bool keepKeyring, bool withoutReadingKeychain);
    void askToConfirmDiskStorage();
    void confirmationFinished(QMessageBox *box, QPushButton *move, QPushButton *direct);
    void refreshStatus();
    void setBusy(bool busy);

    AppState &m_state;
    InkButton *m_keychainButton = nullptr;
    SecondaryButton *m_diskButton = nullptr;
    QWidget *m_failureRow = nullptr;
    QLabel *m_failureLabel = nullptr;
    QMessageBox *m_confirmation = nullptr;
    bool m_busy = false;
};
