#include "design/views/ToastBar.h"

#include "design/views/DesignWidget.h"
#include "design/views/LiteralMenuText.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

namespace {

// The undo colour is the same coral in light and dark windows.
constexpr DynamicColor kUndoColour = DynamicColor::fromHex(0xFF6A5C, 0xFF6A5C);

} // namespace

ToastBar::ToastBar(const QString &symbol, const QString &text, const QString &undoTitle,
                   std::optional<Qt::Key> undoKey, std::function<void()> undo, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_text(text)
    , m_icon(new QLabel(this))
    , m_label(new QLabel(this))
    , m_undoButton(new QPushButton(literalMenuText(undoTitle), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(8);
    layout->addWidget(m_icon);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_undoButton);

    m_label->setTextFormat(Qt::PlainText);
    m_label->setMinimumWidth(40);
    m_undoButton->setFlat(true);
    m_undoButton->setCursor(Qt::PointingHandCursor);
    const auto performUndo = [undo = std::move(undo)] {
        if (undo)
            undo();
    };
    connect(m_undoButton, &QPushButton::clicked, this, performUndo);
    if (undoKey) {
        // A shortcut of its own rather than the button's: the button's would
        // only act after its 100 ms press animation.
        m_shortcut = new QShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, *undoKey)), this);
        connect(m_shortcut, &QShortcut::activated, this, performUndo);
        m_undoButton->setToolTip(m_shortcut->key().toString(QKeySequence::NativeText));
    }
    setAttribute(Qt::WA_TranslucentBackground);
    applyTheme();
    DesignWidget::followTheme(this, [this] { applyTheme(); });
}

QKeySequence ToastBar::undoShortcut() const
{
    return m_shortcut ? m_shortcut->key() : QKeySequence();
}

void ToastBar::applyTheme()
{
    const QFont body = Theme::font(Typo::body);
    QColor symbolColour(Qt::white);
    symbolColour.setAlphaF(0.7f);
    m_icon->setPixmap(SymbolIcons::pixmap(m_symbol, points(Typo::body), symbolColour, devicePixelRatioF()));
    m_label->setFont(body);
    QPalette labelPalette = m_label->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(labelPalette);

    m_undoButton->setFont(Theme::font(Typo::body, QFont::DemiBold));
    // A plain button: just its title, in coral, on the toast's ink.
    m_undoButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; "
                                               "padding: 0px; }")
                                    .arg(Theme::color(kUndoColour).name()));
    elideText();
}

void ToastBar::elideText()
{
    const QFontMetrics metrics(m_label->font());
    m_label->setText(metrics.elidedText(m_text, Qt::ElideRight, std::max(0, m_label->width())));
    m_label->setToolTip(m_text);
}

void ToastBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elideText();
}

void ToastBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(Color::ink));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}
