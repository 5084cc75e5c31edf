#include "../../state/AccountStateFixture.h"

#include "accounts/InstituteDirectory.h"
#include "accounts/views/AddAccountView.h"
#include "design/views/HighContrastSegments.h"
#include "ews/ServerCertificatePins.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

const QString kAddAccountViewClientID = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QByteArray kFingerprint = QByteArray(64, 'a');

class AddAccountViewTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        state = makeState();
        settleSecrets(*state);
    }
    void TearDown() override
    {
        view.reset();
        for (const auto &client : transports->ewsClients)
            client->gate.release();
        drainBackgroundWork();
        state.reset();
        AccountStateTest::TearDown();
    }

    AddAccountView &show()
    {
        view = std::make_unique<AddAccountView>(*state);
        dismissals = std::make_unique<QSignalSpy>(view.get(), &AddAccountView::dismissed);
        return *view;
    }

    QLineEdit *field(const char *name) const { return view->findChild<QLineEdit *>(QLatin1String(name)); }
    QPushButton *button(const char *name) const { return view->findChild<QPushButton *>(QLatin1String(name)); }
    QLabel *label(const char *name) const { return view->findChild<QLabel *>(QLatin1String(name)); }
    bool shown(const char *name) const
    {
        QWidget *found = view->findChild<QWidget *>(QLatin1String(name));
        return found && !found->isHidden();
    }
    // The visible status sentence; empty while the row is hidden.
    QString statusText() const { return shown("add-account-status") ? label("add-account-status-text")->text() : QString(); }

    void type(const char *name, const QString &text) const
    {
        QLineEdit *edit = field(name);
        edit->setText(text);
    }

    void fillExchange(const QString &email = QStringLiteral("grace@grace.example"))
    {
        type("add-account-email", email);
        type("add-account-password", QStringLiteral("pw"));
        type("add-account-server", QStringLiteral("mail.grace.example"));
    }

    bool finished() const { return !view->isTesting(); }

    std::unique_ptr<AppState> state;
    std::unique_ptr<AddAccountView> view;
    std::unique_ptr<QSignalSpy> dismissals;
};

TEST_F(AddAccountViewTest, TestAndConnectNeedsServerAddressAndPasswordButNeverTrimsThePassword)
{
    show();
    struct Row
    {
        QString email, password, server;
        bool enabled;
    };
    const QList<Row> rows{
        {"", "pw", "mail.grace.example", false},
        {"   ", "pw", "mail.grace.example", false},
        {"grace@grace.example", "", "mail.grace.example", false},
        {"grace@grace.example", "pw", " \n", false},
        {"grace@grace.example", "   ", "mail.grace.example", true},
    };
    for (const Row &row : rows) {
        type("add-account-email", row.email);
        type("add-account-password", row.password);
        type("add-account-server", row.server);
        EXPECT_EQ(button("add-account-primary")->isEnabled(), row.enabled)
            << row.email.toStdString() << "|" << row.password.toStdString() << "|" << row.server.toStdString();
    }
    EXPECT_EQ(button("add-account-primary")->text(), QStringLiteral("Test && Connect"));

    view->submit();
    ASSERT_TRUE(waitFor([&] { return finished(); }));
    ASSERT_EQ(transports->ewsConfigurations.size(), 1);
    EXPECT_EQ(transports->ewsConfigurations.first().password, QStringLiteral("   "));
    EXPECT_EQ(transports->ewsConfigurations.first().endpoint.toString(),
              QStringLiteral("https://mail.grace.example/EWS/Exchange.asmx"));
}

