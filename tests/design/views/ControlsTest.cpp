#include "DesignViewTest.h"

#include "FakeClock.h"
#include "ManualDelayScheduler.h"

#include "design/views/AccountInitialsTile.h"
#include "design/views/CopyButton.h"
#include "design/views/EmptyStateView.h"
#include "design/views/HighContrastSegments.h"
#include "design/views/InkButton.h"
#include "design/views/QuorvexMark.h"
#include "design/views/QuorvexProgressView.h"
#include "design/views/RollingNumber.h"
#include "design/views/RowEnvironment.h"
#include "design/views/SecondaryButton.h"
#include "design/views/SectionHeader.h"
#include "design/views/SkeletonBlock.h"
#include "design/views/ThemeToggle.h"
#include "design/views/ToastBar.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

class Controls : public DesignViewTest
{
};

TEST_F(Controls, HighContrastToggleFlipsFromAnywhereOnItsRow)
{
    setAppearance(AppAppearance::highContrast);
    ThemeToggle toggle(QStringLiteral("Notify me"), ThemeToggle::Kind::switchControl);
    toggle.resize(toggle.sizeHint());
    toggle.show();
    // The label sits at the leading edge, the switch at the trailing edge.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(4, toggle.height() / 2));
    EXPECT_TRUE(toggle.isChecked());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() - 4, toggle.height() / 2));
    EXPECT_FALSE(toggle.isChecked());

    ThemeToggle hidden(QStringLiteral("Notify me"), ThemeToggle::Kind::switchControl, true);
    EXPECT_EQ(hidden.sizeHint(), QSize(34, 20));
    ThemeToggle box(QStringLiteral("Notify me"), ThemeToggle::Kind::checkbox, true);
    EXPECT_EQ(box.sizeHint(), QSize(14, 14));
}

TEST_F(Controls, HiddenLabelMattersOnlyInHighContrast)
{
    ThemeToggle hidden(QStringLiteral("Notify me"), ThemeToggle::Kind::switchControl, true);
    EXPECT_GT(hidden.sizeHint().width(), 34);
    setAppearance(AppAppearance::highContrast);
    EXPECT_EQ(hidden.sizeHint().width(), 34);
}

