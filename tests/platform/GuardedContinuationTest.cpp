#include "platform/GuardedContinuation.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>

#include <gtest/gtest.h>

#include <memory>

namespace {

void processPostedCalls()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TEST(GuardedContinuationTest, RunsWhileTheOwnerLivesAndPassesTheValueOn)
{
    QObject owner;
    QPromise<int> promise;
    QFuture<int> chained = promise.future().then(Continuation::host(),
                                                 Continuation::guarded(&owner, [](int value) { return value * 2; }));
    promise.start();
    promise.addResult(21);
    promise.finish();
    processPostedCalls();
    ASSERT_TRUE(chained.isFinished());
    EXPECT_EQ(chained.result(), 42);
}

TEST(GuardedContinuationTest, AnOwnerDestroyedFirstRunsNothingAndFailsTheChain)
{
    auto owner = std::make_unique<QObject>();
    QPromise<int> promise;
    bool ran = false;
    bool laterRan = false;
    QFuture<void> chained = promise.future()
                                .then(Continuation::host(),
                                      Continuation::guarded(owner.get(), [&](int) { ran = true; }))
                                .then([&] { laterRan = true; });
    owner.reset();
    promise.start();
    promise.addResult(1);
    promise.finish();
    processPostedCalls();
    EXPECT_THROW(chained.waitForFinished(), ContextDestroyed);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(laterRan);
}

} // namespace
