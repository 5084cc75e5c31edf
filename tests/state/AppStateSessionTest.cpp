#include "state/AppState.h"

#include "TempDir.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class AppStateSessionTest : public TempDirTest
{
protected:
    AppStateBinding binding() const
    {
        return AppStateBinding(UserDefaults::atPath(path("account.json")), UserDefaults::atPath(path("shared.json")),
                               UserDefaults::atPath(path("standard.json")), QUuid::createUuid());
    }
};

TEST_F(AppStateSessionTest, ALateResultOfAnEndedSessionIsRecognised)
{
    AppState state(binding());
    const AccountSessionBoundary captured = state.accountSessionBoundary();
    EXPECT_TRUE(captured.isActive);
    EXPECT_TRUE(state.isCurrentSession(captured));

    QSignalSpy ended(&state, &AppState::accountSessionEnded);
    state.invalidateAccountSession();
    state.invalidateAccountSession();
    EXPECT_FALSE(state.isCurrentSession(captured));
    EXPECT_FALSE(state.accountSessionBoundary().isActive);
    EXPECT_EQ(ended.count(), 1) << "a session ends once";
}

TEST_F(AppStateSessionTest, EveryStateHasASessionOfItsOwn)
{
    AppState first(binding());
    const AccountSessionBoundary firstSession = first.accountSessionBoundary();
    first.invalidateAccountSession();

    AppState next(binding());
    EXPECT_TRUE(next.accountSessionBoundary().isActive);
    EXPECT_NE(next.accountSessionBoundary().id, firstSession.id);
    EXPECT_FALSE(next.isCurrentSession(firstSession)) << "work of the old session never applies to the new one";
}

} // namespace
