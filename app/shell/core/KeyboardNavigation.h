#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Arrow-key navigation with a single selection for a vertical list of rows and
// for a set of columns (a board, a tile grid). The rules own no data: the view
// hands over its identifiers in display order, reads and writes its selection
// through the two functions, and may pass a way to scroll a row into view and
// an action for Return. Each key answers whether it was consumed; a key passed
// on goes to the next handler (a text field, an enclosing view, a menu).
namespace KeyboardNavigation {

enum class Key {
    down,
    j,
    up,
    k,
    home,
    end,
    right,
    left,
    returnKey,
    escape,
};

enum class Outcome {
    consumed,
    passedOn,
};

// The view's selection (no selection = nullopt), read and written through it.
struct Selection
{
    std::function<std::optional<QString>()> get;
    std::function<void(const std::optional<QString> &)> set;
};

// Centres the row with this identifier in the enclosing scroll view with a
// short ease-out animation; absent: nothing scrolls.
using ScrollTo = std::function<void(const QString &)>;

struct List
{
    QList<QString> ids;
    Selection selection;
    ScrollTo scrollTo;
    std::function<void()> activate;
    bool isEnabled = true;

    Outcome handle(Key key) const;

private:
    Outcome move(int delta) const;
    Outcome jump(const std::optional<QString> &id) const;
};

struct Grid
{
    // Top to bottom; a column may be empty.
    QList<QList<QString>> columns;
    Selection selection;
    ScrollTo scrollTo;
    std::function<void()> activate;

    Outcome handle(Key key) const;

    // (column, row) of the selection: the first column holding it and the
    // first place in that column; none without a selection or when no column
    // holds it.
    std::optional<std::pair<int, int>> position() const;

private:
    Outcome moveRows(int delta) const;
    Outcome moveColumns(int delta) const;
    Outcome selectFirst() const;
    Outcome jump(const QString &id) const;
};

} // namespace KeyboardNavigation
