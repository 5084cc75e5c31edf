#include "../../state/AccountStateFixture.h"

#include "accounts/views/ImportSetupView.h"
#include "sync/InitialImport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

class ImportSetupViewTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        state = makeState();
    }
    void TearDown() override
    {
        view.reset();
        drainBackgroundWork();
        state.reset();
        AccountStateTest::TearDown();
    }

    ImportSetupView &show(bool startButton)
    {
        view = std::make_unique<ImportSetupView>(*state, startButton);
        view->resize(720, 640);
        return *view;
    }

    void enableAI()
    {
        state->assistantSettings().aiTestStatus.set(ConnectionStatus::connected(QStringLiteral("ok")));
        state->assistantConsent().approveAIProcessing();
        ASSERT_TRUE(state->assistantConsent().isAIEnabled());
    }

    QLabel *label(const char *name) const { return view->findChild<QLabel *>(QLatin1String(name)); }
    QWidget *widget(const char *name) const { return view->findChild<QWidget *>(QLatin1String(name)); }
    // Shown as far as the view decides (the view itself is never shown).
    bool shown(const char *name) const
    {
        QWidget *found = widget(name);
        return found && found->isVisibleTo(found->parentWidget()) && !found->isHidden();
    }

    std::unique_ptr<AppState> state;
    std::unique_ptr<ImportSetupView> view;
};

TEST_F(ImportSetupViewTest, AICardAndTaskCardFollowWhetherAIIsEnabled)
{
    show(true);
    ASSERT_FALSE(view->showsProgress());
    EXPECT_EQ(label("import-ai-card-text")->text(), QStringLiteral("AI is off and can be enabled later"));
    EXPECT_TRUE(shown("import-ai-off"));
    EXPECT_FALSE(shown("import-ai-window"));
    EXPECT_FALSE(shown("import-card-tasks"));

    enableAI();
    EXPECT_EQ(label("import-ai-card-text")->text(), QStringLiteral("Older mail stays local and is not sent to AI"));
    EXPECT_FALSE(shown("import-ai-off"));
    EXPECT_TRUE(shown("import-ai-window"));
    EXPECT_TRUE(shown("import-card-tasks"));

    auto *aiPicker = view->findChild<QComboBox *>(QStringLiteral("import-ai-window"));
    QStringList labels;
    for (int index = 0; index < aiPicker->count(); ++index)
        labels.append(aiPicker->itemText(index));
    EXPECT_EQ(labels, (QStringList{"Last month", "Last 3 months", "Last 6 months", "Last year", "All emails"}));
    EXPECT_EQ(aiPicker->currentText(), QStringLiteral("Last 3 months")) << "the state's window is selected";

    state->assistantConsent().disableAIProcessing();
    EXPECT_FALSE(shown("import-card-tasks"));
    EXPECT_TRUE(shown("import-ai-off"));
}

TEST_F(ImportSetupViewTest, PickersStoreTheirRawValuesInTheAccountPreferences)
{
    enableAI();
    show(false);
    auto *tasks = view->findChild<QComboBox *>(QStringLiteral("import-task-window"));
    QStringList labels;
    for (int index = 0; index < tasks->count(); ++index)
        labels.append(tasks->itemText(index));
    EXPECT_EQ(labels, (QStringList{"Last week", "Last 2 weeks", "Last month", "All AI mail"}));

    tasks->setCurrentIndex(3);
    emit tasks->activated(3);
    EXPECT_EQ(state->taskView().taskPlanningWindow(), TaskPlanningWindow::aiWindow);
    EXPECT_EQ(accountSuite().string(QStringLiteral("taskPlanningWindow")), QStringLiteral("All AI mail"));

    auto *ai = view->findChild<QComboBox *>(QStringLiteral("import-ai-window"));
    ai->setCurrentIndex(4);
    emit ai->activated(4);
    EXPECT_EQ(state->assistantConsent().aiWindow(), AIProcessingWindow::all);
    EXPECT_EQ(accountSuite().string(QStringLiteral("aiWindow")), QStringLiteral("All emails"));
}

TEST_F(ImportSetupViewTest, StartButtonIsOfferedOnlyWhenAskedAndStartsTheImport)
{
    show(false);
    EXPECT_EQ(view->findChild<QPushButton *>(QStringLiteral("import-start")), nullptr);

    show(true);
    int starts = 0;
    view->setStartImport([&](AppState &importing) {
        ++starts;
        EXPECT_EQ(&importing, state.get());
        importing.mailSyncStatus().isSyncing.set(true); // the claim succeeded
        return QtFuture::makeReadyFuture();
    });
    auto *button = view->findChild<QPushButton *>(QStringLiteral("import-start"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Import Full Mailbox"));
    EXPECT_TRUE(button->isDefault()) << "Return starts the import";
    button->click();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(view->showsProgress());
}

TEST_F(ImportSetupViewTest, ProgressFollowsAnySynchronisationAndShowsLinesAsTheyApply)
{
    show(true);
    MailSyncStatusState &sync = state->mailSyncStatus();
    sync.isSyncing.set(true); // started elsewhere, e.g. automatic synchronisation
    ASSERT_TRUE(view->showsProgress());
    EXPECT_EQ(label("import-progress-heading")->text(), QStringLiteral("Importing Mailbox…"));
    EXPECT_EQ(label("import-progress-closing")->text(),
              QStringLiteral("You can keep using your computer while the local import finishes."));
    EXPECT_FALSE(shown("import-progress-detail")) << "no step text yet";
    EXPECT_FALSE(shown("import-progress-stored")) << "nothing stored yet";
    EXPECT_FALSE(shown("import-progress-eligible"));

    sync.syncDetail.set(QStringLiteral("<b>Inbox</b> 120/400"));
    sync.storedTotal.set(1);
    sync.recentTotal.set(12);
    EXPECT_TRUE(shown("import-progress-detail"));
    EXPECT_EQ(label("import-progress-detail")->text(), QStringLiteral("<b>Inbox</b> 120/400"));
    EXPECT_EQ(label("import-progress-detail")->textFormat(), Qt::PlainText);
    EXPECT_EQ(label("import-progress-stored")->text(), QStringLiteral("Saved locally: 1 emails so far"));
    EXPECT_FALSE(shown("import-progress-eligible")) << "AI is off";

    enableAI();
    state->assistantConsent().aiWindow.set(AIProcessingWindow::all);
    EXPECT_TRUE(shown("import-progress-eligible"));
    EXPECT_EQ(label("import-progress-eligible")->text(), QStringLiteral("Eligible for AI: 12 emails so far · All emails"));

    sync.isSyncing.set(false);
    EXPECT_FALSE(view->showsProgress());
}

TEST_F(ImportSetupViewTest, AFailedStatusShowsItsMessageLiterallyUnderTheOptions)
{
    show(true);
    EXPECT_FALSE(shown("import-notice"));
    state->accountConnection().status.set(ConnectionStatus::failed(QStringLiteral("Server said <i>no</i> & left")));
    ASSERT_TRUE(shown("import-notice"));
    EXPECT_EQ(label("import-notice-text")->text(), QStringLiteral("Server said <i>no</i> & left"));
    EXPECT_EQ(label("import-notice-text")->textFormat(), Qt::PlainText);
    state->accountConnection().status.set(ConnectionStatus::connected(QStringLiteral("Connected")));
    EXPECT_FALSE(shown("import-notice"));
}

} // namespace
