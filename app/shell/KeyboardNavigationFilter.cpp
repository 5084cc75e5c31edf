#include "shell/KeyboardNavigationFilter.h"

#include <QKeyEvent>
#include <QWidget>

using KeyboardNavigation::Key;
using KeyboardNavigation::Outcome;

KeyboardNavigationFilter::KeyboardNavigationFilter(QWidget *target, Handler handler)
    : QObject(target)
    , m_target(target)
    , m_handler(std::move(handler))
{
    // Focusable without the focus frame: the selection itself shows where
    // the keyboard is.
    target->setAttribute(Qt::WA_MacShowFocusRect, false);
    setFocusable(true);
    target->installEventFilter(this);
}

KeyboardNavigationFilter *KeyboardNavigationFilter::installList(QWidget *target,
                                                                std::function<KeyboardNavigation::List()> list)
{
    Q_ASSERT(target && list);
    auto *filter = new KeyboardNavigationFilter(target, [list](Key key) { return list().handle(key); });
    filter->setFocusable(list().isEnabled);
    return filter;
}

void KeyboardNavigationFilter::setFocusable(bool focusable)
{
    m_target->setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
}

std::optional<Key> KeyboardNavigationFilter::navigationKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Down:
        return Key::down;
    case Qt::Key_Up:
        return Key::up;
    case Qt::Key_Right:
        return Key::right;
    case Qt::Key_Left:
        return Key::left;
    case Qt::Key_Home:
        return Key::home;
    case Qt::Key_End:
        return Key::end;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::returnKey;
    case Qt::Key_Escape:
        return Key::escape;
    case Qt::Key_J:
        return Key::j;
    case Qt::Key_K:
        return Key::k;
    default:
        return std::nullopt;
    }
}

bool KeyboardNavigationFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const std::optional<Key> key = navigationKey(*keyEvent);
    if (!key)
        return false;
    if (m_handler(*key) == Outcome::consumed) {
        keyEvent->accept();
        return true;
    }
    // Passed on: the widget's own handling and then its parents see it.
    return false;
}
