// The first-run storage question on screen, answered through a real account
// state against the test session's keyring and a vault in a temporary folder.
// Renders the card in the standard and the high-contrast look for a reviewer
// (written to $QUORVEX_SCREENSHOT_DIR, or else the folder of the test program).
#include "../../state/AccountStateFixture.h"

#include "accounts/MailAccountProfile.h"
#include "ProcessOwnHome.h"
#include "design/AppAppearance.h"
#include "design/DesignDefaults.h"
#include "design/views/InkButton.h"
#include "design/views/SecondaryButton.h"
#include "design/views/Theme.h"
#include "design/views/ThemeController.h"
#include "secrets/views/CredentialStorageDisclosureView.h"
#include "state/AccountConnectionState.h"
#include "state/CredentialState.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// WCAG relative luminance of an opaque colour.
double luminance(const QColor &colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

class CredentialStorageDisclosureViewTest : public AccountStateTest
{
protected:
    static void SetUpTestSuite() { useProcessOwnHome(); }

    void SetUp() override
    {
        AccountStateTest::SetUp();
        UserDefaults design = designDefaults();
        ASSERT_TRUE(design.filePath().startsWith(QString::fromUtf8(qgetenv("HOME"))));
        design.remove(AppAppearances::kDefaultsKey);
        design.remove(TextSizeScale::kDefaultsKey);
        ThemeController::shared().install();

        ASSERT_TRUE(storage->setPassword(QStringLiteral("saved"), mailAccount()));
        storage->preferences().remove(CredentialStorage::disclosureVersionKey);
        state = makeState();
        ASSERT_TRUE(state->requiresCredentialStorageDisclosure());
        view = std::make_unique<CredentialStorageDisclosureView>(*state);
        view->resize(900, 700);
        view->show();
    }

    void TearDown() override
    {
        view.reset();
        if (state)
            settleSecrets(*state);
        state.reset();
        setAppearance(AppAppearance::system);
        AccountStateTest::TearDown();
    }

    static void setAppearance(AppAppearance appearance)
    {
        UserDefaults design = designDefaults();
        design.setString(AppAppearances::kDefaultsKey, toRaw(appearance));
        ThemeController::shared().refresh();
    }

    QString mailAccount() const { return QStringLiteral("profile:") + MailAccountNames::lowerCaseID(profile.id); }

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

    // Waits until the chosen change has been applied (or has failed).
    void awaitChoice()
    {
        ASSERT_TRUE(waitFor([this] { return !view->isBusy(); }));
        settleSecrets(*state);
    }

    std::unique_ptr<AppState> state;
    std::unique_ptr<CredentialStorageDisclosureView> view;
};

TEST_F(CredentialStorageDisclosureViewTest, ReturnKeepsTheKeyring)
{
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view.get(), Qt::Key_Return);
    awaitChoice();

    EXPECT_FALSE(state->requiresCredentialStorageDisclosure());
    EXPECT_EQ(state->credentialStorageMode(), CredentialStorageMode::keychain);
    EXPECT_EQ(state->accountConnection().password(), QStringLiteral("saved"));
    EXPECT_EQ(storage->preferences().integer(CredentialStorage::disclosureVersionKey), 1);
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
    EXPECT_FALSE(view->isBusy());
    EXPECT_TRUE(state->requiresCredentialStorageDisclosure());
    EXPECT_EQ(state->credentialStorageMode(), CredentialStorageMode::keychain);
    EXPECT_FALSE(storage->preferences().contains(CredentialStorage::disclosureVersionKey));
}

struct ConfirmationCase
{
    const char *name;
    const char *action;
    // A move carries the saved password over and clears the keyring's copy;
    // the direct setup writes only what memory held (no password yet, as
    // nothing was read before the question) and leaves the keyring alone.
    bool movesPassword;
};

class ConfirmationActions : public CredentialStorageDisclosureViewTest,
                            public ::testing::WithParamInterface<ConfirmationCase>
{
};

TEST_P(ConfirmationActions, ChooseTheDataFolderTheirWay)
{
    QMessageBox *box = openConfirmation();
    ASSERT_NE(box, nullptr);
    QPushButton *action = buttonNamed(box, QString::fromUtf8(GetParam().action));
    ASSERT_NE(action, nullptr);
    action->click();
    awaitChoice();

    EXPECT_FALSE(view->confirmsDiskStorage());
    EXPECT_FALSE(state->requiresCredentialStorageDisclosure());
    EXPECT_EQ(state->credentialStorageMode(), CredentialStorageMode::appData);
    const auto holds = [this](CredentialStorageMode mode) {
        return storage->readPassword(mailAccount(), mode).kind == SecretReadOutcome::Kind::found;
    };
    EXPECT_EQ(holds(CredentialStorageMode::appData), GetParam().movesPassword);
    EXPECT_EQ(holds(CredentialStorageMode::keychain), !GetParam().movesPassword);
    EXPECT_EQ(state->accountConnection().password(),
              GetParam().movesPassword ? QStringLiteral("saved") : QString());
}