TEST_F(AddAccountViewTest, TheServerFollowsAKnownAddressUntilTheUserTypesOne)
{
    show();
    const QString endpoint = InstituteDirectory::wendalEWSEndpoint();
    type("add-account-email", QStringLiteral("ada@") + InstituteDirectory::wendalDomain());
    EXPECT_EQ(field("add-account-server")->text(), endpoint);
    type("add-account-email", QStringLiteral("ada@lab.") + InstituteDirectory::wendalDomain());
    EXPECT_EQ(field("add-account-server")->text(), endpoint) << "a sub-domain finds the listed domain";
    type("add-account-email", QStringLiteral("ada@unknown.example"));
    EXPECT_EQ(field("add-account-server")->text(), QString()) << "its own suggestion is withdrawn";

    type("add-account-server", QStringLiteral("https://own.example"));
    type("add-account-email", QStringLiteral("ada@") + InstituteDirectory::wendalDomain());
    EXPECT_EQ(field("add-account-server")->text(), QStringLiteral("https://own.example"));
    type("add-account-email", QStringLiteral("ada@unknown.example"));
    EXPECT_EQ(field("add-account-server")->text(), QStringLiteral("https://own.example"));
}

TEST_F(AddAccountViewTest, AddressHintsNameTheLongFormAndTheInstitute)
{
    show();
    struct Row
    {
        QString email;
        bool longForm;
        QString institute; // empty: no line
    };
    const QString wendal = InstituteDirectory::wendalDomain();
    const QList<Row> rows{
        {QStringLiteral("ada.lind@") + wendal, true, QStringLiteral("Wendal Institute of Cell Biology detected")},
        {QStringLiteral("adl@") + wendal, false, QStringLiteral("Wendal Institute of Cell Biology detected")},
        {QStringLiteral("ada.lind@gmx.de"), false, QString()},
        {QStringLiteral("ada.lind@unknown.example"), false, QString()},
    };
    for (const Row &row : rows) {
        type("add-account-email", row.email);
        EXPECT_EQ(shown("add-account-long-form"), row.longForm) << row.email.toStdString();
        EXPECT_EQ(shown("add-account-institute-line"), !row.institute.isEmpty()) << row.email.toStdString();
        if (!row.institute.isEmpty()) {
            EXPECT_EQ(label("add-account-institute")->text(), row.institute);
        }
    }
}

TEST_F(AddAccountViewTest, ASuccessfulTestAddsTheAccountAndClosesTheSheet)
{
    state->accountSession().showAddAccount.set(true);
    show();
    fillExchange();
    view->submit();
    EXPECT_TRUE(view->isTesting());
    EXPECT_EQ(button("add-account-primary")->text(), QStringLiteral("Testing…"));
    EXPECT_FALSE(button("add-account-primary")->isEnabled());
    EXPECT_EQ(statusText(), QStringLiteral("Checking EWS mailbox…"));
    EXPECT_TRUE(button("add-account-cancel")->isEnabled());

    ASSERT_TRUE(waitFor([&] { return dismissals->size() == 1; }));
    EXPECT_FALSE(state->accountSession().showAddAccount());
    ASSERT_EQ(registry->profiles().size(), 2);
    const MailAccountProfile added = registry->profiles().last();
    EXPECT_EQ(added.username, QStringLiteral("grace@grace.example"));
    EXPECT_EQ(storedSecret(added.keychainAccount()), SecretReadOutcome::found(QStringLiteral("pw")));
    EXPECT_EQ(state->accountSession().requestedAccountSwitchID(), added.id);
    EXPECT_EQ(transports->ewsClients.first()->invalidations.load(), 1) << "the probe's client is closed";
}

TEST_F(AddAccountViewTest, AFailedAddReplacesTheConnectedLineAndKeepsTheSheetOpen)
{
    show();
    fillExchange();
    failKeyring(QStringLiteral("store"));
    view->submit();
    ASSERT_TRUE(waitFor([&] { return finished(); }));
    backend->setScript({});
    EXPECT_EQ(view->status(), ConnectionStatus::failed(QStringLiteral(
                                  "Could not save the password in the system keyring. The account was not added.")));
    EXPECT_EQ(dismissals->size(), 0);
    EXPECT_EQ(registry->profiles().size(), 1);
    EXPECT_EQ(field("add-account-email")->text(), QStringLiteral("grace@grace.example")) << "the draft survives";
}

