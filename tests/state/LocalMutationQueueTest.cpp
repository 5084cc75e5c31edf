#include "state/LocalMutationQueue.h"

#include "EventLoop.h"

#include <gtest/gtest.h>

#include <QPromise>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// An operation the test finishes by hand, so "the first one is slow" needs no
// real waiting.
struct ManualOperation
{
    std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();
    bool started = false;

    LocalMutationQueue::Operation operation(std::vector<QString> &log, QString name)
    {
        return [this, &log, name] {
            started = true;
            log.push_back(name + " started");
            promise->start();
            return promise->future();
        };
    }
    void succeed() { promise->finish(); }
    void fail(const char *message)
    {
        promise->setException(std::make_exception_ptr(std::runtime_error(message)));
        promise->finish();
    }
};

LocalMutationQueue::Operation immediate(std::vector<QString> &log, QString name)
{
    return [&log, name] {
        log.push_back(name + " started");
        return QtFuture::makeReadyFuture();
    };
}

TEST(LocalMutationQueueTest, RunsInSubmissionOrderAndWaitsForASlowPredecessor)
{
    LocalMutationQueue queue;
    std::vector<QString> log;
    ManualOperation slow;
    queue.enqueue(slow.operation(log, "first"), [&] { log.push_back("first done"); });
    queue.enqueue(immediate(log, "second"), [&] { log.push_back("second done"); });
    queue.enqueue(immediate(log, "third"), [&] { log.push_back("third done"); });
    EXPECT_TRUE(log.empty()) << "nothing runs inside enqueue";

    ASSERT_TRUE(processEventsUntil([&] { return slow.started; }));
    processEventsUntil([] { return false; }, 20);
    EXPECT_EQ(log, std::vector<QString>{"first started"}) << "the second waits for the first";

    slow.succeed();
    ASSERT_TRUE(processEventsUntil([&] { return queue.isIdle(); }));
    EXPECT_EQ(log, (std::vector<QString>{"first started", "first done", "second started", "second done",
                                         "third started", "third done"}));
}

TEST(LocalMutationQueueTest, AFailureReachesItsHandlerAndTheNextOperationStillRuns)
{
    LocalMutationQueue queue;
    std::vector<QString> log;
    ManualOperation failing;
    QString failure;
    queue.enqueue(immediate(log, "first"), [&] { log.push_back("first done"); });
    queue.enqueue(
        failing.operation(log, "second"), [&] { log.push_back("second done"); },
        [&](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &exception) {
                failure = QString::fromUtf8(exception.what());
            }
            log.push_back("second failed");
        });
    queue.enqueue(immediate(log, "third"), [&] { log.push_back("third done"); });

    ASSERT_TRUE(processEventsUntil([&] { return failing.started; }));
    failing.fail("disk full");
    ASSERT_TRUE(processEventsUntil([&] { return queue.isIdle(); }));
    EXPECT_EQ(failure, "disk full");
    EXPECT_EQ(log, (std::vector<QString>{"first started", "first done", "second started", "second failed",
                                         "third started", "third done"}));
}

TEST(LocalMutationQueueTest, AnOperationThatThrowsBeforeReturningCountsAsFailed)
{
    LocalMutationQueue queue;
    bool failed = false;
    bool nextRan = false;
    queue.enqueue([]() -> QFuture<void> { throw std::runtime_error("refused"); }, {},
                  [&](std::exception_ptr) { failed = true; });
    queue.enqueue([&] { nextRan = true; return QtFuture::makeReadyFuture(); });
    ASSERT_TRUE(processEventsUntil([&] { return queue.isIdle(); }));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(nextRan);
}

TEST(LocalMutationQueueTest, PerformSeesEveryEarlierWriteAndReturnsItsValueOrError)
{
    LocalMutationQueue queue;
    std::vector<QString> log;
    ManualOperation firstWrite;
    queue.enqueue(firstWrite.operation(log, "write 1"));
    queue.enqueue(immediate(log, "write 2"));
    QFuture<QString> read = queue.perform<QString>([&] {
        return QtFuture::makeReadyFuture(QString::number(log.size()) + " writes seen");
    });
    QFuture<void> failingRead = queue.perform<void>([]() -> QFuture<void> { throw std::runtime_error("gone"); });

    ASSERT_TRUE(processEventsUntil([&] { return firstWrite.started; }));
    EXPECT_FALSE(read.isFinished());
    firstWrite.succeed();
    ASSERT_TRUE(processEventsUntil([&] { return read.isFinished() && failingRead.isFinished(); }));
    EXPECT_EQ(read.result(), "2 writes seen");
    EXPECT_THROW(failingRead.waitForFinished(), std::runtime_error);
}

TEST(LocalMutationQueueTest, FlushWaitsAlsoForWorkQueuedWhileItWaits)
{
    LocalMutationQueue queue;
    std::vector<QString> log;
    EXPECT_TRUE(queue.flush().isFinished()) << "an idle queue flushes at once";

    std::vector<std::unique_ptr<ManualOperation>> operations;
    for (int index = 0; index < 5; ++index) {
        operations.push_back(std::make_unique<ManualOperation>());
        queue.enqueue(operations.back()->operation(log, QString::number(index)));
    }
    QFuture<void> flushed = queue.flush();
    ManualOperation late;
    for (int index = 0; index < 5; ++index) {
        ASSERT_TRUE(processEventsUntil([&] { return operations[index]->started; }));
        if (index == 2)
            queue.enqueue(late.operation(log, "late"));
        EXPECT_FALSE(flushed.isFinished());
        operations[index]->succeed();
    }
    ASSERT_TRUE(processEventsUntil([&] { return late.started; }));
    processEventsUntil([] { return false; }, 20);
    EXPECT_FALSE(flushed.isFinished()) << "work queued during the flush is waited for too";
    late.succeed();
    EXPECT_TRUE(processEventsUntil([&] { return flushed.isFinished(); }));
}

TEST(LocalMutationQueueTest, DroppingTheQueueStopsWorkNotYetStarted)
{
    std::vector<QString> log;
    ManualOperation running;
    bool secondRan = false;
    QFuture<void> flushed;
    {
        LocalMutationQueue queue;
        queue.enqueue(running.operation(log, "first"));
        queue.enqueue([&] { secondRan = true; return QtFuture::makeReadyFuture(); });
        flushed = queue.flush();
        ASSERT_TRUE(processEventsUntil([&] { return running.started; }));
    }
    running.succeed();
    processEventsUntil([] { return false; }, 20);
    EXPECT_FALSE(secondRan);
    EXPECT_TRUE(flushed.isFinished()) << "a flush waiting on a dropped queue is released";
}

} // namespace
