#include "update/AppTerminationCoordinator.h"

#include "FakeClock.h"
#include "ManualDelayScheduler.h"

#include <QCoreApplication>
#include <QPromise>

#include <gtest/gtest.h>

namespace {

class AppTerminationCoordinatorTest : public ::testing::Test
{
protected:
    static void deliver()
    {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }

    static AppTerminationCoordinator::AdmissionHandler answering(std::optional<QString> answer, int *asked = nullptr)
    {
        return [answer, asked] {
            if (asked)
                ++*asked;
            return QtFuture::makeReadyFuture(answer);
        };
    }

    // A flush that ends when the test says so.
    struct PendingFlush
    {
        std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();
        int started = 0;
        AppTerminationCoordinator::FlushHandler handler()
        {
            return [this] {
                ++started;
                promise->start();
                return promise->future();
            };
        }
        void finish() { promise->finish(); }
    };

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ManualDelayScheduler> scheduler = std::make_shared<ManualDelayScheduler>(clock);
    AppTerminationCoordinator coordinator{scheduler};
};

TEST_F(AppTerminationCoordinatorTest, TheFirstRefusalWinsAndAReRegistrationReplacesItsEntry)
{
    const QUuid session = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    int laterAsked = 0;
    coordinator.registerAdmission(session, QStringLiteral("collaboration access"),
                                  answering(QStringLiteral("old session refuses")));
    coordinator.registerAdmission(other, QStringLiteral("other"), answering(QStringLiteral("second"), &laterAsked));

    std::optional<QString> answer;
    coordinator.terminationAdmissionFailure().then([&](const std::optional<QString> &a) { answer = a; });
    deliver();
    EXPECT_EQ(answer, QStringLiteral("old session refuses"));
    EXPECT_EQ(laterAsked, 0);

    // An account switch registers the new session under the same key.
    coordinator.registerAdmission(session, QStringLiteral("collaboration access"), answering(std::nullopt));
    EXPECT_EQ(coordinator.admissionNames(), (QStringList{QStringLiteral("collaboration access"), QStringLiteral("other")}));
    answer.reset();
    coordinator.terminationAdmissionFailure().then([&](const std::optional<QString> &a) { answer = a; });
    deliver();
    EXPECT_EQ(answer, QStringLiteral("second"));

    coordinator.unregister(other);
    bool admitted = false;
    coordinator.terminationAdmissionFailure().then([&](const std::optional<QString> &a) { admitted = !a; });
    deliver();
    EXPECT_TRUE(admitted);
}

TEST_F(AppTerminationCoordinatorTest, AFailingCheckAdmits)
{
    coordinator.registerAdmission(QUuid::createUuid(), QStringLiteral("broken"), [] {
        return QtFuture::makeExceptionalFuture<std::optional<QString>>(std::make_exception_ptr(std::runtime_error("x")));
    });
    bool admitted = false;
    coordinator.terminationAdmissionFailure().then([&](const std::optional<QString> &a) { admitted = !a; });
    deliver();
    EXPECT_TRUE(admitted);
}

TEST_F(AppTerminationCoordinatorTest, RepliesOnceWhenEveryFlushHasFinishedWithinTheLimit)
{
    PendingFlush notes;
    PendingFlush other;
    coordinator.registerFlush(QUuid::createUuid(), QStringLiteral("notes and references"), notes.handler());
    coordinator.registerFlush(QUuid::createUuid(), QStringLiteral("other"), other.handler());
    int replies = 0;
    ASSERT_TRUE(coordinator.beginTermination({}, [&] { ++replies; }));
    EXPECT_EQ(notes.started, 1);
    EXPECT_EQ(other.started, 1) << "flushes run together";
    EXPECT_FALSE(coordinator.beginTermination({}, [&] { replies += 100; })) << "one cycle at a time";

    scheduler->advance(std::chrono::seconds(2));
    notes.finish();
    deliver();
    EXPECT_EQ(replies, 0) << "one flush is still running";
    other.finish();
    deliver();
    EXPECT_EQ(replies, 1);
    scheduler->advance(std::chrono::seconds(10));
    deliver();
    EXPECT_EQ(replies, 1) << "the limits do not reply a second time";
    EXPECT_FALSE(coordinator.isTerminating());
}

TEST_F(AppTerminationCoordinatorTest, AStuckFlushHoldsTheQuitNoLongerThanTheLimit)
{
    PendingFlush stuck;
    coordinator.registerFlush(QUuid::createUuid(), QStringLiteral("stuck"), stuck.handler());
    int replies = 0;
    coordinator.beginTermination({}, [&] { ++replies; });
    scheduler->advance(std::chrono::milliseconds(5999));
    deliver();
    EXPECT_EQ(replies, 0);
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(replies, 1);
    stuck.finish();
    deliver();
    EXPECT_EQ(replies, 1);
}

TEST_F(AppTerminationCoordinatorTest, WaitsForTheLocalModelUntilTheFailSafe)
{
    std::function<void()> modelDone;
    int replies = 0;
    coordinator.beginTermination(
        [&](std::function<void()> completion) {
            modelDone = std::move(completion);
            return true;
        },
        [&] { ++replies; });
    deliver();
    EXPECT_EQ(replies, 0) << "no flushes, but the model answers later";
    modelDone();
    deliver();
    EXPECT_EQ(replies, 1);

    // A model that never answers: the fail-safe replies.
    int late = 0;
    coordinator.beginTermination([](std::function<void()>) { return true; }, [&] { ++late; });
    scheduler->advance(AppTerminationCoordinator::flushLimit);
    EXPECT_EQ(late, 0);
    scheduler->advance(AppTerminationCoordinator::failSafeGrace);
    EXPECT_EQ(late, 1);
}

} // namespace
