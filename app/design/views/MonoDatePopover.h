#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class MonoDatePicker;
class SecondaryButton;

// The content of a popover built around the month grid: a title, the grid,
// an optional extra action and an optional "Clear Date" button. The caller
// owns the popover and passes the action that closes it. Every picked day
// goes to `onChange` at once; clearing sends no date.
class MonoDatePopover : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool clearable = false;
        std::function<void()> dismiss;
        std::optional<QString> extraOptionTitle; // shown verbatim
        std::function<void()> onExtraOption;
    };

    MonoDatePopover(const QString &title, std::optional<QDateTime> date,
                    std::function<void(std::optional<QDateTime>)> onChange, Options options,
                    QWidget *parent = nullptr, std::shared_ptr<Clock> clock = Clock::system());

    QDateTime draft() const { return *m_draft; }
    MonoDatePicker *picker() const { return m_picker; }
    SecondaryButton *extraButton() const { return m_extra; }
    SecondaryButton *clearButton() const { return m_clear; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<QDateTime> m_draft;
    MonoDatePicker *m_picker = nullptr;
    SecondaryButton *m_extra = nullptr;
    SecondaryButton *m_clear = nullptr;
};
