#pragma once

#include "design/MonoDateRange.h"
#include "design/MonoDateStorage.h"
#include "platform/Clock.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class Hairline;
class MonoDatePicker;
class MonoDateTrigger;
class SecondaryButton;

// A pair of dates, start and end, shown as two boxes; the box being edited is
// highlighted and one month grid opens inline below the pair. With
// `clampOpposite` a pick that crosses the other end moves that end along.
class MonoDateRangeField : public QWidget
{
    Q_OBJECT
public:
    enum class Layout { horizontal, vertical };
    using Normalization = MonoDateRange::Normalization;
    using Endpoint = MonoDateRange::Endpoint;

    MonoDateRangeField(MonoDateStorage fromStorage, MonoDateStorage toStorage, const QString &fromTitle,
                       const QString &toTitle, const QString &placeholder, Layout layout,
                       Normalization normalization, QWidget *parent = nullptr,
                       std::shared_ptr<Clock> clock = Clock::system());

    std::optional<Endpoint> activeEndpoint() const { return m_active; }
    void setActiveEndpoint(std::optional<Endpoint> endpoint);

    // Stores a picked day for an endpoint, keeping the order when asked.
    void pick(const QDateTime &date, Endpoint endpoint);
    // The accessibility label of the calendar: "<title> date picker".
    QString pickerLabel(Endpoint endpoint) const;

    // The caller changed a stored date: show it.
    void refresh();

    MonoDateTrigger *field(Endpoint endpoint) const;
    MonoDatePicker *picker() const { return m_picker; }
    SecondaryButton *clearButton() const { return m_clear; }

private:
    const MonoDateStorage &storage(Endpoint endpoint) const;
    QString title(Endpoint endpoint) const;
    void rebuildCalendar();

    MonoDateStorage m_from;
    MonoDateStorage m_to;
    QString m_fromTitle;
    QString m_toTitle;
    Normalization m_normalization;
    std::shared_ptr<Clock> m_clock;
    std::optional<Endpoint> m_active;
    MonoDateTrigger *m_fromField;
    MonoDateTrigger *m_toField;
    QWidget *m_calendar = nullptr;
    QPointer<MonoDatePicker> m_picker;
    QPointer<SecondaryButton> m_clear;
    QBoxLayout *m_column;
};