TEST_F(Controls, ToastUndoShortcutOnlyWithAKey)
{
    int undone = 0;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *withKey = new ToastBar(QStringLiteral("trash"), QStringLiteral("Deleted & gone"), QStringLiteral("Undo"),
                                 Qt::Key_Z, [&undone] { ++undone; });
    auto *withoutKey = new ToastBar(QStringLiteral("trash"), QStringLiteral("Moved"), QStringLiteral("Undo"),
                                    std::nullopt, [&undone] { undone += 100; });
    layout->addWidget(withKey);
    layout->addWidget(withoutKey);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EXPECT_EQ(withKey->undoShortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(withoutKey->undoShortcut().isEmpty());
    // Through the window, as a real key press arrives, so shortcuts apply.
    // Through the window, as a real key press arrives, so shortcuts apply.
    QTest::keyClick(window.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 1);
    QTest::mouseClick(withoutKey->undoButton(), Qt::LeftButton);
    EXPECT_EQ(undone, 101);
    EXPECT_EQ(withKey->text(), QStringLiteral("Deleted & gone"));
}

TEST_F(Controls, SectionHeaderColourByVoiceAndAppearance)
{
    SectionHeader card(QStringLiteral("Details"), SectionHeader::Voice::card);
    SectionHeader page(QStringLiteral("Details"), SectionHeader::Voice::page);
    SectionHeader tinted(QStringLiteral("Details"), SectionHeader::Voice::card, DynamicColor::fixedHex(0x123456));
    EXPECT_EQ(card.text(), QStringLiteral("DETAILS"));
    EXPECT_EQ(card.textColour(), Color::primary.withOpacity(0.4));
    EXPECT_EQ(page.textColour(), BaseColor::stdTextTertiary);
    EXPECT_EQ(tinted.textColour(), DynamicColor::fixedHex(0x123456));
    EXPECT_EQ(card.font().pixelSize(), 10);
    EXPECT_EQ(page.font().pixelSize(), 11);

    setAppearance(AppAppearance::highContrast);
    EXPECT_EQ(card.textColour(), DynamicColor::fixedHex(0x38404B));
    EXPECT_EQ(tinted.textColour(), DynamicColor::fixedHex(0x123456));
}

TEST_F(Controls, DisabledButtonsAreDrawnAtFortyPercent)
{
    setAppearance(AppAppearance::highContrast);
    const QColor white(Qt::white);
    const struct
    {
        const char *name;
        std::function<QPushButton *()> make;
        QColor edge; // the opaque colour at the leading edge: fill or outline
    } buttons[] = {
        {"ink", [] { return new InkButton(QStringLiteral("Go")); }, QColor(0x1D, 0x4E, 0xD8)},
        {"secondary", [] { return new SecondaryButton(QStringLiteral("Go")); }, QColor(0x62, 0x6D, 0x7C)},
    };
    for (const auto &button : buttons) {
        for (bool enabled : {true, false}) {
            QWidget backdrop;
            backdrop.setAutoFillBackground(true);
            auto *layout = new QVBoxLayout(&backdrop);
            QPushButton *control = button.make();
            control->setEnabled(enabled);
            layout->addWidget(control);
            const QImage picture = render(backdrop);
            const QColor pixel = picture.pixelColor(control->mapTo(&backdrop, QPoint(0, control->height() / 2)));
            const double opacity = enabled ? 1.0 : 0.4;
            const auto mix = [opacity](int top, int bottom) { return int(top * opacity + bottom * (1 - opacity)); };
            const QColor expected(mix(button.edge.red(), white.red()), mix(button.edge.green(), white.green()),
                                  mix(button.edge.blue(), white.blue()));
            EXPECT_TRUE(near(pixel, expected, 6))
                << button.name << (enabled ? " enabled " : " disabled ") << pixel.name().toStdString();
        }
    }
}

TEST_F(Controls, EmptyStateWithoutSubtitleShowsSymbolTitleAndActions)
{
    EmptyStateView withSubtitle(QStringLiteral("tray"), QStringLiteral("No mail"), QStringLiteral("Nothing here"));
    EmptyStateView without(QStringLiteral("tray"), QStringLiteral("No mail"));
    int clicked = 0;
    InkButton *action = without.addAction(QStringLiteral("Refresh"), [&clicked] { ++clicked; });
    ASSERT_NE(withSubtitle.subtitleLabel(), nullptr);
    EXPECT_EQ(withSubtitle.subtitleLabel()->text(), QStringLiteral("Nothing here"));
    EXPECT_EQ(without.subtitleLabel(), nullptr);
    EXPECT_EQ(without.findChildren<QLabel *>().size(), 2); // symbol and title
    EXPECT_EQ(without.titleLabel()->textFormat(), Qt::PlainText);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(clicked, 1);
}

TEST_F(Controls, EnvironmentValuesComeFromTheNearestAncestor)
{
    QWidget window;
    auto *row = new QWidget(&window);
    auto *content = new QLabel(row);
    EXPECT_EQ(RowEnvironment::titleBarInset(content), 28.0);
    EXPECT_FALSE(RowEnvironment::isSelectedRow(content));

    RowEnvironment::setTitleBarInset(&window, 52);
    RowEnvironment::selectedRowWash(row, true);
    EXPECT_EQ(RowEnvironment::titleBarInset(content), 52.0);
    EXPECT_TRUE(RowEnvironment::isSelectedRow(content));
    EXPECT_FALSE(RowEnvironment::isSelectedRow(&window));
    RowEnvironment::selectedRowWash(row, false);
    EXPECT_FALSE(RowEnvironment::isSelectedRow(content));
}

// The segmented control.

class Segments : public DesignViewTest
{
protected:
    void SetUp() override
    {
        DesignViewTest::SetUp();
        setAppearance(AppAppearance::highContrast);
    }

    std::unique_ptr<HighContrastSegments> make(QVariant selection)
    {
        auto control = std::make_unique<HighContrastSegments>(
            QList<HighContrastSegments::Option>{{QStringLiteral("Small"), 0}, {QStringLiteral("Medium"), 1},
                                                {QStringLiteral("Large"), 2}},
            selection, QStringLiteral("Size"));
        control->show();
        control->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(control.get()));
        return control;
    }
};

