#include "design/views/MonoDateRangeField.h"

#include "design/views/Hairline.h"
#include "design/views/MonoDatePicker.h"
#include "design/views/MonoDateTrigger.h"
#include "design/views/SecondaryButton.h"
#include "domain/Localized.h"

#include <QBoxLayout>
#include <QHBoxLayout>

MonoDateRangeField::MonoDateRangeField(MonoDateStorage fromStorage, MonoDateStorage toStorage,
                                       const QString &fromTitle, const QString &toTitle,
                                       const QString &placeholder, Layout layout, Normalization normalization,
                                       QWidget *parent, std::shared_ptr<Clock> clock)
    : QWidget(parent)
    , m_from(std::move(fromStorage))
    , m_to(std::move(toStorage))
    , m_fromTitle(fromTitle)
    , m_toTitle(toTitle)
    , m_normalization(normalization)
    , m_clock(std::move(clock))
    , m_fromField(new MonoDateTrigger(fromTitle, placeholder, false, this))
    , m_toField(new MonoDateTrigger(toTitle, placeholder, false, this))
{
    setAccessibleName(localized(QStringLiteral("Date range")));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);

    auto *fields = new QBoxLayout(layout == Layout::horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    fields->setSpacing(8);
    fields->addWidget(m_fromField);
    fields->addWidget(m_toField);
    m_column->addLayout(fields);

    connect(m_fromField, &MonoDateTrigger::clicked, this,
            [this] { setActiveEndpoint(MonoDateRange::afterClick(m_active, Endpoint::from)); });
    connect(m_toField, &MonoDateTrigger::clicked, this,
            [this] { setActiveEndpoint(MonoDateRange::afterClick(m_active, Endpoint::to)); });
    refresh();
}

const MonoDateStorage &MonoDateRangeField::storage(Endpoint endpoint) const
{
    return endpoint == Endpoint::from ? m_from : m_to;
}

QString MonoDateRangeField::title(Endpoint endpoint) const
{
    return endpoint == Endpoint::from ? m_fromTitle : m_toTitle;
}

MonoDateTrigger *MonoDateRangeField::field(Endpoint endpoint) const
{
    return endpoint == Endpoint::from ? m_fromField : m_toField;
}

QString MonoDateRangeField::pickerLabel(Endpoint endpoint) const
{
    return localizedFormat(QStringLiteral("%@ date picker"), {localized(title(endpoint))});
}

void MonoDateRangeField::setActiveEndpoint(std::optional<Endpoint> endpoint)
{
    m_active = endpoint;
    rebuildCalendar();
    refresh();
}

void MonoDateRangeField::pick(const QDateTime &date, Endpoint endpoint)
{
    MonoDateRange::pick(date, endpoint, m_from, m_to, m_normalization, DayCalendar::current());
    refresh();
}

void MonoDateRangeField::refresh()
{
    m_fromField->setDate(m_from.selectedDate());
    m_toField->setDate(m_to.selectedDate());
    m_fromField->setActive(m_active == Endpoint::from);
    m_toField->setActive(m_active == Endpoint::to);
}

void MonoDateRangeField::rebuildCalendar()
{
    if (m_calendar) {
        m_column->removeWidget(m_calendar);
        m_calendar->hide();
        m_calendar->deleteLater(); // may hold the button whose click is being handled
        m_calendar = nullptr;
    }
    if (!m_active)
        return;
    const Endpoint endpoint = *m_active;
    m_calendar = new QWidget(this);
    auto *column = new QVBoxLayout(m_calendar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new Hairline(Hairline::Axis::horizontal, m_calendar));

    // An empty or switched-off end opens on today or on its kept date.
    const auto clock = m_clock;
    Binding<QDateTime> binding{[this, endpoint, clock] {
                                   return storage(endpoint).pickerDate(
                                       DayCalendar::current().startOfDay(clock->now()));
                               },
                               [this, endpoint](const QDateTime &date) { pick(date, endpoint); }};
    m_picker = new MonoDatePicker(binding, [this] { setActiveEndpoint(std::nullopt); }, m_calendar, m_clock);
    m_picker->setAccessibleName(pickerLabel(endpoint));
    column->addWidget(m_picker, 0, Qt::AlignHCenter);

    if (storage(endpoint).offersClear()) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        m_clear = new SecondaryButton(localizedFormat(QStringLiteral("Clear %@"), {localized(title(endpoint))}),
                                      Typo::meta, m_calendar);
        connect(m_clear, &QPushButton::clicked, this, [this, endpoint] {
            storage(endpoint).clear();
            setActiveEndpoint(std::nullopt);
        });
        row->addWidget(m_clear);
        column->addLayout(row);
    }
    m_column->addWidget(m_calendar);
}