TEST_F(AddAccountViewTest, ServerAndPreflightFailuresShowTheirSentences)
{
    show();
    struct Row
    {
        QString email, server;
        QString expected;
    };
    const QList<Row> rows{
        {QStringLiteral("grace@grace.example"), QStringLiteral("http://mail.grace.example"),
         QStringLiteral("\"http://mail.grace.example/EWS/Exchange.asmx\" is not a valid URL.")},
        {QStringLiteral(" Ada.Lind@example.org"), QStringLiteral("mail.grace.example"),
         QStringLiteral("Ada.Lind@example.org is already connected. Choose it from the account switcher instead.")},
    };
    for (const Row &row : rows) {
        type("add-account-email", row.email);
        type("add-account-password", QStringLiteral("secret-pw"));
        type("add-account-server", row.server);
        view->submit();
        ASSERT_TRUE(waitFor([&] { return finished(); }));
        EXPECT_EQ(view->status(), ConnectionStatus::failed(row.expected));
        EXPECT_FALSE(statusText().contains(QStringLiteral("secret-pw")));
    }
    EXPECT_TRUE(transports->ewsClients.isEmpty()) << "no request was sent";
}

TEST_F(AddAccountViewTest, EditingWhileTestingDropsTheResultAndSavesNothing)
{
    show();
    fillExchange();
    transports->holdEWSRequests = true;
    view->submit();
    ASSERT_TRUE(waitFor([&] { return !transports->ewsClients.isEmpty() && transports->ewsClients.first()->gate.held() == 1; }));
    view->findChild<QCheckBox *>(QStringLiteral("add-account-self-signed"))->setChecked(true);
    transports->ewsClients.first()->gate.release();
    ASSERT_TRUE(waitFor([&] { return finished(); }));
    EXPECT_EQ(view->status(), ConnectionStatus::idle());
    EXPECT_EQ(registry->profiles().size(), 1);
    EXPECT_EQ(dismissals->size(), 0);
}

TEST_F(AddAccountViewTest, ChangingTheTypeEndsTheWaitAtOnceAndALateResultChangesNothing)
{
    show();
    fillExchange();
    transports->holdEWSRequests = true;
    view->submit();
    ASSERT_TRUE(waitFor([&] { return !transports->ewsClients.isEmpty() && transports->ewsClients.first()->gate.held() == 1; }));
    view->setAccountType(MailTransportKind::graph);
    EXPECT_FALSE(view->isTesting());
    EXPECT_EQ(view->status(), ConnectionStatus::idle());
    EXPECT_FALSE(shown("add-account-exchange"));
    EXPECT_TRUE(shown("add-account-graph"));

    transports->ewsClients.first()->gate.release();
    QThreadPool::globalInstance()->waitForDone();
    drainBackgroundWork();
    EXPECT_EQ(view->status(), ConnectionStatus::idle());
    EXPECT_EQ(registry->profiles().size(), 1) << "a cancelled test adds nothing";
    EXPECT_EQ(dismissals->size(), 0);
}

TEST_F(AddAccountViewTest, ASelfSignedCertificateIsTrustedOnlyAfterItsFingerprintWasConfirmed)
{
    show();
    fillExchange();
    view->findChild<QCheckBox *>(QStringLiteral("add-account-self-signed"))->setChecked(true);
    std::atomic<int> requests{0};
    transports->ewsInbox = [&requests]() -> EWSFolderInfo {
        if (requests++ == 0)
            throw ServerCertificateError(QStringLiteral("mail.grace.example:443"), kFingerprint, false);
        return EWSFolderInfo{QStringLiteral("Inbox"), 1, 0, QStringLiteral("inbox"), 0};
    };
    view->submit();
    ASSERT_TRUE(waitFor([&] { return finished(); }));
    EXPECT_EQ(view->status().kind(), ConnectionStatus::Kind::failed);
    EXPECT_TRUE(view->status().text().contains(ServerCertificateError::displayFingerprint(kFingerprint)));
    ASSERT_TRUE(view->offersCertificateTrust());
    EXPECT_TRUE(shown("add-account-trust-certificate"));
    const QString pinNamespace = transports->ewsConfigurations.first().certificatePinNamespace;
    EXPECT_FALSE(state->accountConnection().certificatePins().fingerprint(pinNamespace, "mail.grace.example:443"));

    button("add-account-trust-certificate")->click();
    EXPECT_EQ(state->accountConnection().certificatePins().fingerprint(pinNamespace, "mail.grace.example:443"),
              kFingerprint);
    ASSERT_TRUE(waitFor([&] { return dismissals->size() == 1; }));
    ASSERT_EQ(transports->ewsConfigurations.size(), 2);
    EXPECT_EQ(transports->ewsConfigurations.last().certificatePinNamespace, pinNamespace)
        << "the retest and the added account use the confirmed pin";
    EXPECT_EQ(MailAccountNames::lowerCaseID(registry->profiles().last().id), pinNamespace);
}