TEST_F(Segments, ArrowsMoveWithoutWrapping)
{
    auto control = make(2);
    QSignalSpy picks(control.get(), &HighContrastSegments::selectionChanged);
    control->segments().at(2)->setFocus();
    // At the last segment the right arrow changes nothing but is consumed.
    EXPECT_TRUE(control->moveSelection(1));
    EXPECT_EQ(control->selection(), 2);
    QTest::keyClick(control->segments().at(2), Qt::Key_Left);
    EXPECT_EQ(control->selection(), 1);
    EXPECT_TRUE(control->segments().at(1)->hasFocus());
    EXPECT_TRUE(control->segments().at(1)->isChecked());
    EXPECT_FALSE(control->segments().at(2)->isChecked());
    EXPECT_EQ(picks.count(), 1);
}

TEST_F(Segments, AnUnknownSelectionOrADisabledControlPassesKeysOn)
{
    auto unknown = make(QStringLiteral("Huge"));
    EXPECT_EQ(unknown->selectedIndex(), -1);
    for (QAbstractButton *segment : unknown->segments())
        EXPECT_FALSE(segment->isChecked());
    EXPECT_FALSE(unknown->moveSelection(1));

    auto disabled = make(1);
    disabled->setEnabled(false);
    EXPECT_FALSE(disabled->moveSelection(-1));
    EXPECT_EQ(disabled->selection(), 1);
}

TEST_F(Segments, OutsideChangesMoveFocusOnlyIfASegmentHadIt)
{
    auto control = make(0);
    // An activated window focuses its first segment; start with none focused.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    control->setSelection(2);
    EXPECT_FALSE(control->segments().at(2)->hasFocus());

    control->segments().at(2)->setFocus();
    control->setSelection(0);
    EXPECT_TRUE(control->segments().at(0)->hasFocus());
    QTest::mouseClick(control->segments().at(1), Qt::LeftButton);
    EXPECT_EQ(control->selection(), 1);
    EXPECT_TRUE(control->segments().at(1)->hasFocus());
}

TEST_F(Segments, StandardLookKeepsTheSelection)
{
    auto control = make(1);
    setAppearance(AppAppearance::light);
    EXPECT_TRUE(control->segments().at(1)->isChecked());
    EXPECT_EQ(control->selectedIndex(), 1);
}

// Tiles, copy button, rolling number, skeletons and the mark.

TEST_F(Controls, AccountInitialsTileSizes)
{
    EXPECT_EQ(AccountInitialsTile::initialsBaseSize(35.9), 11);
    EXPECT_EQ(AccountInitialsTile::initialsBaseSize(36), 13);
    EXPECT_EQ(AccountInitialsTile::cornerRadius(36), 10);
    EXPECT_EQ(AccountInitialsTile::cornerRadius(25), 7);
}

