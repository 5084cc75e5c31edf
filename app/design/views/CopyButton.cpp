#include "design/views/CopyButton.h"

#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>

CopyButton::CopyButton(std::function<QString()> text, const QString &help, double size,
                       std::function<void()> onCopy, QWidget *parent, std::shared_ptr<DelayScheduler> delays)
    : QAbstractButton(parent)
    , m_text(std::move(text))
    , m_help(help)
    , m_size(size)
    , m_onCopy(std::move(onCopy))
    , m_delays(std::move(delays))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCopied(false);
    connect(this, &QAbstractButton::clicked, this, &CopyButton::copy);
}

QSize CopyButton::sizeHint() const
{
    const int side = int(std::ceil(m_size + 7));
    return QSize(side, side);
}

void CopyButton::copy()
{
    const QString value = m_text ? m_text() : QString();
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(value);
    // The clipboard reports no failure; a text that did not arrive did not copy.
    if (clipboard->text() != value)
        return;
    if (m_onCopy)
        m_onCopy();
    setCopied(true);
    // Not cancelled with a later copy: the first confirmation to end clears it.
    m_delays->schedule(std::chrono::milliseconds(kConfirmationMilliseconds), this, [this] { setCopied(false); });
}

void CopyButton::setCopied(bool copied)
{
    m_copied = copied;
    const QString tip = copied ? localized(QStringLiteral("Copied")) : m_help;
    setToolTip(tip);
    setAccessibleName(tip);
    update();
}

void CopyButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = Theme::color(m_copied ? Color::textPrimary()
                                                : Color::interactiveGlyph(Color::primary.withOpacity(0.4)));
    const QRectF symbol((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    SymbolIcons::paint(painter, symbol, m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                       colour);
}
