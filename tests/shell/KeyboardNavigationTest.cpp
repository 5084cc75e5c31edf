#include "shell/KeyboardNavigationFilter.h"

#include "QtPrinters.h"

#include <QListWidget>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using KeyboardNavigation::Key;
using KeyboardNavigation::Outcome;

// The view's side: the selection, what was scrolled to, how often Return ran.
struct ViewSide
{
    std::optional<QString> selected;
    QStringList scrolled;
    int activations = 0;

    KeyboardNavigation::Selection selection()
    {
        return {[this]() { return selected; }, [this](const std::optional<QString> &id) { selected = id; }};
    }
    KeyboardNavigation::List list(QList<QString> ids, bool withScroll = true, bool withActivate = true)
    {
        KeyboardNavigation::List list;
        list.ids = std::move(ids);
        list.selection = selection();
        if (withScroll)
            list.scrollTo = [this](const QString &id) { scrolled.append(id); };
        if (withActivate)
            list.activate = [this]() { ++activations; };
        return list;
    }
    KeyboardNavigation::Grid grid(QList<QList<QString>> columns)
    {
        KeyboardNavigation::Grid grid;
        grid.columns = std::move(columns);
        grid.selection = selection();
        grid.scrollTo = [this](const QString &id) { scrolled.append(id); };
        grid.activate = [this]() { ++activations; };
        return grid;
    }
};

struct Step
{
    std::optional<QString> before;
    Key key;
    Outcome outcome;
    std::optional<QString> after;
};

const QList<QString> kRows = {"a", "b", "c"};

TEST(KeyboardListNavigation, MovesStopAtTheEndsAndNeverWrap)
{
    const Step steps[] = {
        {std::nullopt, Key::down, Outcome::consumed, "a"},
        {std::nullopt, Key::j, Outcome::consumed, "a"},
        {std::nullopt, Key::up, Outcome::consumed, "c"},
        {std::nullopt, Key::k, Outcome::consumed, "c"},
        {"gone", Key::down, Outcome::consumed, "a"}, // a vanished selection counts as none
        {"a", Key::j, Outcome::consumed, "b"},
        {"b", Key::k, Outcome::consumed, "a"},
        {"c", Key::down, Outcome::consumed, "c"},
        {"a", Key::up, Outcome::consumed, "a"},
        {"b", Key::home, Outcome::consumed, "a"},
        {"b", Key::end, Outcome::consumed, "c"},
        {"b", Key::escape, Outcome::consumed, std::nullopt},
        {"gone", Key::escape, Outcome::consumed, std::nullopt},
        {std::nullopt, Key::escape, Outcome::passedOn, std::nullopt},
        {"b", Key::left, Outcome::passedOn, "b"},
    };
    for (const Step &step : steps) {
        ViewSide view;
        view.selected = step.before;
        EXPECT_EQ(view.list(kRows).handle(step.key), step.outcome) << step.before.value_or("-").toStdString();
        EXPECT_EQ(view.selected, step.after) << step.before.value_or("-").toStdString();
    }
}

TEST(KeyboardListNavigation, EmptyAndDisabledListsPassKeysOn)
{
    for (const Key key : {Key::up, Key::down, Key::j, Key::k, Key::home, Key::end, Key::returnKey, Key::escape}) {
        ViewSide view;
        EXPECT_EQ(view.list({}).handle(key), Outcome::passedOn);
        EXPECT_EQ(view.selected, std::nullopt);
    }

    for (const Key key : {Key::up, Key::down, Key::j, Key::k, Key::returnKey, Key::escape}) {
        ViewSide view;
        view.selected = "b";
        KeyboardNavigation::List list = view.list(kRows);
        list.isEnabled = false;
        EXPECT_EQ(list.handle(key), Outcome::passedOn);
        EXPECT_EQ(view.selected, "b");
        EXPECT_EQ(view.activations, 0);
    }
    // Home and end do not ask whether the list is enabled.
    ViewSide view;
    KeyboardNavigation::List list = view.list(kRows);
    list.isEnabled = false;
    EXPECT_EQ(list.handle(Key::end), Outcome::consumed);
    EXPECT_EQ(view.selected, "c");
    EXPECT_EQ(list.handle(Key::home), Outcome::consumed);
    EXPECT_EQ(view.selected, "a");
}

TEST(KeyboardListNavigation, ReturnActivatesOnlyASelection)
{
    ViewSide view;
    EXPECT_EQ(view.list(kRows).handle(Key::returnKey), Outcome::passedOn) << "no selection";
    view.selected = "b";
    EXPECT_EQ(view.list(kRows, true, false).handle(Key::returnKey), Outcome::passedOn) << "no action";
    EXPECT_EQ(view.list(kRows).handle(Key::returnKey), Outcome::consumed);
    EXPECT_EQ(view.activations, 1);
}

TEST(KeyboardListNavigation, ScrollsToTheNewSelectionOnlyWhenItCan)
{
    ViewSide view;
    view.list(kRows).handle(Key::down);
    view.list(kRows).handle(Key::down);
    view.list(kRows).handle(Key::end);
    view.list(kRows).handle(Key::down); // at the end: nothing moves, nothing scrolls
    EXPECT_EQ(view.scrolled, QStringList({"a", "b", "c"}));

    ViewSide unscrolled;
    EXPECT_EQ(unscrolled.list(kRows, false).handle(Key::down), Outcome::consumed);
    EXPECT_EQ(unscrolled.selected, "a");
}

