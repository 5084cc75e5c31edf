#include "accounts/views/AddAccountView.h"

#include "accounts/AdditionalAccountProbe.h"
#include "accounts/InstituteDirectory.h"
#include "accounts/MailAccountRegistry.h"
#include "accounts/MailTransportFactory.h"
#include "accounts/views/AddAccountFieldRow.h"
#include "design/views/DesignWidget.h"
#include "design/views/Hairline.h"
#include "design/views/HighContrastSegments.h"
#include "design/views/InkButton.h"
#include "design/views/QuorvexProgressView.h"
#include "design/views/SecondaryButton.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "design/views/ThemeToggle.h"
#include "domain/Localized.h"
#include "ews/ServerCertificatePins.h"
#include "graph/GraphOAuth.h"
#include "platform/GuardedContinuation.h"
#include "settings/views/SettingsField.h"
#include "state/AppState.h"
#include "state/MailConnectionTest.h"
#include "platform/WorkerFailure.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace AccountViewParts;

const QString AddAccountView::connectedPrefix = QStringLiteral("Connected to ");

namespace {

const QString kGraphClientIDKey = QStringLiteral("graphClientID");
// Example values of the prompts: the reserved .example domain, so that no
// real mailbox or server is ever suggested.
const QString kEmailPrompt = QStringLiteral("name@institute.example");
const QString kServerPrompt = QStringLiteral("https://mail.institute.example/EWS/Exchange.asmx");


QWidget *symbolTextRow(const QString &symbol, QLabel *text, Qt::Alignment symbolAlignment, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new SymbolView(symbol, Typo::meta, [] { return Color::textSecondary(); }, row), 0,
                      symbolAlignment);
    text->setParent(row);
    layout->addWidget(text, 1);
    return row;
}

QString describe(std::exception_ptr failure)
{
    return MailConnectionTest::describe(failure);
}

} // namespace

AddAccountView::AddAccountView(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("add-account"));
    setWindowTitle(localized(QStringLiteral("Connect to a different account")));
    setFixedWidth(560);
    setAutoFillBackground(true);

    auto *sheet = new QVBoxLayout(this);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(0);
    buildHeader(sheet);
    sheet->addWidget(new Hairline(Hairline::Axis::horizontal, this));
    buildDemoRow(sheet);
    buildContent(sheet);
    sheet->addWidget(new Hairline(Hairline::Axis::horizontal, this));
    buildFooter(sheet);

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &AddAccountView::cancelAndDismiss);

    auto redraw = [this] { refresh(); };
    m_state.accountSession().accountSwitchInProgress.onChanged(this, redraw);
    m_state.credentialStorageMode.onChanged(this, redraw);
    if (MailAccountRegistry *registry = m_state.accountRegistry())
        connect(registry, &MailAccountRegistry::profilesChanged, this, redraw);
    DesignWidget::followTheme(this, [this] {
        refreshBackground();
        refresh();
    });

    refreshBackground();
    // The sheet is shown: offer the server of a known address at once.
    autofillServer();
    refresh();
}

AddAccountView::~AddAccountView()
{
    cancelConnectionTask();
}

// ---- Building ---------------------------------------------------------

void AddAccountView::buildHeader(QVBoxLayout *sheet)
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(22, 22, 22, 22);
    row->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = textLabel(localized(QStringLiteral("Connect to a different account")), Typo::titleLarge,
                            [] { return Color::primary; }, header, QFont::Bold);
    title->setObjectName(QStringLiteral("add-account-title"));
    titles->addWidget(title);
    titles->addWidget(textLabel(localized(QStringLiteral("Mail, tasks, people, notes, attachments, and learned "
                                                         "filters stay in a separate local workspace.")),
                                Typo::body, Color::secondaryLabel, header));
    row->addLayout(titles, 1);
    row->addSpacing(12);

    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("add-account-close"));
    close->setAutoRaise(true);
    close->setToolTip(localized(QStringLiteral("Cancel")));
    close->setAccessibleName(localized(QStringLiteral("Cancel")));
    auto paintClose = [close] {
        const int side = points(Typo::title);
        close->setIconSize(QSize(side, side));
        close->setIcon(SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), side, Theme::color(Color::secondaryLabel())));
    };
    paintClose();
    DesignWidget::followTheme(close, paintClose);
    connect(close, &QToolButton::clicked, this, &AddAccountView::cancelAndDismiss);
    row->addWidget(close, 0, Qt::AlignTop);
    sheet->addWidget(header);
}

