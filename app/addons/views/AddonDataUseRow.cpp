#include "addons/views/AddonDataUseRow.h"

#include "addons/views/AddonStoreControls.h"
#include "design/ColorTokens.h"
#include "design/views/DesignWidget.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// An operation word on a faint capsule.
QLabel *operationBadge(AddonDataOperation operation, QWidget *parent)
{
    auto *badge = new QLabel(label(operation), parent);
    badge->setObjectName(QStringLiteral("addon-data-operation-") + toRaw(operation));
    badge->setTextFormat(Qt::PlainText);
    badge->setContentsMargins(8, 4, 8, 4);
    badge->setFont(Theme::font(Typo::meta));
    const QColor fill = Theme::color(Color::softSurface(0.06));
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; }")
                             .arg(fill.name(QColor::HexArgb))
                             .arg(badge->sizeHint().height() / 2));
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

} // namespace

AddonDataUseRow::AddonDataUseRow(const AddonDataUse &use, QWidget *parent)
    : QWidget(parent), m_use(use), m_title(new QLabel(localized(use.title), this)), m_operations(new QWidget(this))
{
    setObjectName(QStringLiteral("addon-data-use-") + use.id);
    setAccessibleName(localized(use.title));
    setAccessibleDescription(localized(use.purpose));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(Theme::font(Typo::bodyLarge, QFont::DemiBold));
    auto *badges = new QHBoxLayout(m_operations);
    badges->setContentsMargins(0, 0, 0, 0);
    badges->setSpacing(4);
    for (AddonDataOperation operation : use.operations)
        badges->addWidget(operationBadge(operation, m_operations));
    m_operations->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_header = new QBoxLayout(QBoxLayout::LeftToRight);
    m_header->setSpacing(12);
    m_header->addWidget(m_title, 1);
    m_header->addWidget(m_operations, 0, Qt::AlignTop);
    column->addLayout(m_header);

    auto *purpose = new QLabel(localized(use.purpose), this);
    purpose->setTextFormat(Qt::PlainText);
    purpose->setWordWrap(true);
    purpose->setFont(Theme::font(Typo::bodyLarge));
    column->addWidget(purpose);
    column->addWidget(new AddonSymbolLabel(locationSymbol(use.location), label(use.location), Typo::meta,
                                           Color::textSecondary(), true, this));
    column->addWidget(
        new AddonSymbolLabel(QString(), label(use.trigger), Typo::meta, Color::textSecondary(), true, this));
}

bool AddonDataUseRow::badgesBelowTitle() const
{
    return m_header->direction() == QBoxLayout::TopToBottom;
}

void AddonDataUseRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void AddonDataUseRow::arrange()
{
    // Beside the title when the title's one-line width, a gap of at least 8
    // points and the badges all fit; the badges never shrink or wrap.
    const int needed = m_title->fontMetrics().horizontalAdvance(m_title->text()) + 8
        + m_operations->sizeHint().width();
    const QBoxLayout::Direction direction = needed <= width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_header->direction() != direction) {
        m_header->setDirection(direction);
        m_header->setSpacing(direction == QBoxLayout::LeftToRight ? 12 : 8);
        m_header->setAlignment(m_operations, direction == QBoxLayout::LeftToRight ? Qt::AlignTop : Qt::AlignLeft);
    }
}
