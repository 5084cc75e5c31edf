#include "design/views/MonoDateField.h"

#include "design/views/MonoDatePicker.h"
#include "design/views/MonoDateTrigger.h"
#include "design/views/SecondaryButton.h"
#include "design/views/SectionHeader.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The popover: a popup window that closes on a click outside it. A click on
// the field's own box closes it without reaching the box again, so that the
// second click on the box does not reopen it.
class DateFieldPopup : public QWidget
{
public:
    DateFieldPopup(QWidget *anchor, std::function<void()> closed)
        : QWidget(anchor, Qt::Popup)
        , m_anchor(anchor)
        , m_closed(std::move(closed))
    {
        setAttribute(Qt::WA_DeleteOnClose);
    }

    // The field is going away: no more news about closing.
    void detach() { m_closed = nullptr; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint onAnchor = m_anchor->mapFromGlobal(event->globalPosition().toPoint());
        if (!rect().contains(event->position().toPoint()) && m_anchor->rect().contains(onAnchor))
            setAttribute(Qt::WA_NoMouseReplay);
        QWidget::mousePressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::color(Color::cardBg()));
        painter.setPen(Theme::color(Color::controlOutline()));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    void hideEvent(QHideEvent *event) override
    {
        QWidget::hideEvent(event);
        if (m_closed)
            std::exchange(m_closed, nullptr)();
    }

private:
    QWidget *m_anchor;
    std::function<void()> m_closed;
};

} // namespace

MonoDateField::MonoDateField(const QString &title, const QString &placeholder, Density density,
                             MonoDateStorage storage, QWidget *parent, std::shared_ptr<Clock> clock)
    : QWidget(parent)
    , m_title(title)
    , m_storage(std::move(storage))
    , m_clock(std::move(clock))
    , m_trigger(new MonoDateTrigger(title, placeholder, density == Density::compact, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_trigger);
    setSizePolicy(m_trigger->sizePolicy());
    connect(m_trigger, &MonoDateTrigger::clicked, this, [this] { setPresented(!isPresented()); });
    refresh();
}

MonoDateField::~MonoDateField()
{
    if (m_popup) {
        static_cast<DateFieldPopup *>(m_popup.data())->detach();
        delete m_popup.data();
    }
}

MonoDatePicker *MonoDateField::picker() const
{
    return m_picker;
}

SecondaryButton *MonoDateField::clearButton() const
{
    return m_clear;
}

void MonoDateField::refresh()
{
    m_trigger->setDate(m_storage.selectedDate());
    m_trigger->setActive(isPresented());
}

void MonoDateField::setPresented(bool presented)
{
    if (presented == isPresented())
        return;
    if (presented) {
        open();
    } else {
        m_popup->close();
    }
}

void MonoDateField::open()
{
    auto *popup = new DateFieldPopup(m_trigger->box(), [this] {
        m_popup = nullptr;
        refresh();
    });
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildEditor(popup));
    m_popup = popup;
    popup->adjustSize();
    // Opens below the box, its arrow edge on the box's bottom edge.
    popup->move(m_trigger->box()->mapToGlobal(QPoint(0, m_trigger->box()->height())));
    popup->show();
    refresh();
}

QWidget *MonoDateField::buildEditor(QWidget *parent)
{
    auto *editor = new QWidget(parent);
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(new SectionHeader(m_title, SectionHeader::Voice::card, std::nullopt, editor));

    const auto clock = m_clock;
    Binding<QDateTime> selection{
        [storage = m_storage, clock] {
            return storage.pickerDate(DayCalendar::current().startOfDay(clock->now()));
        },
        [this](const QDateTime &date) {
            m_storage.select(date, DayCalendar::current());
            refresh();
        }};
    m_picker = new MonoDatePicker(selection, [this] { setPresented(false); }, editor, m_clock);
    column->addWidget(m_picker);

    if (m_storage.offersClear()) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        m_clear = new SecondaryButton(localized(QStringLiteral("Clear Date")), Typo::meta, editor);
        m_clear->setAccessibleName(localizedFormat(QStringLiteral("Clear %@"), {localized(m_title)}));
        connect(m_clear, &QPushButton::clicked, this, [this] {
            m_storage.clear();
            refresh();
            setPresented(false);
        });
        row->addWidget(m_clear);
        column->addLayout(row);
    }
    return editor;
}
