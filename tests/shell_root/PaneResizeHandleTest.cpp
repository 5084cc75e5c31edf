// The pane divider and its remembered width.

#include "TempDir.h"

#include "shell/core/PaneWidthSetting.h"
#include "shell/views/HostingWindowNumberReader.h"
#include "shell/views/PaneResizeHandle.h"

#include <QTest>

namespace {

class PaneResizeHandleTest : public TempDirTest
{
protected:
    UserDefaults defaults() const { return UserDefaults::atPath(path(QStringLiteral("standard.json"))); }

    std::unique_ptr<PaneWidthSetting> setting() const
    {
        return std::make_unique<PaneWidthSetting>(defaults(), QStringLiteral("personDetailWidth"), 380,
                                                  PaneWidthRange{320, 520});
    }

    static void drag(QWidget *handle, int dx)
    {
        const QPoint start(3, 10);
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        // Several moves: each starts again from the width the drag began with.
        for (int step = 1; step <= 4; ++step) {
            QMouseEvent move(QEvent::MouseMove, start + QPoint(dx * step / 4, 0),
                             handle->mapToGlobal(start + QPoint(dx * step / 4, 0)), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &move);
        }
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(dx, 0));
    }
};

} // namespace

TEST_F(PaneResizeHandleTest, DragKeysAndDoubleClickWriteTheWidthAndItSurvivesARestart)
{
    auto width = setting();
    EXPECT_EQ(width->width(), 380);
    PaneResizeHandle handle(*width, -1, QStringLiteral("Person detail width"), true);
    handle.resize(7, 200);
    handle.show();

    // A trailing pane widens when dragged left.
    drag(&handle, -40);
    EXPECT_EQ(width->width(), 420);
    EXPECT_FALSE(handle.isDragging());
    // Past the upper bound stops there.
    drag(&handle, -400);
    EXPECT_EQ(width->width(), 520);
    QTest::keyClick(&handle, Qt::Key_Left); // −16 × −1 = +16, at the bound
    EXPECT_EQ(width->width(), 520);
    QTest::keyClick(&handle, Qt::Key_Right);
    EXPECT_EQ(width->width(), 504);
    QTest::keyClick(&handle, Qt::Key_Down);
    EXPECT_EQ(width->width(), 488);
    EXPECT_EQ(handle.accessibilityValue(), QStringLiteral("488 points"));

    // After a restart the pane opens at the width it had.
    auto reopened = setting();
    EXPECT_EQ(reopened->width(), 488);

    QTest::mouseDClick(&handle, Qt::LeftButton, {}, QPoint(3, 10));
    EXPECT_EQ(width->width(), 380);
    EXPECT_EQ(setting()->width(), 380);
}

TEST_F(PaneResizeHandleTest, ADoubleClickWritesADefaultOutsideTheRangeAsGiven)
{
    double stored = 400;
    PaneResizeHandle handle({[&stored] { return stored; }, [&stored](double value) { stored = value; }},
                            PaneWidthRange{320, 520}, 600, 1, QStringLiteral("List width"), false);
    QTest::mouseDClick(&handle, Qt::LeftButton, {}, QPoint(3, 10));
    EXPECT_EQ(stored, 600);
    EXPECT_EQ(handle.accessibilityValue(), QStringLiteral("520 points"));
    QTest::keyClick(&handle, Qt::Key_Up);
    EXPECT_EQ(stored, 520);
}

TEST_F(PaneResizeHandleTest, AStoredValueOfTheWrongTypeReadsAsTheDefault)
{
    defaults().setString(QStringLiteral("personDetailWidth"), QStringLiteral("wide"));
    EXPECT_EQ(setting()->width(), 380);
}

TEST(HostingWindowNumberReaderTest, AReaderOutsideAnyWindowReportsAbsentAfterEachUpdate)
{
    HostingWindowNumberReader reader;
    QList<std::optional<int>> reports;
    reader.setOnChange([&reports](std::optional<int> number) { reports.append(number); });
    // Reported later, never inside the update.
    EXPECT_TRUE(reports.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_FALSE(reports.first().has_value());
}
