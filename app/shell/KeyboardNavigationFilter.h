#pragma once

#include "shell/core/KeyboardNavigation.h"

#include <QObject>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

// Gives a list widget arrow-key navigation: installed on the widget,
// it turns the navigation keys that reach it (from itself or a focused child
// that did not take them) into the moves of KeyboardNavigation, and lets the
// keys the rules pass on travel on. The rules are asked for afresh at every
// key, so they always see the view's current identifiers and selection.
class KeyboardNavigationFilter : public QObject
{
    Q_OBJECT
public:
    static KeyboardNavigationFilter *installList(QWidget *target, std::function<KeyboardNavigation::List()> list);

    // A list that takes no part in navigation cannot take focus itself; keys
    // from a focused child still reach the rules.
    void setFocusable(bool focusable);

    // The navigation key of a key event; none for other keys or combinations
    // (j and k only as plain letters, Return and Escape without modifiers).
    static std::optional<KeyboardNavigation::Key> navigationKey(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Handler = std::function<KeyboardNavigation::Outcome(KeyboardNavigation::Key)>;
    KeyboardNavigationFilter(QWidget *target, Handler handler);

    QWidget *m_target;
    Handler m_handler;
};
