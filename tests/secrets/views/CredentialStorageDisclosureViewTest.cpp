#include "secrets/CredentialStorage.h"
#include "secrets/views/CredentialStorageDisclosureView.h"

#include "../FakeDisclosureHost.h"
#include "TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class CredentialStorageDisclosureViewTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        disclosure = std::make_unique<CredentialStorageDisclosure>(host, preferences(), true);
        view = std::make_unique<CredentialStorageDisclosureView>(*disclosure);
        view->resize(900, 700);
        view->show();
    }

    UserDefaults preferences() const { return UserDefaults::atPath(path(QStringLiteral("preferences.json"))); }

    static QPushButton *buttonNamed(const QWidget *parent, const QString &text)
    {
        for (QPushButton *button : parent->findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        ADD_FAILURE() << "no button \"" << text.toStdString() << "\"";
        return nullptr;
    }

    QMessageBox *openConfirmation()
    {
        QPushButton *disk = buttonNamed(view.get(), QStringLiteral("Use Quorvex Lab Data Folder Instead\u2026"));
        if (!disk)
            return nullptr;
        disk->click();
        return view->findChild<QMessageBox *>();
    }

    FakeDisclosureHost host;
    std::unique_ptr<CredentialStorageDisclosure> disclosure;
    std::unique_ptr<CredentialStorageDisclosureView> view;
};

TEST_F(CredentialStorageDisclosureViewTest, ReturnKeepsTheKeyring)
{
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view.get(), Qt::Key_Return);

    EXPECT_TRUE(host.changes.isEmpty());
    EXPECT_EQ(host.passwordReads, 1);
    EXPECT_FALSE(disclosure->requiresCredentialStorageDisclosure());
    EXPECT_EQ(preferences().integer(CredentialStorage::disclosureVersionKey), 1);
}

TEST_F(CredentialStorageDisclosureViewTest, CancelInTheConfirmationChangesNothing)
{
    QMessageBox *box = openConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(view->confirmsDiskStorage());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("Use less-secure app-data storage?"));

    QPushButton *cancel = buttonNamed(box, QStringLiteral("Cancel"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();

    EXPECT_FALSE(view->confirmsDiskStorage());
    EXPECT_TRUE(host.changes.isEmpty());
    EXPECT_TRUE(disclosure->requiresCredentialStorageDisclosure());
    EXPECT_FALSE(preferences().contains(CredentialStorage::disclosureVersionKey));
}

struct ConfirmationCase
{
    const char *name;
    const char *action;
    bool withoutReadingKeychain;
};

class ConfirmationActions : public CredentialStorageDisclosureViewTest,
                            public ::testing::WithParamInterface<ConfirmationCase>
{
};

TEST_P(ConfirmationActions, ChooseTheDataFolderTheirWay)
{
    QSignalSpy ended(disclosure.get(), &CredentialStorageDisclosure::requiredChanged);
    QMessageBox *box = openConfirmation();
    ASSERT_NE(box, nullptr);
    QPushButton *action = buttonNamed(box, QString::fromUtf8(GetParam().action));
    ASSERT_NE(action, nullptr);
    action->click();
    ASSERT_TRUE(ended.count() > 0 || ended.wait(5000));

    EXPECT_EQ(host.changes,
              QList<FakeDisclosureHost::Change>({{CredentialStorageMode::appData, GetParam().withoutReadingKeychain}}));
    EXPECT_FALSE(view->confirmsDiskStorage());
    EXPECT_FALSE(disclosure->requiresCredentialStorageDisclosure());
}

INSTANTIATE_TEST_SUITE_P(Actions, ConfirmationActions,
                         ::testing::Values(ConfirmationCase{"Move", "Move Saved Secrets (May Ask the System)", false},
                                           ConfirmationCase{"Direct", "Continue Without Accessing the System Keyring",
                                                            true}),
                         [](const ::testing::TestParamInfo<ConfirmationCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(CredentialStorageDisclosureViewTest, AFailedMoveShowsTheCauseAndStays)
{
    auto *failure = view->findChild<QLabel *>(QStringLiteral("disclosureFailure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->isVisible());

    host.changeSucceeds = false;
    QSignalSpy status(disclosure.get(), &CredentialStorageDisclosure::statusChanged);
    QMessageBox *box = openConfirmation();
    ASSERT_NE(box, nullptr);
    buttonNamed(box, QStringLiteral("Move Saved Secrets (May Ask the System)"))->click();
    ASSERT_TRUE(status.count() > 0 || status.wait(5000));

    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), QStringLiteral("Could not change secret storage: The credential vault is missing."));
    EXPECT_EQ(failure->textFormat(), Qt::PlainText);
    EXPECT_TRUE(disclosure->requiresCredentialStorageDisclosure());
    EXPECT_NE(buttonNamed(view.get(), QStringLiteral("Continue with the System Keyring (Recommended)")), nullptr);
}