void AddAccountView::buildDemoRow(QVBoxLayout *sheet)
{
    m_demoRow = new QWidget(this);
    m_demoRow->setObjectName(QStringLiteral("add-account-demo-row"));
    auto *column = new QVBoxLayout(m_demoRow);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(22, 14, 22, 14);
    row->setSpacing(12);
    auto *icon = new SymbolView(QStringLiteral("sparkles.rectangle.stack"), Typo::titleLarge,
                                [] { return Color::textSecondary(); }, m_demoRow);
    icon->setFixedWidth(32);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(localized(QStringLiteral("Explore with sample data")), Typo::body,
                               [] { return Color::primary; }, m_demoRow, QFont::DemiBold));
    texts->addWidget(textLabel(localized(QStringLiteral("Restore the offline Demo Account in its own local workspace.")),
                               Typo::meta, Color::secondaryLabel, m_demoRow));
    row->addLayout(texts, 1);
    row->addSpacing(12);
    auto *restore = new SecondaryButton(localized(QStringLiteral("Restore Demo Account")), Typo::meta, m_demoRow);
    restore->setObjectName(QStringLiteral("add-account-restore-demo"));
    connect(restore, &QPushButton::clicked, this, &AddAccountView::restoreDemoAccount);
    row->addWidget(restore, 0, Qt::AlignVCenter);
    column->addLayout(row);
    column->addWidget(new Hairline(Hairline::Axis::horizontal, m_demoRow));
    sheet->addWidget(m_demoRow);
}

void AddAccountView::buildContent(QVBoxLayout *sheet)
{
    auto *content = new QWidget(this);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(12);

    m_type = new HighContrastSegments(
        {{QStringLiteral("Exchange server"), QVariant::fromValue(static_cast<int>(MailTransportKind::ews))},
         {QStringLiteral("Microsoft 365"), QVariant::fromValue(static_cast<int>(MailTransportKind::graph))}},
        QVariant::fromValue(static_cast<int>(m_accountType)), localized(QStringLiteral("Account type")), content);
    m_type->setObjectName(QStringLiteral("add-account-type"));
    connect(m_type, &HighContrastSegments::selectionChanged, this, [this](const QVariant &value) {
        setAccountType(static_cast<MailTransportKind>(value.toInt()));
    });
    stack->addWidget(new AddAccountFieldRow(localized(QStringLiteral("Type")), m_type, content));

    m_exchangePane = buildExchangeForm();
    m_exchangePane->setParent(content);
    stack->addWidget(m_exchangePane);
    m_graphPane = buildGraphPane();
    m_graphPane->setParent(content);
    stack->addWidget(m_graphPane);

    stack->addSpacing(8);
    QWidget *status = buildStatusRow();
    status->setParent(content);
    stack->addWidget(status);
    sheet->addWidget(content);
}

