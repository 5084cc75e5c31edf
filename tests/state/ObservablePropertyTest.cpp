#include "state/ObservableProperty.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <set>

TEST(ObservableProperty, EqualWriteRunsTheHandlerWithoutNotifying)
{
    ObservableProperty<QString> name(QStringLiteral("inbox"));
    int handlerRuns = 0;
    QString seenPrevious;
    name.setChangeHandler([&](const QString &previous) {
        ++handlerRuns;
        seenPrevious = previous;
    });
    QSignalSpy spy(name.notifier(), &PropertyNotifier::changed);

    name.set(QStringLiteral("inbox"));
    EXPECT_EQ(handlerRuns, 1);
    EXPECT_EQ(spy.count(), 0);

    name.set(QStringLiteral("sentitems"));
    EXPECT_EQ(handlerRuns, 2);
    EXPECT_EQ(seenPrevious, QStringLiteral("inbox"));
    EXPECT_EQ(name.get(), QStringLiteral("sentitems"));
    EXPECT_EQ(spy.count(), 1);
}

TEST(ObservableProperty, OptionalRequestSetTwiceNotifiesOnce)
{
    ObservableProperty<std::optional<int>> request;
    QSignalSpy spy(request.notifier(), &PropertyNotifier::changed);
    request.set(7);
    request.set(7);
    EXPECT_EQ(spy.count(), 1);
    request.set(std::nullopt);
    EXPECT_EQ(spy.count(), 2);
}

TEST(ObservableProperty, InPlaceMutationAlwaysNotifiesAndRunsTheHandler)
{
    ObservableProperty<std::set<QString>> tags;
    int handlerRuns = 0;
    tags.setChangeHandler([&](const std::set<QString> &) { ++handlerRuns; });
    QSignalSpy spy(tags.notifier(), &PropertyNotifier::changed);

    tags.mutate([](std::set<QString> &value) { value.insert(QStringLiteral("Grant")); });
    tags.mutate([](std::set<QString> &value) { value.insert(QStringLiteral("Grant")); }); // already there
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(handlerRuns, 2);
    EXPECT_EQ(tags.get().size(), 1u);
}

TEST(ObservableProperty, RestoreIsSilent)
{
    ObservableProperty<int> count;
    bool handled = false;
    count.setChangeHandler([&](const int &) { handled = true; });
    QSignalSpy spy(count.notifier(), &PropertyNotifier::changed);
    count.restore(5);
    EXPECT_EQ(count.get(), 5);
    EXPECT_FALSE(handled);
    EXPECT_EQ(spy.count(), 0);
}

TEST(ObservableProperty, ObserversSeeTheNewValueAndTheHandlerHasRunByThen)
{
    ObservableProperty<int> value(1);
    QStringList events;
    value.setChangeHandler([&](const int &previous) { events << QStringLiteral("handler %1").arg(previous); });
    QObject context;
    value.onChanged(&context, [&] { events << QStringLiteral("observer %1").arg(value.get()); });
    value.set(2);
    EXPECT_EQ(events, QStringList({QStringLiteral("handler 1"), QStringLiteral("observer 2")}));
}
