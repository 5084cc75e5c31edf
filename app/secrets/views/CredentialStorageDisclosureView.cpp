#include "secrets/views/CredentialStorageDisclosureView.h"

#include "accounts/views/AccountViewParts.h"
#include "design/ColorTokens.h"
#include "design/views/DesignWidget.h"
#include "design/views/InkButton.h"
#include "design/views/SecondaryButton.h"
#include "design/views/Theme.h"
#include "domain/ConnectionStatus.h"
#include "domain/Localized.h"
#include "platform/GuardedContinuation.h"
#include "state/AppState.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The backdrop's two ends, top-leading to bottom-trailing, in the light and
// the dark look.
constexpr DynamicColor kDisclosureBackdropStart = DynamicColor::fromHex(0xD7D3CA, 0x2A2A2C);
constexpr DynamicColor kDisclosureBackdropEnd = DynamicColor::fromHex(0xBFBCB2, 0x1C1C1E);
constexpr Rgba kDisclosureCardShadow{0, 0, 0, 0.12};
constexpr int kDisclosureCardWidth = 560;

DynamicColor disclosureTextPrimary()
{
    return Color::textPrimary();
}

DynamicColor disclosureTextSecondary()
{
    return Color::textSecondary();
}

// The header's tile: the shield symbol on a soft rounded square.
QWidget *disclosureSymbolTile(QWidget *parent)
{
    auto *tile = new AccountViewParts::RoundedPanel(10, [] { return Color::softSurface(0.06); },
                                                    [] { return DynamicColor::clear(); }, parent);
    tile->setObjectName(QStringLiteral("disclosureSymbolTile"));
    tile->setFixedSize(44, 44);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *symbol = new AccountViewParts::SymbolView(QStringLiteral("lock.shield"), Typo::titleLarge,
                                                    disclosureTextPrimary, tile);
    layout->addWidget(symbol, 0, Qt::AlignCenter);
    return tile;
}

} // namespace

CredentialStorageDisclosureView::CredentialStorageDisclosureView(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("credentialStorageDisclosure"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(30, 30, 30, 30);
    outer->addStretch();

    auto *card = new AccountViewParts::RoundedPanel(14, [] { return Color::cardBg(); },
                                                    [] { return Color::softBorder(0.12); }, this);
    card->setObjectName(QStringLiteral("disclosureCard"));
    card->setFixedWidth(kDisclosureCardWidth);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(Theme::toQColor(kDisclosureCardShadow));
    shadow->setBlurRadius(34);
    shadow->setOffset(0, 10);
    card->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(disclosureSymbolTile(card), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(AccountViewParts::textLabel(localized(QStringLiteral("Before Quorvex Lab reads your saved secrets")),
                                                  Typo::titleLarge, disclosureTextPrimary, card, QFont::DemiBold));
    titles->addWidget(AccountViewParts::textLabel(
        localized(QStringLiteral("Choose how all connected accounts should store sensitive information.")), Typo::body,
        disclosureTextSecondary, card));
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto *explanation = new AccountViewParts::RoundedPanel(8, [] { return Color::fillQuaternary(); },
                                                           [] { return Color::hairline(); }, card);
    explanation->setObjectName(QStringLiteral("disclosureExplanation"));
    auto *explanationColumn = new QVBoxLayout(explanation);
    explanationColumn->setContentsMargins(12, 12, 12, 12);
    explanationColumn->setSpacing(6);
    explanationColumn->addWidget(AccountViewParts::textLabel(
        localized(QStringLiteral("Why the system may ask three times")), Typo::bodyLarge, disclosureTextPrimary,
        explanation, QFont::DemiBold));
    explanationColumn->addWidget(AccountViewParts::textLabel(
        localized(QStringLiteral(
            "Your Exchange password, optional AI API key, and private calendar-feed list are separate system "
            "keyring items. The system may request your login password for this computer once for each item. "
            "Choose \u201CAlways Allow\u201D so the system can remember the approval and avoid routine repeat "
            "prompts. Quorvex Lab never receives your login password for this computer.")),
        Typo::body, disclosureTextSecondary, explanation));
    column->addWidget(explanation);

    m_keychainButton = new InkButton(localized(QStringLiteral("Continue with the System Keyring (Recommended)")), card);
    m_keychainButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_keychainButton->setDefault(true);
    column->addWidget(m_keychainButton);

    m_diskButton = new SecondaryButton(localized(QStringLiteral("Use Quorvex Lab Data Folder Instead\u2026")),
                                       Typo::body, card);
    m_diskButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_diskButton);

    column->addWidget(AccountViewParts::textLabel(
        localized(QStringLiteral("The data-folder option avoids routine system keyring access, but stores these "
                                 "secrets unencrypted and is less secure. You can change this later in Settings "
                                 "\u2192 Account.")),
        Typo::meta, disclosureTextSecondary, card));

    m_failureRow = new QWidget(card);
    auto *failureLayout = new QHBoxLayout(m_failureRow);
    failureLayout->setContentsMargins(0, 0, 0, 0);
    failureLayout->setSpacing(6);
    failureLayout->addWidget(new AccountViewParts::SymbolView(QStringLiteral("exclamationmark.triangle"), Typo::meta,
                                                              disclosureTextSecondary, m_failureRow),
                             0, Qt::AlignTop);
    m_failureLabel = AccountViewParts::textLabel(QString(), Typo::meta, disclosureTextSecondary, m_failureRow);
    m_failureLabel->setObjectName(QStringLiteral("disclosureFailure"));
    failureLayout->addWidget(m_failureLabel, 1);
    column->addWidget(m_failureRow);

    // Centred by stretches rather than by alignment: a vertical layout asks an
    // aligned item for its height at the full row width, which is too short
    // for the card's wrapped texts at its fixed width.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(card);
    row->addStretch();
    outer->addLayout(row);
    outer->addStretch();

    connect(m_keychainButton, &QPushButton::clicked, this, [this] { choose(true, false); });
    connect(m_diskButton, &QPushButton::clicked, this, &CredentialStorageDisclosureView::askToConfirmDiskStorage);
    // Return chooses the keyring, as the default action.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, m_keychainButton, &QPushButton::click);
    }
    m_state.accountConnection().status.onChanged(this, [this] { refreshStatus(); });
    // The backdrop is painted here; the tokens inside repaint themselves.
    DesignWidget::followTheme(this, [this] { update(); });
    refreshStatus();
}

void CredentialStorageDisclosureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, Theme::color(kDisclosureBackdropStart));
    gradient.setColorAt(1, Theme::color(kDisclosureBackdropEnd));
    painter.fillRect(rect(), gradient);
}

void CredentialStorageDisclosureView::choose(bool keepKeyring, bool withoutReadingKeychain)
{
    if (m_busy)
        return;
    setBusy(true);
    const CredentialStorageMode mode = keepKeyring ? CredentialStorageMode::keychain : CredentialStorageMode::appData;
    m_state.credentials()
        .completeCredentialStorageDisclosure(mode, withoutReadingKeychain)
        .then(Continuation::host(), Continuation::guarded(this, [this] { setBusy(false); }));
}

void CredentialStorageDisclosureView::setBusy(bool busy)
{
    m_busy = busy;
    m_keychainButton->setEnabled(!busy);
    m_diskButton->setEnabled(!busy);
}

void CredentialStorageDisclosureView::refreshStatus()
{
    const ConnectionStatus &status = m_state.accountConnection().status();
    const bool failed = status.kind() == ConnectionStatus::Kind::failed;
    m_failureLabel->setText(failed ? status.text() : QString());
    m_failureRow->setVisible(failed);
}

void CredentialStorageDisclosureView::askToConfirmDiskStorage()
{
    if (m_confirmation)
        return;
    auto *box = new QMessageBox(this);
    box->setTextFormat(Qt::PlainText);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(localized(QStringLiteral("Use less-secure app-data storage?")));
    box->setText(localized(QStringLiteral("Use less-secure app-data storage?")));
    box->setInformativeText(localized(QStringLiteral(
        "Moving saved secrets may ask for system keyring access once. Continuing without it leaves the old system "
        "keyring copies untouched and opens Account settings so you can enter the password and optional secrets "
        "again. The data-folder copy is unencrypted.")));
    QPushButton *move = box->addButton(localized(QStringLiteral("Move Saved Secrets (May Ask the System)")),
                                       QMessageBox::AcceptRole);
    QPushButton *direct = box->addButton(localized(QStringLiteral("Continue Without Accessing the System Keyring")),
                                         QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(localized(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box->setDefaultButton(move);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_confirmation = box;
    connect(box, &QMessageBox::finished, this, [this, box, move, direct] { confirmationFinished(box, move, direct); });
    box->open();
}

void CredentialStorageDisclosureView::confirmationFinished(QMessageBox *box, QPushButton *move, QPushButton *direct)
{
    const QAbstractButton *chosen = box->clickedButton();
    m_confirmation = nullptr;
    if (chosen == move)
        choose(false, false);
    else if (chosen == direct)
        choose(false, true);
}