TEST_F(AddAccountViewTest, AnUntrustedCertificateWithoutSelfSignedAcceptanceOffersNoTrust)
{
    show();
    fillExchange();
    transports->ewsInbox = []() -> EWSFolderInfo {
        throw ServerCertificateError(QStringLiteral("mail.grace.example:443"), kFingerprint, false);
    };
    view->submit();
    ASSERT_TRUE(waitFor([&] { return finished(); }));
    EXPECT_FALSE(view->offersCertificateTrust());
    EXPECT_FALSE(shown("add-account-trust-certificate"));
}

TEST_F(AddAccountViewTest, TheClientIDIsCheckedAndRewrittenWhenTheSignInStarts)
{
    show();
    view->setAccountType(MailTransportKind::graph);
    EXPECT_EQ(button("add-account-primary")->text(), QStringLiteral("Sign in with Microsoft"));
    struct Row
    {
        QString text;
        bool enabled;
        bool warns;
    };
    const QList<Row> rows{
        {QString(), false, false},
        {QStringLiteral("not-a-client-id"), false, true},
        {QStringLiteral("  ") + kAddAccountViewClientID.toUpper() + QStringLiteral(" "), true, false},
    };
    for (const Row &row : rows) {
        type("add-account-client-id", row.text);
        EXPECT_EQ(button("add-account-primary")->isEnabled(), row.enabled) << row.text.toStdString();
        EXPECT_EQ(label("add-account-client-id-hint")->property("warns").toBool(), row.warns) << row.text.toStdString();
    }

    graphSignIn->address = [](const QString &) { return QStringLiteral("grace@grace.example"); };
    graphSignIn->gate.hold = true;
    view->submit();
    EXPECT_EQ(field("add-account-client-id")->text(), kAddAccountViewClientID);
    EXPECT_EQ(button("add-account-primary")->text(), QStringLiteral("Waiting for sign-in…"));
    EXPECT_EQ(statusText(), QStringLiteral("Waiting for the Microsoft sign-in in your browser…"));
    graphSignIn->gate.release();
    ASSERT_TRUE(waitFor([&] { return dismissals->size() == 1; }));
    EXPECT_EQ(registry->profiles().last().graphClientID, kAddAccountViewClientID);
}

TEST_F(AddAccountViewTest, ACancelledOrFailedSignInShowsIdleOrTheMessage)
{
    show();
    view->setAccountType(MailTransportKind::graph);
    type("add-account-client-id", kAddAccountViewClientID);
    graphSignIn->reply = [](const QString &) -> GraphOAuth::TokenResponse {
        throw GraphOAuth::AuthError::signInCancelled();
    };
    view->submit();
    ASSERT_TRUE(waitFor([&] { return finished(); }));
    EXPECT_EQ(view->status(), ConnectionStatus::idle());

    graphSignIn->reply = [](const QString &) {
        return GraphOAuth::TokenResponse{QStringLiteral("a"), QStringLiteral("r"), 3600};
    }; // the address is the open account's
    view->submit();
    ASSERT_TRUE(waitFor([&] { return finished(); }));
    EXPECT_EQ(view->status(), ConnectionStatus::failed(QStringLiteral(
                                  "Ada.Lind@Example.org is already connected. Choose it from the account switcher "
                                  "instead.")));
    EXPECT_EQ(field("add-account-client-id")->text(), kAddAccountViewClientID) << "the client ID survives";
    EXPECT_EQ(dismissals->size(), 0);
}

