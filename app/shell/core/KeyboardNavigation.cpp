#include "shell/core/KeyboardNavigation.h"

namespace KeyboardNavigation {

namespace {

Outcome jumpTo(const Selection &selection, const ScrollTo &scrollTo, const QString &id)
{
    selection.set(id);
    if (scrollTo)
        scrollTo(id);
    return Outcome::consumed;
}

Outcome activateSelection(const Selection &selection, const std::function<void()> &activate)
{
    if (!selection.get() || !activate)
        return Outcome::passedOn;
    activate();
    return Outcome::consumed;
}

// Escape without a selection is passed on, so that an enclosing view's own
// escape handling still works.
Outcome clearSelection(const Selection &selection)
{
    if (!selection.get())
        return Outcome::passedOn;
    selection.set(std::nullopt);
    return Outcome::consumed;
}

} // namespace

Outcome List::handle(Key key) const
{
    switch (key) {
    case Key::down:
    case Key::j:
        return move(+1);
    case Key::up:
    case Key::k:
        return move(-1);
    // Home and end do not look at isEnabled.
    case Key::home:
        return jump(ids.isEmpty() ? std::nullopt : std::optional<QString>(ids.first()));
    case Key::end:
        return jump(ids.isEmpty() ? std::nullopt : std::optional<QString>(ids.last()));
    case Key::returnKey:
        return isEnabled ? activateSelection(selection, activate) : Outcome::passedOn;
    case Key::escape:
        return isEnabled ? clearSelection(selection) : Outcome::passedOn;
    case Key::right:
    case Key::left:
        return Outcome::passedOn;
    }
    return Outcome::passedOn;
}

Outcome List::jump(const std::optional<QString> &id) const
{
    if (!id)
        return Outcome::passedOn;
    return jumpTo(selection, scrollTo, *id);
}

Outcome List::move(int delta) const
{
    if (!isEnabled || ids.isEmpty())
        return Outcome::passedOn;
    const std::optional<QString> current = selection.get();
    const qsizetype index = current ? ids.indexOf(*current) : -1;
    if (index < 0)
        return jump(delta < 1 ? ids.last() : ids.first());
    const qsizetype target = index + delta;
    // The selection stops at the ends; it never wraps.
    if (target < 0 || target >= ids.size())
        return Outcome::consumed;
    return jump(ids.at(target));
}

Outcome Grid::handle(Key key) const
{
    switch (key) {
    case Key::down:
    case Key::j:
        return moveRows(+1);
    case Key::up:
    case Key::k:
        return moveRows(-1);
    case Key::right:
        return moveColumns(+1);
    case Key::left:
        return moveColumns(-1);
    case Key::returnKey:
        return activateSelection(selection, activate);
    case Key::escape:
        return clearSelection(selection);
    case Key::home:
    case Key::end:
        return Outcome::passedOn;
    }
    return Outcome::passedOn;
}

std::optional<std::pair<int, int>> Grid::position() const
{
    const std::optional<QString> current = selection.get();
    if (!current)
        return std::nullopt;
    for (qsizetype column = 0; column < columns.size(); ++column) {
        const qsizetype row = columns.at(column).indexOf(*current);
        if (row >= 0)
            return std::make_pair(static_cast<int>(column), static_cast<int>(row));
    }
    return std::nullopt;
}

Outcome Grid::jump(const QString &id) const
{
    return jumpTo(selection, scrollTo, id);
}

Outcome Grid::selectFirst() const
{
    for (const QList<QString> &column : columns) {
        if (!column.isEmpty())
            return jump(column.first());
    }
    return Outcome::passedOn;
}

Outcome Grid::moveRows(int delta) const
{
    const std::optional<std::pair<int, int>> at = position();
    if (!at)
        return selectFirst();
    const QList<QString> &column = columns.at(at->first);
    const int target = at->second + delta;
    if (target < 0 || target >= column.size())
        return Outcome::consumed;
    return jump(column.at(target));
}

Outcome Grid::moveColumns(int delta) const
{
    const std::optional<std::pair<int, int>> at = position();
    if (!at)
        return selectFirst();
    int target = at->first + delta;
    // Empty columns are skipped.
    while (target >= 0 && target < columns.size() && columns.at(target).isEmpty())
        target += delta;
    if (target < 0 || target >= columns.size())
        return Outcome::consumed;
    const QList<QString> &column = columns.at(target);
    const int row = std::min(at->second, static_cast<int>(column.size()) - 1);
    return jump(column.at(row));
}

} // namespace KeyboardNavigation