QWidget *AddAccountView::buildExchangeForm()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("add-account-exchange"));
    auto *stack = new QVBoxLayout(pane);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    m_username = new SettingsField(kEmailPrompt, false, std::nullopt, pane);
    m_username->setObjectName(QStringLiteral("add-account-email"));
    stack->addWidget(new AddAccountFieldRow(localized(QStringLiteral("Email")), m_username, pane));
    m_password = new SettingsField(localized(QStringLiteral("Password")), true, std::nullopt, pane);
    m_password->setObjectName(QStringLiteral("add-account-password"));
    stack->addWidget(new AddAccountFieldRow(localized(QStringLiteral("Password")), m_password, pane));
    m_server = new SettingsField(kServerPrompt, false, std::nullopt, pane);
    m_server->setObjectName(QStringLiteral("add-account-server"));
    stack->addWidget(new AddAccountFieldRow(localized(QStringLiteral("Server")), m_server, pane));
    for (QLineEdit *field : {m_username, m_password, m_server})
        connect(field, &QLineEdit::textChanged, this, &AddAccountView::onFieldsEdited);

    auto *disclosure = new QToolButton(pane);
    disclosure->setObjectName(QStringLiteral("add-account-advanced-toggle"));
    disclosure->setText(localized(QStringLiteral("Advanced connection options")));
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setArrowType(Qt::RightArrow);
    disclosure->setCheckable(true);
    disclosure->setAutoRaise(true);
    disclosure->setFont(Theme::font(Typo::body));
    m_advancedToggle = disclosure;
    stack->addWidget(disclosure, 0, Qt::AlignLeft);

    m_advanced = new QWidget(pane);
    m_advanced->setObjectName(QStringLiteral("add-account-advanced"));
    auto *advanced = new QVBoxLayout(m_advanced);
    advanced->setContentsMargins(0, 8, 0, 0);
    advanced->setSpacing(12);
    m_version = new QComboBox(m_advanced);
    m_version->setObjectName(QStringLiteral("add-account-version"));
    m_version->setAccessibleName(localized(QStringLiteral("Exchange version")));
    m_version->addItems(AccountConnectionState::exchangeVersions);
    advanced->addWidget(new AddAccountFieldRow(localized(QStringLiteral("Version")), m_version, m_advanced));
    m_authMode = new QComboBox(m_advanced);
    m_authMode->setObjectName(QStringLiteral("add-account-auth"));
    m_authMode->setAccessibleName(localized(QStringLiteral("Authentication")));
    m_authMode->addItems(AccountConnectionState::authModes);
    advanced->addWidget(new AddAccountFieldRow(localized(QStringLiteral("Auth")), m_authMode, m_advanced));
    m_selfSigned = new ThemeToggle(localized(QStringLiteral("Accept self-signed certificates")),
                                   ThemeToggle::Kind::switchControl, false, m_advanced);
    m_selfSigned->setObjectName(QStringLiteral("add-account-self-signed"));
    advanced->addWidget(new AddAccountFieldRow(localized(QStringLiteral("TLS")), m_selfSigned, m_advanced));
    m_advanced->setVisible(false);
    stack->addWidget(m_advanced);
    connect(disclosure, &QToolButton::toggled, this, [this, disclosure](bool expanded) {
        disclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        m_advanced->setVisible(expanded);
    });
    connect(m_version, &QComboBox::currentTextChanged, this, &AddAccountView::onFieldsEdited);
    connect(m_authMode, &QComboBox::currentTextChanged, this, &AddAccountView::onFieldsEdited);
    connect(m_selfSigned, &QCheckBox::toggled, this, &AddAccountView::onFieldsEdited);

    const QString example = QStringLiteral("abc@") + InstituteDirectory::wendalDomain();
    auto *longForm = textLabel(localizedFormat(QStringLiteral("It looks like you entered the long version of your "
                                                              "Wendal email address. Exchange sign-in uses your Kürzel "
                                                              "address, for example %@."),
                                               {example}),
                               Typo::meta, Color::secondaryLabel, pane);
    m_longFormHint = symbolTextRow(QStringLiteral("exclamationmark.triangle"), longForm, Qt::AlignTop, pane);
    m_longFormHint->setObjectName(QStringLiteral("add-account-long-form"));
    stack->addWidget(m_longFormHint);

    m_instituteText = textLabel(QString(), Typo::meta, Color::secondaryLabel, pane);
    m_instituteText->setObjectName(QStringLiteral("add-account-institute"));
    m_instituteLine = symbolTextRow(QStringLiteral("checkmark.seal"), m_instituteText, Qt::AlignVCenter, pane);
    m_instituteLine->setObjectName(QStringLiteral("add-account-institute-line"));
    stack->addWidget(m_instituteLine);

    // Start from the draft's initial values.
    m_writingFields = true;
    m_version->setCurrentText(m_draft.exchangeVersion);
    m_authMode->setCurrentText(m_draft.authMode);
    m_selfSigned->setChecked(m_draft.acceptSelfSignedCertificates);
    m_writingFields = false;
    return pane;
}

