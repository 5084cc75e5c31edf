#include "MailStateFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class MailViewStateTest : public MailStateTest
{
protected:
    void SetUp() override
    {
        MailStateTest::SetUp();
        state = makeState();
        EmailStore &store = openStore(*state);
        addMail(store, QStringLiteral("budget"), QStringLiteral("inbox"), QStringLiteral("Budget review"),
                {QStringLiteral("Action Required")});
        addMail(store, QStringLiteral("seminar"), QStringLiteral("folder:talks"), QStringLiteral("Seminar"),
                {QStringLiteral("Newsletter")});
        addMail(store, QStringLiteral("minutes"), QStringLiteral("folder:talks"), QStringLiteral("Minutes"));
    }

    SearchFilters filtersWith(const std::function<void(SearchFilters &)> &change) const
    {
        SearchFilters filters = state->mailView().filters();
        change(filters);
        return filters;
    }

    std::unique_ptr<AppState> state;
};

TEST_F(MailViewStateTest, TypingReloadsOnceAPauseAfterTheLastKeystroke)
{
    MailViewState &view = state->mailView();
    for (const char *typed : {"B", "Bu", "Bud"}) {
        view.filters.set(filtersWith([&](SearchFilters &f) { f.text = QString::fromUtf8(typed); }));
        delays->advance(100ms);
    }
    EXPECT_EQ(delays->waitingCount(), 1) << "each keystroke cancels the reload of the one before";
    delays->advance(149ms);
    drain();
    EXPECT_TRUE(view.emails().isEmpty()) << "no reload before the pause is over";

    delays->advance(1ms);
    drain();
    EXPECT_EQ(ids(view.emails()), QStringList{QStringLiteral("budget")});
}

TEST_F(MailViewStateTest, ChangesOtherThanTypedTextReloadAtOnce)
{
    MailViewState &view = state->mailView();
    view.filters.set(filtersWith([](SearchFilters &f) { f.readState = SearchFilters::ReadFilter::unread; }));
    EXPECT_EQ(delays->waitingCount(), 0);
    drain();
    EXPECT_EQ(view.emails().size(), 3);
}

TEST_F(MailViewStateTest, ChangingTheFolderReloadsAndCountsTheFoldersChips)
{
    MailViewState &view = state->mailView();
    view.mailFolderCounts.set({{QStringLiteral("folder:talks"), 2}});
    view.filters.set(filtersWith([](SearchFilters &f) { f.folderKey = QStringLiteral("folder:talks"); }));
    drain();

    const QStringList listed = ids(view.emails());
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()),
              (QSet<QString>{QStringLiteral("seminar"), QStringLiteral("minutes")}));
    ASSERT_TRUE(view.scopedChipCounts().has_value());
    const MailScopedChipCounts &counts = *view.scopedChipCounts();
    EXPECT_EQ(counts.folderKey, QStringLiteral("folder:talks"));
    EXPECT_EQ(counts.all, 2);
    EXPECT_EQ(counts.byTag, (QHash<QString, qint64>{{QStringLiteral("Newsletter"), 1}}));
    EXPECT_EQ(counts.untagged, 1);

    // Typing inside the same folder leaves the chip counts alone.
    MailScopedChipCounts marker;
    marker.folderKey = QStringLiteral("marker");
    view.scopedChipCounts.set(marker);
    view.filters.set(filtersWith([](SearchFilters &f) { f.text = QStringLiteral("Sem"); }));
    delays->advance(250ms);
    drain();
    EXPECT_EQ(view.scopedChipCounts(), marker);

    view.filters.set(filtersWith([](SearchFilters &f) { f.folderKey.reset(); }));
    drain();
    EXPECT_FALSE(view.scopedChipCounts().has_value()) << "no chip counts without a folder scope";
}

TEST_F(MailViewStateTest, AnEqualFilterNeitherReloadsNorRefreshes)
{
    MailViewState &view = state->mailView();
    MailScopedChipCounts marker;
    marker.folderKey = QStringLiteral("marker");
    view.scopedChipCounts.set(marker);
    view.filters.set(view.filters());
    EXPECT_EQ(delays->waitingCount(), 0);
    drain();
    EXPECT_TRUE(view.emails().isEmpty());
    EXPECT_EQ(view.scopedChipCounts(), marker);
}

TEST_F(MailViewStateTest, TheNewestReloadWinsWhateverFinishesLast)
{
    MailViewState &view = state->mailView();
    view.filters.set(filtersWith([](SearchFilters &f) { f.folderKey = QStringLiteral("folder:talks"); }));
    view.filters.set(filtersWith([](SearchFilters &f) { f.folderKey = QStringLiteral("inbox"); }));
    drain();
    EXPECT_EQ(ids(view.emails()), QStringList{QStringLiteral("budget")});
}

TEST_F(MailViewStateTest, AReloadThatOutlivesTheSessionAppliesNothing)
{
    MailViewState &view = state->mailView();
    QFuture<void> reload = state->mailSyncDriver().reloadEmails();
    state->invalidateAccountSession();
    drain();
    EXPECT_TRUE(reload.isFinished());
    EXPECT_TRUE(view.emails().isEmpty());
}

TEST_F(MailViewStateTest, ADirectlyOpenedMessageStaysOnlyWhileItIsSelected)
{
    struct Case
    {
        const char *name;
        std::optional<QString> selection;
        bool keepsOpened;
    };
    const Case cases[] = {
        {"the same message again", QStringLiteral("opened"), true},
        {"another message", QStringLiteral("budget"), false},
        {"no selection", std::nullopt, false},
    };
    Email opened;
    opened.id = QStringLiteral("opened");
    MailViewState &view = state->mailView();
    for (const Case &c : cases) {
        view.selectedEmailID.set(QStringLiteral("opened"));
        view.directlyOpenedEmail.set(opened);
        view.selectedEmailID.set(c.selection);
        EXPECT_EQ(view.directlyOpenedEmail().has_value(), c.keepsOpened) << c.name;
    }
}

} // namespace
