#pragma once

#include <QObject>

#include <functional>
#include <utility>

// The signal half of an observable property: views connect to changed() to
// redraw. One small QObject per property keeps the property itself a plain
// template member of its feature state class.
class PropertyNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

// One observable property of the application state, following the state's
// write rule:
//  - writing a value equal to the current one stores it and runs the change
//    handler (persistence and other side effects run again) but notifies no one;
//  - writing a different value stores it, runs the handler, then notifies once;
//  - an in-place mutation always runs the handler and notifies;
//  - restore() (construction only) stores without handler or notification.
// Equality is the value type's operator== (identity for pointers). Main thread
// only, like the state that owns it.
template<typename T>
class ObservableProperty
{
public:
    // Runs after the value was stored; receives the previous value and reads
    // the new one through get().
    using ChangeHandler = std::function<void(const T &previous)>;

    explicit ObservableProperty(T initial = T{})
        : m_value(std::move(initial))
    {
    }
    ObservableProperty(const ObservableProperty &) = delete;
    ObservableProperty &operator=(const ObservableProperty &) = delete;

    const T &get() const { return m_value; }
    const T &operator()() const { return m_value; }

    void set(T value)
    {
        const bool unchanged = (m_value == value);
        T previous = std::exchange(m_value, std::move(value));
        if (m_handler)
            m_handler(previous);
        if (!unchanged)
            emit m_notifier.changed();
    }

    // Changes the value in place (insert into a set, increment a counter).
    template<typename Mutation>
    void mutate(Mutation &&mutation)
    {
        T previous = m_value;
        std::forward<Mutation>(mutation)(m_value);
        if (m_handler)
            m_handler(previous);
        emit m_notifier.changed();
    }

    // Stores a value read back at construction: no handler, no notification.
    void restore(T value) { m_value = std::move(value); }

    void setChangeHandler(ChangeHandler handler) { m_handler = std::move(handler); }

    PropertyNotifier *notifier() { return &m_notifier; }

    // Calls `slot` on `context`'s thread after every notifying write.
    template<typename Slot>
    QMetaObject::Connection onChanged(const QObject *context, Slot &&slot)
    {
        return QObject::connect(&m_notifier, &PropertyNotifier::changed, context, std::forward<Slot>(slot));
    }

private:
    T m_value;
    ChangeHandler m_handler;
    PropertyNotifier m_notifier;
};
