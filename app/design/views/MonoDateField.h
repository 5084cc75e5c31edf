#pragma once

#include "design/MonoDateStorage.h"
#include "platform/Clock.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class MonoDatePicker;
class MonoDateTrigger;
class SecondaryButton;

// One labelled date: a box that opens a popover below it with a title, the
// month grid and, where the date may be removed, "Clear Date". Dates are only
// ever picked in the calendar, never typed.
class MonoDateField : public QWidget
{
    Q_OBJECT
public:
    enum class Density { regular, compact };

    MonoDateField(const QString &title, const QString &placeholder, Density density, MonoDateStorage storage,
                  QWidget *parent = nullptr, std::shared_ptr<Clock> clock = Clock::system());
    ~MonoDateField() override;

    bool isPresented() const { return m_popup != nullptr; }
    void setPresented(bool presented);

    // The caller changed the stored date: show it.
    void refresh();

    MonoDateTrigger *trigger() const { return m_trigger; }
    // While presented: the popover's grid and its clear button (when offered).
    MonoDatePicker *picker() const;
    SecondaryButton *clearButton() const;
    QWidget *popover() const { return m_popup; }

private:
    void open();
    QWidget *buildEditor(QWidget *parent);

    QString m_title;
    MonoDateStorage m_storage;
    std::shared_ptr<Clock> m_clock;
    MonoDateTrigger *m_trigger;
    QPointer<QWidget> m_popup;
    QPointer<MonoDatePicker> m_picker;
    QPointer<SecondaryButton> m_clear;
};
