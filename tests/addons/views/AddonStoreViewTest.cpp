#include "../AddonStateFixture.h"

#include "addons/AddonStoreLayout.h"
#include "addons/views/AddonDataUseRow.h"
#include "addons/views/AddonStoreControls.h"
#include "addons/views/AddonStoreDetailView.h"
#include "addons/views/AddonStoreTile.h"
#include "addons/views/AddonsView.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class AddonStoreViewTest : public AddonStateTestBase
{
protected:
    void TearDown() override
    {
        view.reset();
        AddonStateTestBase::TearDown();
    }

    AddonsView &showStore()
    {
        view = std::make_unique<AddonsView>(*state);
        view->resize(1200, 900);
        view->setSpaceActive(true);
        settle();
        return *view;
    }

    // Lets coalesced redraws and deferred deletions happen.
    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QList<AddonStoreTile *> tiles() const
    {
        QList<AddonStoreTile *> result = view->findChildren<AddonStoreTile *>();
        std::sort(result.begin(), result.end(), [](AddonStoreTile *a, AddonStoreTile *b) {
            return AddonRegistry::catalog().descriptors().indexOf(a->descriptor())
                < AddonRegistry::catalog().descriptors().indexOf(b->descriptor());
        });
        return result;
    }

    QString badgeOf(AddonStoreTile *tile) const
    {
        AddonInstallationBadge *badge = tile->findChild<AddonInstallationBadge *>();
        return badge && !badge->isHidden() ? badge->text() : QString();
    }

    QStringList visibleButtons() const
    {
        QStringList result;
        for (QPushButton *button : view->contentWidget()->findChildren<QPushButton *>()) {
            if (!button->isHidden() && button->objectName().startsWith(QLatin1String("addon-store-"))
                && button->objectName() != QLatin1String("addon-store-back"))
                result.append(button->text());
        }
        return result;
    }

    std::unique_ptr<AddonsView> view;
};

TEST_F(AddonStoreViewTest, CatalogueListsEveryAddonWithItsState)
{
    load();
    ASSERT_TRUE(install(QStringLiteral("notepad")));
    showStore();
    ASSERT_EQ(view->content(), AddonsView::Content::catalogue);

    const QList<AddonStoreTile *> shown = tiles();
    QStringList ids;
    QStringList badges;
    for (AddonStoreTile *tile : shown) {
        ids.append(tile->descriptor().id);
        badges.append(badgeOf(tile));
        EXPECT_EQ(tile->objectName(), QStringLiteral("addon-store-card-") + tile->descriptor().id);
        EXPECT_TRUE(tile->isEnabled());
    }
    EXPECT_EQ(ids, (QStringList{"lab-links", "ai-subscriptions", "timesheets", "lab-seminars", "work-time", "chat",
                                "notepad", "projects"}));
    EXPECT_EQ(badges, (QStringList{"", "", "", "", "", "Included", "Installed", ""}));
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("addon-store-loading")), nullptr);

    const AddonPlatformBadges *platforms = shown.at(6)->findChild<AddonPlatformBadges *>();
    ASSERT_NE(platforms, nullptr);
    EXPECT_EQ(platforms->texts(), (QStringList{QStringLiteral("Desktop \u00B7 v1.0"), QStringLiteral("Web \u00B7 v1.1")}));

    shown.at(3)->click();
    settle();
    EXPECT_EQ(view->content(), AddonsView::Content::detail);
    EXPECT_EQ(view->contentID(), QStringLiteral("lab-seminars"));
}

TEST_F(AddonStoreViewTest, TilesAreButtonsReachedWithTabAndOpenedFromTheKeyboard)
{
    load();
    showStore();
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const QList<AddonStoreTile *> shown = tiles();
    ASSERT_GE(shown.size(), 3);

    for (AddonStoreTile *tile : shown) {
        EXPECT_TRUE(tile->focusPolicy() & Qt::TabFocus) << tile->objectName().toStdString();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(tile);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Button) << tile->objectName().toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Name), tile->descriptor().name);
        EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("View add-on details"));
        EXPECT_TRUE(accessible->actionInterface()
                    && accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    shown.at(0)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(shown.at(0)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), shown.at(1)) << "the next tile, not a part of the first";

    // Space, the button key, and Return both open the focused tile.
    QTest::keyClick(shown.at(1), Qt::Key_Space);
    settle();
    EXPECT_EQ(view->content(), AddonsView::Content::detail);
    EXPECT_EQ(view->contentID(), shown.at(1)->descriptor().id);

    addons().selectedAddonDetailID.set(std::nullopt);
    settle();
    ASSERT_EQ(view->content(), AddonsView::Content::catalogue);
    AddonStoreTile *third = tiles().at(2);
    third->setFocus(Qt::TabFocusReason);
    QTest::keyClick(third, Qt::Key_Return);
    settle();
    EXPECT_EQ(view->contentID(), QStringLiteral("timesheets"));
}

TEST_F(AddonStoreViewTest, LoadingRowOffersTryAgainOnlyAfterAnError)
{
    showStore();
    EXPECT_NE(view->findChild<QLabel *>(QStringLiteral("addon-store-loading")), nullptr);
    EXPECT_EQ(view->findChild<QPushButton *>(QStringLiteral("addon-store-retry")), nullptr);

    addons().addonError.set(QStringLiteral("The saved add-on data could not be read."));
    settle();
    auto *notice = view->findChild<AddonErrorNotice *>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->message(), QStringLiteral("The saved add-on data could not be read."));
    QPushButton *retry = view->findChild<QPushButton *>(QStringLiteral("addon-store-retry"));
    ASSERT_NE(retry, nullptr);
    retry->click();
    EXPECT_TRUE(addons().addonOperationInProgress.get()) << "the button started a load";
    QDeadlineTimer deadline(std::chrono::seconds(30));
    while (addons().addonOperationInProgress.get() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(addons().addonsLoaded.get());
    settle();
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("addon-store-loading")), nullptr);
}