QWidget *AddAccountView::buildGraphPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("add-account-graph"));
    auto *stack = new QVBoxLayout(pane);
    stack->setContentsMargins(0, 8, 0, 8);
    stack->setSpacing(12);
    auto *explanation = textLabel(
        localized(QStringLiteral("For mailboxes hosted on Microsoft 365 (Outlook on the web), such as most university "
                                 "accounts. Your browser opens for the organization's sign-in, including two-factor "
                                 "prompts; no password is typed into Quorvex Lab.")),
        Typo::body, Color::secondaryLabel, pane);
    stack->addWidget(symbolTextRow(QStringLiteral("person.badge.key"), explanation, Qt::AlignTop, pane));

    m_clientID = new SettingsField(localized(QStringLiteral("Application (client) ID")), false, std::nullopt, pane);
    m_clientID->setObjectName(QStringLiteral("add-account-client-id"));
    m_clientID->setText(m_state.standardDefaults().string(kGraphClientIDKey).value_or(QString()));
    connect(m_clientID, &QLineEdit::textChanged, this, [this] { refresh(); });
    stack->addWidget(new AddAccountFieldRow(localized(QStringLiteral("Client ID")), m_clientID, pane));

    m_clientIDHint = textLabel(
        localized(QStringLiteral("Use the Application (client) ID from your organization's Microsoft Entra app "
                                 "registration. It is a public identifier, not a secret. The registration must allow "
                                 "native-client PKCE and the quorvexmail://auth redirect URI.")),
        Typo::meta, Color::secondaryLabel, pane);
    m_clientIDHint->setObjectName(QStringLiteral("add-account-client-id-hint"));
    stack->addWidget(m_clientIDHint);
    return pane;
}

QWidget *AddAccountView::buildStatusRow()
{
    m_statusRow = new QWidget;
    m_statusRow->setObjectName(QStringLiteral("add-account-status"));
    auto *row = new QHBoxLayout(m_statusRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_statusSpinner = new QuorvexProgressView(QuorvexProgressView::ControlSize::small, m_statusRow);
    row->addWidget(m_statusSpinner, 0, Qt::AlignVCenter);
    m_statusIcon = new SymbolView(QStringLiteral("info.circle"), Typo::body, Color::secondaryLabel, m_statusRow);
    row->addWidget(m_statusIcon, 0, Qt::AlignTop);
    m_statusText = textLabel(QString(), Typo::body, Color::secondaryLabel, m_statusRow);
    m_statusText->setObjectName(QStringLiteral("add-account-status-text"));
    m_statusText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_statusText, 1);
    auto *trust = new SecondaryButton(localized(QStringLiteral("Trust This Certificate")), Typo::meta, m_statusRow);
    trust->setObjectName(QStringLiteral("add-account-trust-certificate"));
    connect(trust, &QPushButton::clicked, this, &AddAccountView::trustCertificate);
    m_trustButton = trust;
    row->addWidget(trust, 0, Qt::AlignTop);
    return m_statusRow;
}

