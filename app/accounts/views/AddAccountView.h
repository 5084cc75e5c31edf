#pragma once

#include "accounts/AdditionalAccountDraft.h"
#include "accounts/MailAccountKinds.h"
#include "accounts/MailAccountProfile.h"
#include "accounts/views/AccountViewParts.h"
#include "domain/ConnectionStatus.h"
#include "domain/EWSFolderInfo.h"
#include "platform/Cancellation.h"

#include <QFuture>
#include <QWidget>

#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class HighContrastSegments;
class QAbstractButton;
class QVBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

// The sheet in which the user connects a further mail account while another
// is open: an Exchange account (address, password, server, tested before it
// is saved) or a Microsoft 365 account (browser sign-in with an Application
// (client) ID), and the offer to restore the offline demo account. The sheet
// saves nothing itself; the state's account additions do, and switch to the
// new account.
//
// At most one connection task (probe or sign-in) runs. A task that was
// cancelled (type change, Cancel, closing) changes nothing when it ends; a
// task whose draft was edited meanwhile drops its result.
class AddAccountView : public QWidget
{
    Q_OBJECT
public:
    explicit AddAccountView(AppState &state, QWidget *parent = nullptr);
    ~AddAccountView() override;

    const AdditionalAccountDraft &draft() const { return m_draft; }
    MailTransportKind accountType() const { return m_accountType; }
    void setAccountType(MailTransportKind type);
    const ConnectionStatus &status() const { return m_status; }
    bool isTesting() const { return m_isTesting; }
    QString graphClientIDDraft() const;
    bool showsDemoRow() const;
    // The footer's sentence on where secrets are kept.
    QString storageNote() const;
    // The primary button is enabled.
    bool canSubmit() const;

    // The footer's primary action: test and connect, or the Microsoft sign-in.
    void submit();
    // A test met a self-signed certificate the user may confirm.
    bool offersCertificateTrust() const { return m_pendingCertificate.has_value(); }
    // Closes the sheet; a running task is cancelled first.
    void cancelAndDismiss();
    void restoreDemoAccount();

    static const QString connectedPrefix; // "Connected to "

signals:
    // The sheet is done (added, restored, or cancelled by the user).
    void dismissed();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    // A self-signed certificate the last test met and the user may confirm.
    struct PendingCertificate
    {
        QString pinNamespace;
        QString server;
        QByteArray fingerprint;
    };

    void buildHeader(QVBoxLayout *sheet);
    void buildDemoRow(QVBoxLayout *sheet);
    void buildContent(QVBoxLayout *sheet);
    QWidget *buildExchangeForm();
    QWidget *buildGraphPane();
    QWidget *buildStatusRow();
    void buildFooter(QVBoxLayout *sheet);
    void onFieldsEdited();
    void autofillServer();
    void testAndConnect();
    void signInWithMicrosoft();
    void trustCertificate();
    void cancelConnectionTask();
    void finishTask(const std::shared_ptr<CancellationToken> &task);
    void setStatus(const ConnectionStatus &status);
    void dismiss();
    void refresh();
    void refreshBackground();

    AppState &m_state;
    AdditionalAccountDraft m_draft;
    MailTransportKind m_accountType = MailTransportKind::ews;
    ConnectionStatus m_status;
    bool m_isTesting = false;
    QString m_lastSuggestedServer;
    // The candidate's id: kept while the sheet is open so that a certificate
    // confirmed for it applies to the next test (and to the account once it
    // is added); a new one after an add failed.
    QUuid m_candidateID = QUuid::createUuid();
    std::optional<PendingCertificate> m_pendingCertificate;
    // The running task's cancellation; none when no task runs.
    std::shared_ptr<CancellationToken> m_connectionTask;
    bool m_writingFields = false;

    QWidget *m_demoRow = nullptr;
    HighContrastSegments *m_type = nullptr;
    QWidget *m_exchangePane = nullptr;
    QWidget *m_graphPane = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_server = nullptr;
    QAbstractButton *m_advancedToggle = nullptr;
    QWidget *m_advanced = nullptr;
    QComboBox *m_version = nullptr;
    QComboBox *m_authMode = nullptr;
    QCheckBox *m_selfSigned = nullptr;
    QWidget *m_longFormHint = nullptr;
    QWidget *m_instituteLine = nullptr;
    QLabel *m_instituteText = nullptr;
    QLineEdit *m_clientID = nullptr;
    QLabel *m_clientIDHint = nullptr;
    AccountViewParts::SymbolView *m_statusIcon = nullptr;
    QWidget *m_statusSpinner = nullptr;
    QLabel *m_statusText = nullptr;
    QAbstractButton *m_trustButton = nullptr;
    QWidget *m_statusRow = nullptr;
    QLabel *m_storageNote = nullptr;
    QAbstractButton *m_primary = nullptr;
};
