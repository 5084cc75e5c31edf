#include "design/views/MonoDatePopover.h"

#include "design/views/LiteralMenuText.h"
#include "design/views/MonoDatePicker.h"
#include "design/views/SecondaryButton.h"
#include "design/views/SectionHeader.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"

#include <QPainter>
#include <QVBoxLayout>

MonoDatePopover::MonoDatePopover(const QString &title, std::optional<QDateTime> date,
                                 std::function<void(std::optional<QDateTime>)> onChange, Options options,
                                 QWidget *parent, std::shared_ptr<Clock> clock)
    : QWidget(parent)
    , m_draft(std::make_shared<QDateTime>(date.value_or(DayCalendar::current().startOfDay(clock->now()))))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(new SectionHeader(title, SectionHeader::Voice::card, std::nullopt, this));

    // A pick lands in the draft and reaches the caller at once; then the
    // popover closes.
    Binding<QDateTime> draftBinding{[draft = m_draft] { return *draft; },
                                    [draft = m_draft, onChange](const QDateTime &value) {
                                        *draft = value;
                                        if (onChange)
                                            onChange(value);
                                    }};
    m_picker = new MonoDatePicker(draftBinding, options.dismiss, this, clock);
    column->addWidget(m_picker, 0, Qt::AlignHCenter);

    if (options.extraOptionTitle && options.onExtraOption) {
        m_extra = new SecondaryButton(literalMenuText(*options.extraOptionTitle), Typo::meta, this);
        connect(m_extra, &QPushButton::clicked, this, [extra = options.onExtraOption, dismiss = options.dismiss] {
            extra();
            if (dismiss)
                dismiss();
        });
        column->addWidget(m_extra, 0, Qt::AlignHCenter);
    }
    if (options.clearable && date) {
        m_clear = new SecondaryButton(localized(QStringLiteral("Clear Date")), Typo::meta, this);
        connect(m_clear, &QPushButton::clicked, this, [onChange, dismiss = options.dismiss] {
            if (onChange)
                onChange(std::nullopt);
            if (dismiss)
                dismiss();
        });
        column->addWidget(m_clear, 0, Qt::AlignHCenter);
    }
}

void MonoDatePopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Color::cardBg()));
}