TEST_F(AddAccountViewTest, StandaloneDemoModeDisablesConnectingAndHidesTheDemoRow)
{
    AppStateBinding binding(accountSuite(), sharedSuite(), standardSuite(), profile.id);
    binding.isStandaloneDemoMode = true;
    binding.accountRegistry = registry.get();
    binding.credentialStorage = storage.get();
    AppState standalone(binding);
    AddAccountView sheet(standalone);
    auto *primary = sheet.findChild<QPushButton *>(QStringLiteral("add-account-primary"));
    sheet.findChild<QLineEdit *>(QStringLiteral("add-account-email"))->setText(QStringLiteral("g@grace.example"));
    sheet.findChild<QLineEdit *>(QStringLiteral("add-account-password"))->setText(QStringLiteral("pw"));
    sheet.findChild<QLineEdit *>(QStringLiteral("add-account-server"))->setText(QStringLiteral("mail.grace.example"));
    EXPECT_FALSE(primary->isEnabled());
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("add-account-status-text"))->text(),
              QStringLiteral("Connecting accounts is disabled in Demo Mode."));
    EXPECT_TRUE(sheet.findChild<QWidget *>(QStringLiteral("add-account-demo-row"))->isHidden());
    sheet.setAccountType(MailTransportKind::graph);
    sheet.findChild<QLineEdit *>(QStringLiteral("add-account-client-id"))->setText(kAddAccountViewClientID);
    EXPECT_FALSE(primary->isEnabled());
}

TEST_F(AddAccountViewTest, TheDemoRowIsOfferedUntilADemoAccountExistsOrASwitchRuns)
{
    show();
    EXPECT_TRUE(view->showsDemoRow());
    EXPECT_TRUE(shown("add-account-demo-row"));
    state->accountSession().accountSwitchInProgress.set(true);
    EXPECT_FALSE(shown("add-account-demo-row"));
    state->accountSession().accountSwitchInProgress.set(false);
    EXPECT_TRUE(shown("add-account-demo-row"));

    button("add-account-restore-demo")->click();
    EXPECT_EQ(dismissals->size(), 1) << "a restored demo account closes the sheet";
    EXPECT_TRUE(registry->profiles().last().isDemoAccount());
    state->accountSession().accountSwitchInProgress.set(false);
    EXPECT_FALSE(shown("add-account-demo-row")) << "a registered demo account hides the row";
}

TEST_F(AddAccountViewTest, StorageNotesNameWhereSecretsAreKept)
{
    show();
    EXPECT_EQ(view->storageNote(),
              QStringLiteral("The password is saved in the system keyring only after the connection succeeds."));
    view->setAccountType(MailTransportKind::graph);
    EXPECT_EQ(view->storageNote(), QStringLiteral("Sign-in happens in your browser (including 2-factor prompts). "
                                                  "Quorvex Lab stores only the resulting sign-in token in the system "
                                                  "keyring."));
    state->credentialStorageMode.set(CredentialStorageMode::appData);
    EXPECT_EQ(label("add-account-storage-note")->text(),
              QStringLiteral("Sign-in happens in your browser (including 2-factor prompts). Quorvex Lab stores only "
                             "the resulting sign-in token in the Quorvex Lab data folder."));
    view->setAccountType(MailTransportKind::ews);
    EXPECT_EQ(view->storageNote(),
              QStringLiteral("The password is saved in the Quorvex Lab data folder only after the connection succeeds."));
}

TEST_F(AddAccountViewTest, CancelClosesTheSheetAndAbandonsTheTest)
{
    state->accountSession().showAddAccount.set(true);
    show();
    fillExchange();
    transports->holdEWSRequests = true;
    view->submit();
    ASSERT_TRUE(waitFor([&] { return !transports->ewsClients.isEmpty() && transports->ewsClients.first()->gate.held() == 1; }));
    button("add-account-cancel")->click();
    EXPECT_EQ(dismissals->size(), 1);
    EXPECT_FALSE(state->accountSession().showAddAccount());
    EXPECT_FALSE(view->isTesting());
    transports->ewsClients.first()->gate.release();
    QThreadPool::globalInstance()->waitForDone();
    drainBackgroundWork();
    EXPECT_EQ(registry->profiles().size(), 1);
    EXPECT_EQ(dismissals->size(), 1);
}

} // namespace