TEST_F(Controls, CopyButtonCopiesAtClickTimeAndConfirms)
{
    QString source = QStringLiteral("before");
    int copies = 0;
    auto delays = std::make_shared<ManualDelayScheduler>(std::make_shared<FakeClock>());
    CopyButton button([&source] { return source; }, QStringLiteral("Copy address"), 12, [&copies] { ++copies; },
                      nullptr, delays);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Copy address"));
    EXPECT_EQ(button.sizeHint(), QSize(19, 19));
    source = QStringLiteral("a@example.org");
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a@example.org"));
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(button.isShowingCopied());
    EXPECT_EQ(button.toolTip(), QStringLiteral("Copied"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Copied"));

    // The confirmation lasts 1.2 seconds from the first copy; copying again
    // meanwhile does not extend it.
    delays->advance(std::chrono::milliseconds(600));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(copies, 2);
    delays->advance(std::chrono::milliseconds(599));
    EXPECT_TRUE(button.isShowingCopied());
    delays->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(button.isShowingCopied());
    EXPECT_EQ(button.toolTip(), QStringLiteral("Copy address"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Copy address"));
    delays->advance(std::chrono::milliseconds(600));
    EXPECT_FALSE(button.isShowingCopied());
    EXPECT_EQ(delays->waitingCount(), 0);
}

TEST_F(Controls, RollingNumberHasNoGroupingSeparators)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RollingNumber number(12345);
    EXPECT_EQ(number.text(), QStringLiteral("12345"));
    number.setValue(-9876543);
    EXPECT_EQ(number.text(), QStringLiteral("-9876543"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST_F(Controls, SkeletonLinesAreRaggedWithAShortLastLine)
{
    EXPECT_EQ(SkeletonLines::trailingInset(0, 1), 96);
    const int expected[] = {0, 28, 10, 44, 96};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(SkeletonLines::trailingInset(i, 5), expected[i]) << i;
    EXPECT_EQ(SkeletonLines::trailingInset(5, 7), 28);
}

TEST_F(Controls, SkeletonStandsStillAndSaysWaitingWithReducedMotion)
{
    const auto clock = std::make_shared<FakeClock>(QDateTime::fromMSecsSinceEpoch(1500 * 1000 + 750, Qt::UTC));
    SkeletonBlock block(5, nullptr, clock);
    EXPECT_DOUBLE_EQ(block.sweepPosition(), 0.5);
    clock->advance(std::chrono::milliseconds(1500));
    EXPECT_DOUBLE_EQ(block.sweepPosition(), 0.5); // one full sweep later
    EXPECT_DOUBLE_EQ(SkeletonBlock::bandOffset(200, 0), -140);
    EXPECT_DOUBLE_EQ(SkeletonBlock::bandOffset(200, 0.5), 40);

    EXPECT_EQ(block.accessibleName(), QStringLiteral("Loading"));
    block.setReduceMotion(false);
    EXPECT_EQ(block.accessibleDescription(), QStringLiteral("In progress"));
    block.setReduceMotion(true);
    EXPECT_EQ(block.accessibleDescription(), QStringLiteral("Waiting"));
}

TEST_F(Controls, MarkAnimatesOnlyWhileShownAndMotionIsAllowed)
{
    const auto clock = std::make_shared<FakeClock>();
    QuorvexMark mark(20, true, QuorvexMarkMotion::openCircuit, nullptr, clock);
    mark.setReduceMotion(false);
    EXPECT_FALSE(mark.isAnimating()); // not on screen yet
    mark.show();
    mark.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mark));
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    EXPECT_TRUE(mark.isAnimating());
    clock->advance(std::chrono::milliseconds(220));
    EXPECT_DOUBLE_EQ(mark.currentFrame().activity, 1.0);

    mark.setReduceMotion(true);
    EXPECT_FALSE(mark.isAnimating());
    EXPECT_EQ(mark.currentFrame(), (QuorvexMarkFrame{0, 1}));
    mark.setBusy(false);
    EXPECT_EQ(mark.currentFrame(), (QuorvexMarkFrame{0, 0}));
    mark.hide();
    EXPECT_FALSE(mark.isAnimating());
}

TEST_F(Controls, ProgressViewShowsTheMarkOnlyWhenIndeterminate)
{
    QuorvexProgressView progress(QuorvexProgressView::ControlSize::small);
    EXPECT_EQ(progress.mark()->markSize(), 16);
    EXPECT_EQ(progress.accessibleName(), QStringLiteral("Loading\u2026"));
    progress.setFractionCompleted(0.25);
    EXPECT_TRUE(progress.mark()->isHidden());
    EXPECT_FALSE(progress.bar()->isHidden());
    progress.setFractionCompleted(std::nullopt);
    progress.setLabel(QStringLiteral("Importing"));
    EXPECT_FALSE(progress.mark()->isHidden());
    EXPECT_TRUE(progress.bar()->isHidden());
    EXPECT_EQ(progress.accessibleName(), QStringLiteral("Importing"));
    const int sides[] = {12, 16, 20, 28, 28};
    for (int size = 0; size < 5; ++size)
        EXPECT_EQ(QuorvexProgressView::markSide(QuorvexProgressView::ControlSize(size)), sides[size]);
}

} // namespace
