#include "secrets/views/CredentialStorageDisclosureView.h"

#include "domain/Localized.h"
#include "platform/UserDefaults.h"
#include "secrets/CredentialStorageDisclosure.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace {

// The base sizes grow with the installation's text-size setting (1 to 1.4).
int scaledSize(double base)
{
    const double scale = UserDefaults::standard().number(QStringLiteral("textSizeScale")).value_or(1.0);
    return static_cast<int>(std::lround(base * std::clamp(scale, 1.0, 1.4)));
}

QFont fontOfSize(double base, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(scaledSize(base));
    font.setWeight(weight);
    return font;
}

struct Palette
{
    QColor gradientStart;
    QColor gradientEnd;
    QColor card;
    QColor border;
    QColor surface;
    QColor fill;
    QColor hairline;
    QColor text;
    QColor secondaryText;
    QColor ink;
    QColor inkText;
};

Palette paletteFor(bool dark)
{
    if (dark) {
        return {QColor(0x2A, 0x2A, 0x2C), QColor(0x1C, 0x1C, 0x1E), QColor(0x2C, 0x2C, 0x2E),
                QColor(255, 255, 255, 31), QColor(255, 255, 255, 15), QColor(255, 255, 255, 10),
                QColor(255, 255, 255, 26), QColor(0xF2, 0xF2, 0xF2), QColor(0xA1, 0xA1, 0xA6),
                QColor(0xF2, 0xF2, 0xF2), QColor(0x1C, 0x1C, 0x1E)};
    }
    return {QColor(0xD7, 0xD3, 0xCA), QColor(0xBF, 0xBC, 0xB2), QColor(0xFF, 0xFF, 0xFF),
            QColor(0, 0, 0, 31), QColor(0, 0, 0, 15), QColor(0, 0, 0, 10),
            QColor(0, 0, 0, 26), QColor(0x1D, 0x1D, 0x1F), QColor(0x6E, 0x6E, 0x73),
            QColor(0x1D, 0x1D, 0x1F), QColor(0xFF, 0xFF, 0xFF)};
}

QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The shield-and-lock mark of the header tile.
class ShieldTile : public QWidget
{
public:
    ShieldTile(const QColor &surface, const QColor &ink, QWidget *parent)
        : QWidget(parent)
        , m_surface(surface)
        , m_ink(ink)
    {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_surface);
        painter.drawRoundedRect(rect(), 10, 10);

        const double side = scaledSize(22);
        const QRectF glyph((width() - side) / 2, (height() - side) / 2, side, side);
        QPainterPath shield;
        shield.moveTo(glyph.center().x(), glyph.top());
        shield.lineTo(glyph.right(), glyph.top() + side * 0.2);
        shield.cubicTo(glyph.right(), glyph.top() + side * 0.65, glyph.center().x() + side * 0.2,
                       glyph.bottom() - side * 0.08, glyph.center().x(), glyph.bottom());
        shield.cubicTo(glyph.center().x() - side * 0.2, glyph.bottom() - side * 0.08, glyph.left(),
                       glyph.top() + side * 0.65, glyph.left(), glyph.top() + side * 0.2);
        shield.closeSubpath();
        painter.setPen(QPen(m_ink, 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shield);

        const QRectF body(glyph.center().x() - side * 0.17, glyph.center().y() - side * 0.02, side * 0.34,
                          side * 0.26);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_ink);
        painter.drawRoundedRect(body, 1.5, 1.5);
        painter.setPen(QPen(m_ink, 1.4));
        painter.setBrush(Qt::NoBrush);
        const QRectF shackle(body.left() + side * 0.05, body.top() - side * 0.18, side * 0.24, side * 0.3);
        painter.drawArc(shackle, 0, 180 * 16);
    }

private:
    QColor m_surface;
    QColor m_ink;
};

} // namespace