INSTANTIATE_TEST_SUITE_P(Actions, ConfirmationActions,
                         ::testing::Values(ConfirmationCase{"Move", "Move Saved Secrets (May Ask the System)", true},
                                           ConfirmationCase{"Direct", "Continue Without Accessing the System Keyring",
                                                            false}),
                         [](const ::testing::TestParamInfo<ConfirmationCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(CredentialStorageDisclosureViewTest, AFailedMoveShowsTheCauseAndStays)
{
    auto *failure = view->findChild<QLabel *>(QStringLiteral("disclosureFailure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->isVisible());

    failKeyring(QStringLiteral("search"));
    QMessageBox *box = openConfirmation();
    ASSERT_NE(box, nullptr);
    buttonNamed(box, QStringLiteral("Move Saved Secrets (May Ask the System)"))->click();
    awaitChoice();

    EXPECT_TRUE(failure->isVisible());
    EXPECT_TRUE(failure->text().startsWith(QStringLiteral("Could not change secret storage: ")))
        << failure->text().toStdString();
    EXPECT_EQ(failure->textFormat(), Qt::PlainText);
    EXPECT_TRUE(state->requiresCredentialStorageDisclosure());
    EXPECT_EQ(state->credentialStorageMode(), CredentialStorageMode::keychain);
    QPushButton *keyring = buttonNamed(view.get(), QStringLiteral("Continue with the System Keyring (Recommended)"));
    ASSERT_NE(keyring, nullptr);
    EXPECT_TRUE(keyring->isEnabled()) << "the user may try again or choose the keyring";
}

TEST_F(CredentialStorageDisclosureViewTest, DrawsWithTheSharedButtonsAndReadableTextInEveryLook)
{
    EXPECT_NE(qobject_cast<InkButton *>(
                  buttonNamed(view.get(), QStringLiteral("Continue with the System Keyring (Recommended)"))),
              nullptr);
    EXPECT_NE(qobject_cast<SecondaryButton *>(
                  buttonNamed(view.get(), QStringLiteral("Use Quorvex Lab Data Folder Instead\u2026"))),
              nullptr);

    // Every text against the card it stands on: the standard look meets the
    // ordinary contrast level, high contrast the enhanced one.
    const std::pair<AppAppearance, double> looks[] = {{AppAppearance::light, 4.5}, {AppAppearance::highContrast, 7.0}};
    for (const auto &[appearance, minimum] : looks) {
        setAppearance(appearance);
        const QColor card = Theme::color(Color::cardBg());
        for (QLabel *label : view->findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue;
            const QColor text = label->palette().color(QPalette::WindowText);
            EXPECT_GE(contrastRatio(text, card), minimum)
                << toRaw(appearance).toStdString() << ": " << label->text().left(40).toStdString() << " in "
                << text.name().toStdString();
        }
    }
}

TEST_F(CredentialStorageDisclosureViewTest, TextFollowsTheTypeScaleAndTheTextSize)
{
    UserDefaults design = designDefaults();
    design.setNumber(TextSizeScale::kDefaultsKey, 1.4);
    ThemeController::shared().refresh();
    QMap<QString, int> sizes;
    for (QLabel *label : view->findChildren<QLabel *>())
        sizes.insert(label->text().left(20), label->font().pixelSize());
    EXPECT_EQ(sizes.value(QStringLiteral("Before Quorvex Lab r")), 31) << "22 points at 1.4";
    EXPECT_EQ(sizes.value(QStringLiteral("Choose how all conne")), 17) << "12 points at 1.4";
    EXPECT_EQ(sizes.value(QStringLiteral("Why the system may a")), 18) << "13 points at 1.4";
    EXPECT_EQ(sizes.value(QStringLiteral("The data-folder opti")), 15) << "11 points at 1.4";
}

TEST_F(CredentialStorageDisclosureViewTest, RendersForAReviewer)
{
    const QByteArray configured = qgetenv("QUORVEX_SCREENSHOT_DIR");
    const QString folder = configured.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromUtf8(configured);
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::pair<AppAppearance, const char *> looks[] = {{AppAppearance::light, "light"},
                                                            {AppAppearance::highContrast, "high-contrast"}};
    for (const auto &[appearance, name] : looks) {
        setAppearance(appearance);
        const QImage picture = view->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        const QString path = folder + QStringLiteral("/credential-disclosure-") + QString::fromUtf8(name)
                             + QStringLiteral(".png");
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

} // namespace