TEST_F(AddonStoreViewTest, DetailPageInstallsAndRemoves)
{
    load();
    showStore();
    operations().openAddonDetails(QStringLiteral("lab-seminars"));
    settle();
    ASSERT_EQ(view->content(), AddonsView::Content::detail);
    EXPECT_EQ(visibleButtons(), QStringList{"Install"});

    view->contentWidget()->findChild<QPushButton *>(QStringLiteral("addon-store-install"))->click();
    auto *detail = qobject_cast<AddonStoreDetailView *>(view->contentWidget());
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->changingInstallation());
    EXPECT_TRUE(detail->controlsDisabled());
    QDeadlineTimer deadline(std::chrono::seconds(30));
    while (detail->changingInstallation() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    settle();
    EXPECT_TRUE(addons().enabledAddonIDs.get().contains(QStringLiteral("lab-seminars")));
    EXPECT_EQ(visibleButtons(), (QStringList{"Open add-on", "Uninstall"}));

    restart();
    load();
    EXPECT_TRUE(addons().enabledAddonIDs.get().contains(QStringLiteral("lab-seminars"))) << "persisted";
}

TEST_F(AddonStoreViewTest, ChatIsIncludedAndLeadsToSettingsUntilUsable)
{
    load();
    showStore();
    operations().openAddonDetails(QStringLiteral("chat"));
    settle();
    auto *detail = qobject_cast<AddonStoreDetailView *>(view->contentWidget());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(visibleButtons(), QStringList{"Set Up"});
    EXPECT_NE(detail->findChild<QLabel *>(QStringLiteral("addon-store-chat-hint")), nullptr);
    EXPECT_NE(detail->findChild<AddonInstallationBadge *>(QStringLiteral("addon-store-included")), nullptr);

    detail->setInstalled(false);
    EXPECT_FALSE(detail->changingInstallation()) << "an included add-on is never removed";
    detail->open();
    EXPECT_TRUE(state->navigation().showSettings.get());
    EXPECT_EQ(state->navigation().settingsSelectedPage.get(), SettingsPage::team);
}

TEST_F(AddonStoreViewTest, OptionalActionsWaitForTheFirstLoad)
{
    showStore();
    AddonStoreDetailView notepad(*state, *AddonRegistry::descriptor(QStringLiteral("notepad")), true);
    AddonStoreDetailView chat(*state, *AddonRegistry::descriptor(QStringLiteral("chat")), true);
    EXPECT_TRUE(notepad.controlsDisabled());
    EXPECT_FALSE(chat.controlsDisabled());
    chat.setSpaceActive(false);
    EXPECT_TRUE(chat.controlsDisabled());
}

TEST_F(AddonStoreViewTest, TimesheetsWithoutAccessOffersARefresh)
{
    load();
    showStore();
    operations().openAddonDetails(QStringLiteral("timesheets"));
    settle();
    EXPECT_EQ(visibleButtons(), QStringList{"Refresh tracker"});
    auto *note = view->contentWidget()->findChild<QLabel *>(QStringLiteral("addon-store-note"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Connect to your lab to check Timesheet Tracker access."));
}

TEST_F(AddonStoreViewTest, WorkspaceOfAnAddonThatIsNotHostedIsNotShown)
{
    load();
    showStore();
    addons().selectedAddonID.set(QStringLiteral("lab-links"));
    settle();
    EXPECT_EQ(view->content(), AddonsView::Content::catalogue);
    ASSERT_TRUE(install(QStringLiteral("lab-links")));
    operations().openAddon(QStringLiteral("lab-links"));
    settle();
    EXPECT_EQ(view->content(), AddonsView::Content::workspace);
}

TEST(AddonStoreLayoutTest, ColumnsFollowWidthAndTextSize)
{
    struct Case
    {
        double width;
        std::optional<double> factor;
        qsizetype addons;
        int columns;
    };
    const Case cases[] = {
        {1152, std::nullopt, 8, 4}, {1152, 1.0, 8, 4}, {1152, 0.8, 8, 4}, {1152, 1.4, 8, 3},
        {1152, 2.0, 8, 3},          {5000, 1.0, 2, 2}, {100, 1.0, 8, 1},  {0, 1.0, 8, 1},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(AddonStoreLayout::columnCount(testCase.width, testCase.factor, testCase.addons), testCase.columns)
            << testCase.width;
    EXPECT_EQ(AddonStoreLayout::tileStep(1.4), 380.0);
    EXPECT_EQ(AddonStoreLayout::availableWidth(1200), 1152.0);
    EXPECT_EQ(AddonStoreLayout::availableWidth(20), 0.0);
}

TEST(AddonDataUseRowTest, BadgesMoveUnderALongTitle)
{
    const AddonDataUse use{QStringLiteral("u"), QStringLiteral("A fairly long title for a data use row"),
                           {AddonDataOperation::read, AddonDataOperation::write}, AddonDataLocation::clipboard,
                           AddonDataTrigger::userAction, QStringLiteral("Purpose.")};
    AddonDataUseRow row(use);
    row.show();
    row.resize(1000, 200);
    EXPECT_FALSE(row.badgesBelowTitle());
    row.resize(120, 200);
    EXPECT_TRUE(row.badgesBelowTitle());
    QStringList words;
    for (QLabel *label : row.operations()->findChildren<QLabel *>())
        words.append(label->text());
    EXPECT_EQ(words, (QStringList{"Reads", "Writes"}));
}

} // namespace
