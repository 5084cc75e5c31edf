#pragma once

#include <QWidget>

class CredentialStorageDisclosure;
class QLabel;
class QMessageBox;
class QPushButton;

// The whole window's content while the first-run storage question is open:
// a card that explains why the keyring may prompt and offers the data-folder
// store instead, with a confirmation before secrets are kept unencrypted.
class CredentialStorageDisclosureView : public QWidget
{
    Q_OBJECT
public:
    explicit CredentialStorageDisclosureView(CredentialStorageDisclosure &disclosure, QWidget *parent = nullptr);

    // True while the data-folder confirmation is shown.
    bool confirmsDiskStorage() const { return m_confirmation != nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void askToConfirmDiskStorage();
    void confirmationFinished(QMessageBox *box, QPushButton *move, QPushButton *direct);
    void refreshStatus();
    void refreshBusy(bool busy);
    bool isDark() const;

    CredentialStorageDisclosure &m_disclosure;
    QPushButton *m_keychainButton = nullptr;
    QPushButton *m_diskButton = nullptr;
    QWidget *m_failureRow = nullptr;
    QLabel *m_failureLabel = nullptr;
    QMessageBox *m_confirmation = nullptr;
};
