#include "shell/views/NativeOwnershipSwitch.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(NativeOwnershipSwitchTest, ReportsOnlyTheUsersChoice)
{
    NativeOwnershipSwitch ownership(QStringLiteral("Lab & Friends"), QStringLiteral("<b>Shared</b> with the lab"),
                                    false);
    QSignalSpy chosen(&ownership, &NativeOwnershipSwitch::isLabChanged);
    EXPECT_TRUE(ownership.privateSegment()->isChecked());
    EXPECT_EQ(ownership.privateSegment()->text(), QStringLiteral("Private"));
    // The space's title is shown as written, not as a mnemonic.
    EXPECT_EQ(ownership.labSegment()->text(), QStringLiteral("Lab && Friends"));
    EXPECT_EQ(ownership.captionLabel()->textFormat(), Qt::PlainText);

    ownership.labSegment()->click();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_TRUE(chosen.at(0).at(0).toBool());
    EXPECT_TRUE(ownership.isLab());

    // Clicking the side already shown reports nothing.
    ownership.labSegment()->click();
    EXPECT_EQ(chosen.count(), 1);

    // The space moving the switch itself is not a choice of the user.
    ownership.setIsLab(false);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_TRUE(ownership.privateSegment()->isChecked());

    ownership.privateSegment()->click();
    EXPECT_EQ(chosen.count(), 1);
    ownership.labSegment()->click();
    EXPECT_EQ(chosen.count(), 2);
}

} // namespace