CredentialStorageDisclosureView::CredentialStorageDisclosureView(CredentialStorageDisclosure &disclosure,
                                                                 QWidget *parent)
    : QWidget(parent)
    , m_disclosure(disclosure)
{
    const Palette colors = paletteFor(isDark());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(30, 30, 30, 30);
    outer->addStretch();

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("disclosureCard"));
    card->setFixedWidth(560);
    card->setStyleSheet(QStringLiteral("#disclosureCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                            .arg(rgba(colors.card), rgba(colors.border)));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 31));
    shadow->setBlurRadius(34);
    shadow->setOffset(0, 10);
    card->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new ShieldTile(colors.surface, colors.text, card), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(plainLabel(localized(QStringLiteral("Before Quorvex Lab reads your saved secrets")),
                                 fontOfSize(22, QFont::DemiBold), colors.text, card));
    titles->addWidget(
        plainLabel(localized(QStringLiteral("Choose how all connected accounts should store sensitive information.")),
                   fontOfSize(12), colors.secondaryText, card));
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto *explanation = new QFrame(card);
    explanation->setObjectName(QStringLiteral("disclosureExplanation"));
    explanation->setStyleSheet(
        QStringLiteral("#disclosureExplanation { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(rgba(colors.fill), rgba(colors.hairline)));
    auto *explanationColumn = new QVBoxLayout(explanation);
    explanationColumn->setContentsMargins(12, 12, 12, 12);
    explanationColumn->setSpacing(6);
    explanationColumn->addWidget(plainLabel(localized(QStringLiteral("Why the system may ask three times")),
                                            fontOfSize(13, QFont::DemiBold), colors.text, explanation));
    explanationColumn->addWidget(plainLabel(
        localized(QStringLiteral(
            "Your Exchange password, optional AI API key, and private calendar-feed list are separate system "
            "keyring items. The system may request your login password for this computer once for each item. "
            "Choose \u201CAlways Allow\u201D so the system can remember the approval and avoid routine repeat "
            "prompts. Quorvex Lab never receives your login password for this computer.")),
        fontOfSize(12), colors.secondaryText, explanation));
    column->addWidget(explanation);

    const QString buttonStyle = QStringLiteral(
        "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 8px 14px; }"
        "QPushButton:disabled { color: %4; }");
    m_keychainButton = new QPushButton(localized(QStringLiteral("Continue with the System Keyring (Recommended)")), card);
    m_keychainButton->setFont(fontOfSize(13, QFont::DemiBold));
    m_keychainButton->setStyleSheet(
        buttonStyle.arg(rgba(colors.ink), rgba(colors.inkText), rgba(colors.ink), rgba(colors.secondaryText)));
    m_keychainButton->setDefault(true);
    column->addWidget(m_keychainButton);

    m_diskButton = new QPushButton(localized(QStringLiteral("Use Quorvex Lab Data Folder Instead\u2026")), card);
    m_diskButton->setFont(fontOfSize(13));
    m_diskButton->setStyleSheet(
        buttonStyle.arg(rgba(colors.fill), rgba(colors.text), rgba(colors.border), rgba(colors.secondaryText)));
    column->addWidget(m_diskButton);

    column->addWidget(plainLabel(
        localized(QStringLiteral("The data-folder option avoids routine system keyring access, but stores these "
                                 "secrets unencrypted and is less secure. You can change this later in Settings "
                                 "\u2192 Account.")),
        fontOfSize(11), colors.secondaryText, card));

    m_failureRow = new QWidget(card);
    auto *failureLayout = new QHBoxLayout(m_failureRow);
    failureLayout->setContentsMargins(0, 0, 0, 0);
    failureLayout->setSpacing(6);
    failureLayout->addWidget(plainLabel(QStringLiteral("\u26A0"), fontOfSize(11), colors.secondaryText, m_failureRow),
                             0, Qt::AlignTop);
    m_failureLabel = plainLabel(QString(), fontOfSize(11), colors.secondaryText, m_failureRow);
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

    connect(m_keychainButton, &QPushButton::clicked, this, [this] {
        m_disclosure.completeCredentialStorageDisclosure(CredentialStorageMode::keychain, false);
    });
    connect(m_diskButton, &QPushButton::clicked, this, &CredentialStorageDisclosureView::askToConfirmDiskStorage);
    // Return chooses the keyring, as the default action.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, m_keychainButton, &QPushButton::click);
    }
    connect(&m_disclosure, &CredentialStorageDisclosure::statusChanged, this,
            &CredentialStorageDisclosureView::refreshStatus);
    connect(&m_disclosure, &CredentialStorageDisclosure::busyChanged, this,
            &CredentialStorageDisclosureView::refreshBusy);
    refreshStatus();
    refreshBusy(m_disclosure.isBusy());
}

bool CredentialStorageDisclosureView::isDark() const
{
    return palette().color(QPalette::Window).lightness() < 128;
}

void CredentialStorageDisclosureView::paintEvent(QPaintEvent *)
{
    const Palette colors = paletteFor(isDark());
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, colors.gradientStart);
    gradient.setColorAt(1, colors.gradientEnd);
    painter.fillRect(rect(), gradient);
}

void CredentialStorageDisclosureView::refreshStatus()
{
    const std::optional<QString> failure = m_disclosure.failedStatusText();
    m_failureLabel->setText(failure.value_or(QString()));
    m_failureRow->setVisible(failure.has_value());
}

void CredentialStorageDisclosureView::refreshBusy(bool busy)
{
    m_keychainButton->setEnabled(!busy);
    m_diskButton->setEnabled(!busy);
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
        m_disclosure.completeCredentialStorageDisclosure(CredentialStorageMode::appData, false);
    else if (chosen == direct)
        m_disclosure.completeCredentialStorageDisclosure(CredentialStorageMode::appData, true);
}