const QList<QList<QString>> kColumns = {{"a1", "a2", "a3"}, {}, {"c1"}};

TEST(KeyboardGridNavigation, MovesByRowsAndColumnsSkippingEmptyColumns)
{
    const Step steps[] = {
        {"a2", Key::right, Outcome::consumed, "c1"}, // empty column skipped, row clamped
        {"c1", Key::left, Outcome::consumed, "a1"},
        {"a3", Key::down, Outcome::consumed, "a3"},
        {"a1", Key::up, Outcome::consumed, "a1"},
        {"a1", Key::j, Outcome::consumed, "a2"},
        {"a2", Key::k, Outcome::consumed, "a1"},
        {"c1", Key::right, Outcome::consumed, "c1"},
        {"a1", Key::left, Outcome::consumed, "a1"},
        {"a1", Key::home, Outcome::passedOn, "a1"},
        {"a1", Key::escape, Outcome::consumed, std::nullopt},
        {std::nullopt, Key::escape, Outcome::passedOn, std::nullopt},
    };
    for (const Step &step : steps) {
        ViewSide view;
        view.selected = step.before;
        EXPECT_EQ(view.grid(kColumns).handle(step.key), step.outcome) << step.before.value_or("-").toStdString();
        EXPECT_EQ(view.selected, step.after) << step.before.value_or("-").toStdString();
    }
}

TEST(KeyboardGridNavigation, WithoutAPositionAnyMoveSelectsTheFirstElement)
{
    for (const Key key : {Key::down, Key::j, Key::up, Key::k, Key::right, Key::left}) {
        ViewSide view;
        view.selected = "gone";
        EXPECT_EQ(view.grid({{}, {"b1", "b2"}}).handle(key), Outcome::consumed);
        EXPECT_EQ(view.selected, "b1");

        ViewSide empty;
        EXPECT_EQ(empty.grid({{}, {}}).handle(key), Outcome::passedOn);
        EXPECT_EQ(empty.selected, std::nullopt);
    }
    ViewSide view;
    view.selected = "c1";
    EXPECT_EQ(view.grid(kColumns).position(), std::make_optional(std::make_pair(2, 0)));
    EXPECT_EQ(view.grid(kColumns).handle(Key::returnKey), Outcome::consumed);
    EXPECT_EQ(view.activations, 1);
}

// The filter on a real list widget: keys typed into it, or into a field
// inside it that does not take them, reach the rules; others pass by.
TEST(KeyboardNavigationFilter, RoutesKeysFromTheWidgetAndItsChildren)
{
    QWidget panel;
    auto *layout = new QVBoxLayout(&panel);
    auto *field = new QLineEdit(&panel);
    layout->addWidget(field);
    ViewSide view;
    bool enabled = true;
    KeyboardNavigationFilter *filter = KeyboardNavigationFilter::installList(&panel, [&]() {
        KeyboardNavigation::List list = view.list(kRows);
        list.isEnabled = enabled;
        return list;
    });
    EXPECT_EQ(panel.focusPolicy(), Qt::StrongFocus);

    QTest::keyClick(&panel, Qt::Key_Down);
    QTest::keyClick(&panel, Qt::Key_J);
    EXPECT_EQ(view.selected, "b");
    QTest::keyClick(&panel, Qt::Key_J, Qt::ShiftModifier); // not a plain j
    QTest::keyClick(&panel, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(view.selected, "b");
    QTest::keyClick(&panel, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(view.activations, 1);

    // The field takes letters itself; arrows it does not use travel up.
    QTest::keyClick(field, Qt::Key_K);
    EXPECT_EQ(field->text(), "k");
    EXPECT_EQ(view.selected, "b");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(view.selected, std::nullopt);

    enabled = false;
    filter->setFocusable(false);
    EXPECT_EQ(panel.focusPolicy(), Qt::NoFocus);
    QTest::keyClick(&panel, Qt::Key_Down);
    EXPECT_EQ(view.selected, std::nullopt);
    QTest::keyClick(&panel, Qt::Key_End);
    EXPECT_EQ(view.selected, "c");
}

TEST(KeyboardNavigationFilter, DrivesAListWidgetsCurrentRow)
{
    QListWidget widget;
    widget.addItems({"a", "b", "c"});
    const auto rowOf = [&widget](const QString &id) { return widget.findItems(id, Qt::MatchExactly).value(0); };
    KeyboardNavigationFilter::installList(&widget, [&]() {
        KeyboardNavigation::List list;
        for (int row = 0; row < widget.count(); ++row)
            list.ids.append(widget.item(row)->text());
        list.selection.get = [&]() -> std::optional<QString> {
            if (!widget.currentItem() || !widget.currentItem()->isSelected())
                return std::nullopt;
            return widget.currentItem()->text();
        };
        list.selection.set = [&](const std::optional<QString> &id) {
            if (id)
                widget.setCurrentItem(rowOf(*id));
            else
                widget.clearSelection();
        };
        return list;
    });
    QTest::keyClick(&widget, Qt::Key_Up);
    EXPECT_EQ(widget.currentRow(), 2);
    QTest::keyClick(&widget, Qt::Key_Down);
    EXPECT_EQ(widget.currentRow(), 2) << "stays on the last row instead of wrapping";
    QTest::keyClick(&widget, Qt::Key_K);
    EXPECT_EQ(widget.currentRow(), 1);
    QTest::keyClick(&widget, Qt::Key_Escape);
    EXPECT_TRUE(widget.selectedItems().isEmpty());
}

} // namespace