void AddAccountView::buildFooter(QVBoxLayout *sheet)
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(18, 18, 18, 18);
    m_storageNote = textLabel(QString(), Typo::meta, [] { return Color::tertiaryLabel(); }, footer);
    m_storageNote->setObjectName(QStringLiteral("add-account-storage-note"));
    row->addWidget(m_storageNote, 1);
    row->addSpacing(16);
    auto *cancel = new QPushButton(localized(QStringLiteral("Cancel")), footer);
    cancel->setObjectName(QStringLiteral("add-account-cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &AddAccountView::cancelAndDismiss);
    row->addWidget(cancel);
    auto *primary = new InkButton(QString(), footer);
    primary->setObjectName(QStringLiteral("add-account-primary"));
    primary->setDefault(true);
    primary->setAutoDefault(true);
    connect(primary, &QPushButton::clicked, this, &AddAccountView::submit);
    m_primary = primary;
    row->addWidget(primary);
    sheet->addWidget(footer);
}

// ---- Reading --------------------------------------------------------------

QString AddAccountView::graphClientIDDraft() const
{
    return m_clientID->text();
}

bool AddAccountView::showsDemoRow() const
{
    if (m_state.isStandaloneDemoMode() || m_state.accountSession().accountSwitchInProgress())
        return false;
    if (const MailAccountRegistry *registry = m_state.accountRegistry()) {
        for (const MailAccountProfile &profile : registry->profiles()) {
            if (profile.isDemoAccount())
                return false;
        }
    }
    return true;
}

QString AddAccountView::storageNote() const
{
    const QString place = m_state.credentials().storagePlace();
    if (m_accountType == MailTransportKind::graph)
        return localizedFormat(QStringLiteral("Sign-in happens in your browser (including 2-factor prompts). Quorvex "
                                              "Lab stores only the resulting sign-in token in %@."),
                               {place});
    return localizedFormat(QStringLiteral("The password is saved in %@ only after the connection succeeds."), {place});
}

bool AddAccountView::canSubmit() const
{
    if (m_isTesting || m_state.isStandaloneDemoMode())
        return false;
    if (m_accountType == MailTransportKind::graph)
        return GraphOAuth::validatedClientID(graphClientIDDraft()).has_value();
    return m_draft.isComplete();
}

// ---- Reactions ------------------------------------------------------------

void AddAccountView::onFieldsEdited()
{
    if (m_writingFields)
        return;
    const QString previousUsername = m_draft.username;
    m_draft.serverURL = m_server->text();
    m_draft.username = m_username->text();
    m_draft.password = m_password->text();
    m_draft.exchangeVersion = m_version->currentText();
    m_draft.authMode = m_authMode->currentText();
    m_draft.acceptSelfSignedCertificates = m_selfSigned->isChecked();
    if (m_draft.username != previousUsername)
        autofillServer();
    // Typing leaves the status as it is; only the button and hints follow.
    refresh();
}

void AddAccountView::autofillServer()
{
    const std::optional<QString> endpoint
        = InstituteDirectory::match(m_draft.username, InstituteDirectory::ewsEndpointByDomain());
    QString next;
    if (endpoint) {
        // An address the user typed or edited is never overwritten.
        if (!m_draft.serverURL.isEmpty() && m_draft.serverURL != m_lastSuggestedServer)
            return;
        next = *endpoint;
    } else {
        if (m_draft.serverURL != m_lastSuggestedServer)
            return;
        next = QString();
    }
    m_draft.serverURL = next;
    m_lastSuggestedServer = next;
    if (m_server->text() != next) {
        m_writingFields = true;
        m_server->setText(next);
        m_writingFields = false;
    }
}

void AddAccountView::setAccountType(MailTransportKind type)
{
    if (type == m_accountType)
        return;
    m_accountType = type;
    cancelConnectionTask();
    m_isTesting = false;
    setStatus(ConnectionStatus::idle());
    refresh();
}

void AddAccountView::hideEvent(QHideEvent *event)
{
    // A sheet that is gone takes its running test or sign-in with it; a
    // minimised window keeps it.
    if (!event->spontaneous())
        cancelConnectionTask();
    QWidget::hideEvent(event);
}

void AddAccountView::cancelConnectionTask()
{
    if (m_connectionTask) {
        m_connectionTask->cancel();
        m_connectionTask.reset();
    }
}

void AddAccountView::cancelAndDismiss()
{
    cancelConnectionTask();
    m_isTesting = false;
    dismiss();
}

void AddAccountView::dismiss()
{
    m_state.accountSession().showAddAccount.set(false);
    emit dismissed();
    if (isWindow())
        close();
}

void AddAccountView::finishTask(const std::shared_ptr<CancellationToken> &task)
{
    if (m_connectionTask == task) {
        m_isTesting = false;
        m_connectionTask.reset();
    }
    refresh();
}

void AddAccountView::setStatus(const ConnectionStatus &status)
{
    m_status = status;
    if (status.kind() != ConnectionStatus::Kind::failed)
        m_pendingCertificate.reset();
    refresh();
}

void AddAccountView::submit()
{
    if (m_accountType == MailTransportKind::graph)
        signInWithMicrosoft();
    else
        testAndConnect();
}

// ---- Exchange ---------------------------------------------------------------

void AddAccountView::testAndConnect()
{
    if (!m_draft.isComplete() || m_isTesting || m_state.isStandaloneDemoMode())
        return;
    MailAccountProfile candidate;
    try {
        candidate = m_state.accountAdditions().preflightAdditionalAccount(m_draft, m_candidateID);
    } catch (...) {
        setStatus(ConnectionStatus::failed(describe(std::current_exception())));
        return;
    }

    m_isTesting = true;
    cancelConnectionTask();
    auto task = std::make_shared<CancellationToken>();
    m_connectionTask = task;
    setStatus(ConnectionStatus::loading(localized(QStringLiteral("Checking EWS mailbox…"))));
    const AdditionalAccountDraft submitted = m_draft;

    AdditionalAccountProbe::test(m_state.accountConnection().mailTransports(), candidate, submitted.password)
        .then(Continuation::host(),
              Continuation::guarded(this, [this, task, candidate, submitted](QFuture<EWSFolderInfo> probed) {
                  // A cancelled task leaves the sheet to whoever cancelled it.
                  if (task->isCancelled())
                      return;
                  EWSFolderInfo inbox;
                  try {
                      inbox = probed.result();
                  } catch (...) {
                      const std::exception_ptr failure = WorkerFailure::unwrapped(std::current_exception());
                      if (!(m_draft == submitted)) {
                          setStatus(ConnectionStatus::idle());
                      } else {
                          setStatus(ConnectionStatus::failed(describe(failure)));
                          try {
                              std::rethrow_exception(failure);
                          } catch (const ServerCertificateError &error) {
                              // Nothing was sent to the server. Its certificate
                              // can be trusted only by an explicit confirmation
                              // of the fingerprint the message shows.
                              if (submitted.acceptSelfSignedCertificates && !error.fingerprint().isEmpty())
                                  m_pendingCertificate = PendingCertificate{
                                      MailAccountNames::lowerCaseID(candidate.id), error.server(),
                                      error.fingerprint()};
                          } catch (...) {
                          }
                      }
                      finishTask(task);
                      return;
                  }
                  if (!(m_draft == submitted)) {
                      setStatus(ConnectionStatus::idle());
                      finishTask(task);
                      return;
                  }
                  setStatus(ConnectionStatus::connected(localized(connectedPrefix) + inbox.displayName));
                  m_state.accountAdditions()
                      .addConnectedAccount(candidate, submitted.password)
                      .then(Continuation::host(),
                            Continuation::guarded(this, [this, task](std::optional<QString> message) {
                                if (task->isCancelled())
                                    return;
                                if (message) {
                                    // The id may be left in a journal entry.
                                    m_candidateID = QUuid::createUuid();
                                    setStatus(ConnectionStatus::failed(*message));
                                    finishTask(task);
                                    return;
                                }
                                finishTask(task);
                                dismiss();
                            }));
              }));
    refresh();
}

void AddAccountView::trustCertificate()
{
    if (!m_pendingCertificate || m_isTesting || !m_draft.acceptSelfSignedCertificates)
        return;
    const PendingCertificate pending = *m_pendingCertificate;
    m_pendingCertificate.reset();
    m_state.accountConnection().certificatePins().pin(pending.pinNamespace, pending.server, pending.fingerprint);
    testAndConnect();
}

// ---- Microsoft 365 ----------------------------------------------------------

void AddAccountView::signInWithMicrosoft()
{
    if (m_isTesting || m_state.isStandaloneDemoMode())
        return;
    const std::optional<QString> clientID = GraphOAuth::validatedClientID(graphClientIDDraft());
    if (!clientID)
        return;
    m_clientID->setText(*clientID);
    m_isTesting = true;
    cancelConnectionTask();
    auto task = std::make_shared<CancellationToken>();
    m_connectionTask = task;
    setStatus(ConnectionStatus::loading(localized(QStringLiteral("Waiting for the Microsoft sign-in in your browser…"))));
    m_state.accountAdditions()
        .addGraphAccount(*clientID, task)
        .then(Continuation::host(), Continuation::guarded(this, [this, task](GraphSignInOutcome outcome) {
                  if (task->isCancelled())
                      return;
                  switch (outcome.kind) {
                  case GraphSignInOutcome::Kind::signedIn:
                      finishTask(task);
                      dismiss();
                      return;
                  case GraphSignInOutcome::Kind::cancelled:
                      setStatus(ConnectionStatus::idle());
                      break;
                  case GraphSignInOutcome::Kind::failed:
                      setStatus(ConnectionStatus::failed(outcome.message));
                      break;
                  }
                  finishTask(task);
              }));
}

// ---- Demo account -----------------------------------------------------------

void AddAccountView::restoreDemoAccount()
{
    if (const std::optional<QString> message = m_state.accountAdditions().restoreBundledDemoAccount()) {
        setStatus(ConnectionStatus::failed(*message));
        return;
    }
    dismiss();
}

// ---- Drawing ----------------------------------------------------------------

void AddAccountView::refreshBackground()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::color(Color::windowBg()));
    setPalette(palette);
}

