// Renders a gallery of the shared controls in the light, dark and
// high-contrast appearances and keeps the pictures for a reviewer (written to
// $QUORVEX_SCREENSHOT_DIR, or else the folder of the test program).
#include "DesignViewTest.h"

#include "FakeClock.h"

#include "design/views/AccountInitialsTile.h"
#include "design/views/ChatMarkdownText.h"
#include "design/views/CopyButton.h"
#include "design/views/EmptyStateView.h"
#include "design/views/Hairline.h"
#include "design/views/HighContrastSegments.h"
#include "design/views/InkButton.h"
#include "design/views/MonoDateField.h"
#include "design/views/MonoDatePicker.h"
#include "design/views/MonoDateRangeField.h"
#include "design/views/PopoverGlyphTile.h"
#include "design/views/QuorvexMark.h"
#include "design/views/RollingNumber.h"
#include "design/views/SecondaryButton.h"
#include "design/views/SectionHeader.h"
#include "design/views/SkeletonBlock.h"
#include "design/views/ThemeToggle.h"
#include "design/views/ToastBar.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

struct Gallery
{
    std::unique_ptr<QWidget> window;
    InkButton *ink = nullptr;
    QWidget *card = nullptr;
};

Gallery buildGallery(const std::shared_ptr<FakeClock> &clock)
{
    Gallery gallery;
    gallery.window = std::make_unique<QWidget>();
    QWidget *window = gallery.window.get();
    window->setAutoFillBackground(true);
    window->setFixedWidth(760);
    auto *columns = new QHBoxLayout(window);
    columns->setContentsMargins(16, 16, 16, 16);
    columns->setSpacing(24);

    auto *left = new QVBoxLayout;
    left->setSpacing(10);
    left->addWidget(new SectionHeader(QStringLiteral("Controls"), SectionHeader::Voice::page));
    auto *buttons = new QHBoxLayout;
    gallery.ink = new InkButton(QStringLiteral("Save"));
    buttons->addWidget(gallery.ink);
    auto *disabledInk = new InkButton(QStringLiteral("Disabled"));
    disabledInk->setEnabled(false);
    buttons->addWidget(disabledInk);
    buttons->addWidget(new SecondaryButton(QStringLiteral("Cancel")));
    buttons->addStretch(1);
    left->addLayout(buttons);

    auto *toggles = new QHBoxLayout;
    auto *checked = new ThemeToggle(QStringLiteral("Checkbox"), ThemeToggle::Kind::checkbox);
    checked->setChecked(true);
    toggles->addWidget(checked);
    toggles->addWidget(new ThemeToggle(QStringLiteral("Off"), ThemeToggle::Kind::automatic));
    auto *switchOn = new ThemeToggle(QStringLiteral("Switch"), ThemeToggle::Kind::switchControl);
    switchOn->setChecked(true);
    toggles->addWidget(switchOn);
    toggles->addWidget(new ThemeToggle(QStringLiteral("Hidden"), ThemeToggle::Kind::switchControl, true));
    toggles->addStretch(1);
    left->addLayout(toggles);

    left->addWidget(new HighContrastSegments({{QStringLiteral("Exchange"), 0}, {QStringLiteral("Microsoft 365"), 1},
                                              {QStringLiteral("Local"), 2}},
                                             1, QStringLiteral("Transport")));
    left->addWidget(new ToastBar(QStringLiteral("trash"), QStringLiteral("Message moved to Trash"),
                                 QStringLiteral("Undo"), Qt::Key_Z, [] {}));
    left->addWidget(new Hairline());

    auto *tiles = new QHBoxLayout;
    tiles->addWidget(new PopoverGlyphTile(QStringLiteral("envelope")));
    tiles->addWidget(new AccountInitialsTile(QStringLiteral("MR"), 32));
    tiles->addWidget(new AccountInitialsTile(QStringLiteral("LA"), 40));
    tiles->addWidget(new CopyButton([] { return QStringLiteral("copied"); }, QStringLiteral("Copy"), 13));
    auto *number = new RollingNumber(12345);
    tiles->addWidget(number);
    auto *mark = new QuorvexMark(28, false, QuorvexMarkMotion::openCircuit, nullptr, clock);
    tiles->addWidget(mark);
    auto *busyMark = new QuorvexMark(28, true, QuorvexMarkMotion::makeWay, nullptr, clock);
    busyMark->setReduceMotion(true); // a still picture of the motion
    tiles->addWidget(busyMark);
    tiles->addWidget(new QuorvexMarkTile(40, false, QuorvexMarkMotion::openCircuit, nullptr, clock));
    tiles->addStretch(1);
    left->addLayout(tiles);

    auto *skeleton = new SkeletonLines(3, 10, 6, nullptr, clock);
    for (SkeletonBlock *block : skeleton->blocks())
        block->setReduceMotion(true);
    left->addWidget(skeleton);

    const QString markdown = QStringLiteral(
        "## Findings\nThe **grant** report is *due* on ~~Friday~~ Monday [1](ask-source://1).\n"
        "- run `make check`\n- read [the site](https://example.org)\n1. first\n"
        "> quoted line\n---\n```\nint main() { return 0; }\n```");
    left->addWidget(new ChatMarkdownText(markdown, {1}));
    left->addStretch(1);
    columns->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(10);
    auto selected = Binding<QDateTime>::holding(QDateTime(QDate(2026, 3, 10), QTime(0, 0)).toUTC());
    right->addWidget(new MonoDatePicker(selected, {}, nullptr, clock));
    auto fieldDate = Binding<std::optional<QDateTime>>::holding(QDateTime(QDate(2026, 3, 3), QTime(0, 0)).toUTC());
    right->addWidget(new MonoDateField(QStringLiteral("Deadline"), QStringLiteral("No date"),
                                       MonoDateField::Density::regular,
                                       MonoDateStorage::optional(fieldDate, true), nullptr, clock));
    auto from = Binding<QDateTime>::holding(QDateTime(QDate(2026, 3, 2), QTime(0, 0)).toUTC());
    auto fromOn = Binding<bool>::holding(true);
    auto to = Binding<QDateTime>::holding(QDateTime(QDate(2026, 3, 20), QTime(0, 0)).toUTC());
    auto toOn = Binding<bool>::holding(false);
    auto *range = new MonoDateRangeField(MonoDateStorage::enabled(from, fromOn), MonoDateStorage::enabled(to, toOn),
                                         QStringLiteral("From"), QStringLiteral("Until"), QStringLiteral("Any date"),
                                         MonoDateRangeField::Layout::horizontal,
                                         MonoDateRangeField::Normalization::clampOpposite, nullptr, clock);
    right->addWidget(range);
    auto *empty = new EmptyStateView(QStringLiteral("tray"), QStringLiteral("No messages"),
                                     QStringLiteral("Mail you receive appears here."));
    empty->addAction(QStringLiteral("Refresh"), [] {});
    right->addWidget(empty);
    right->addStretch(1);
    columns->addLayout(right);
    return gallery;
}

QString screenshotDirectory()
{
    const QByteArray configured = qgetenv("QUORVEX_SCREENSHOT_DIR");
    // By default next to the test program, which is always inside the build
    // folder, whatever the working directory.
    const QString directory = configured.isEmpty() ? QCoreApplication::applicationDirPath()
                                                   : QString::fromLocal8Bit(configured);
    QDir().mkpath(directory);
    return directory;
}

class GalleryScreenshot : public DesignViewTest
{
};

TEST_F(GalleryScreenshot, RendersTheControlsInEachAppearance)
{
    const auto clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC));
    const struct
    {
        AppAppearance appearance;
        const char *file;
        QColor window;
        QColor ink;
    } looks[] = {
        {AppAppearance::light, "design-gallery-light.png", QColor(0xFF, 0xFF, 0xFF), QColor(0x26, 0x26, 0x26)},
        {AppAppearance::dark, "design-gallery-dark.png", QColor(0x1C, 0x1C, 0x1E), QColor(0xDD, 0xDD, 0xDD)},
        {AppAppearance::highContrast, "design-gallery-high-contrast.png", QColor(0xFF, 0xFF, 0xFF),
         QColor(0x1D, 0x4E, 0xD8)},
    };
    ThemeController::shared().install();
    const QString directory = screenshotDirectory();
    for (const auto &look : looks) {
        SCOPED_TRACE(look.file);
        setAppearance(look.appearance);
        Gallery gallery = buildGallery(clock);
        gallery.window->show();
        const QImage picture = render(*gallery.window);
        ASSERT_FALSE(picture.isNull());
        const QString path = directory + QLatin1Char('/') + QLatin1String(look.file);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
        std::cout << "screenshot: " << path.toStdString() << std::endl;

        // The window is painted with the appearance's background, and the ink
        // button with its accent (the label colour outside high contrast).
        EXPECT_TRUE(near(picture.pixelColor(2, 2), look.window)) << picture.pixelColor(2, 2).name().toStdString();
        const QPoint inkEdge = gallery.ink->mapTo(gallery.window.get(), QPoint(3, gallery.ink->height() / 2));
        const qreal ratio = picture.devicePixelRatio();
        const QColor inkPixel = picture.pixelColor(int(inkEdge.x() * ratio), int(inkEdge.y() * ratio));
        EXPECT_TRUE(near(inkPixel, look.ink, 4)) << inkPixel.name().toStdString();
    }
}

} // namespace