void AddAccountView::refresh()
{
    const bool graph = m_accountType == MailTransportKind::graph;
    const bool standalone = m_state.isStandaloneDemoMode();
    m_demoRow->setVisible(showsDemoRow());
    m_type->setSelection(QVariant::fromValue(static_cast<int>(m_accountType)));
    m_exchangePane->setVisible(!graph);
    m_graphPane->setVisible(graph);

    // Hints under the e-mail address.
    m_longFormHint->setVisible(InstituteDirectory::isWendalLongFormAddress(m_draft.username));
    const std::optional<InstituteDirectory::Institute> institute
        = InstituteDirectory::match(m_draft.username, InstituteDirectory::byDomain());
    const bool showsInstitute = institute && !institute->isPrivateProvider;
    m_instituteLine->setVisible(showsInstitute);
    m_instituteText->setText(showsInstitute ? localizedFormat(QStringLiteral("%@ detected"), {institute->name})
                                            : QString());

    // The client ID hint turns to the warning colour for a typed ID that is
    // not one.
    const QString clientID = graphClientIDDraft();
    const bool invalidClientID = !clientID.isEmpty() && !GraphOAuth::validatedClientID(clientID);
    restyle(m_clientIDHint, Typo::meta, invalidClientID ? EditorColor::priHighText() : Color::secondaryLabel());
    m_clientIDHint->setProperty("warns", invalidClientID);

    // Status row.
    ConnectionStatus shown = m_status;
    QString symbol;
    DynamicColor colour = Color::secondaryLabel();
    bool spinner = false;
    if (standalone) {
        shown = ConnectionStatus::failed(localized(QStringLiteral("Connecting accounts is disabled in Demo Mode.")));
        symbol = QStringLiteral("info.circle");
    } else {
        switch (m_status.kind()) {
        case ConnectionStatus::Kind::loading:
            spinner = true;
            break;
        case ConnectionStatus::Kind::connected:
            symbol = QStringLiteral("checkmark.circle.fill");
            break;
        case ConnectionStatus::Kind::failed:
            symbol = QStringLiteral("exclamationmark.triangle.fill");
            colour = EditorColor::priHighText();
            break;
        case ConnectionStatus::Kind::idle:
            break;
        }
    }
    m_statusRow->setVisible(standalone || m_status.kind() != ConnectionStatus::Kind::idle);
    m_statusSpinner->setVisible(spinner);
    m_statusIcon->setVisible(!symbol.isEmpty());
    if (!symbol.isEmpty())
        m_statusIcon->setName(symbol);
    m_statusIcon->setColour([colour] { return colour; });
    m_statusText->setText(shown.text());
    restyle(m_statusText, Typo::body, colour);
    m_trustButton->setVisible(!standalone && m_pendingCertificate.has_value());

    // Footer.
    m_storageNote->setText(storageNote());
    if (graph)
        m_primary->setText(m_isTesting ? localized(QStringLiteral("Waiting for sign-in…"))
                                       : localized(QStringLiteral("Sign in with Microsoft")));
    else
        // "&" would be read as a mnemonic marker.
        m_primary->setText(m_isTesting ? localized(QStringLiteral("Testing…"))
                                       : localized(QStringLiteral("Test & Connect")).replace(QLatin1Char('&'),
                                                                                            QStringLiteral("&&")));
    m_primary->setEnabled(canSubmit());
}
