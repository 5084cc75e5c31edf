#include "platform/CaptureKeyCodes.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptureKeyCodes, StoredCodesMapBothWays)
{
    const std::pair<quint32, Qt::Key> known[] = {
        {0, Qt::Key_A}, {37, Qt::Key_L}, {40, Qt::Key_K}, {29, Qt::Key_0}, {22, Qt::Key_6},
        {33, Qt::Key_BracketLeft}, {49, Qt::Key_Space}, {122, Qt::Key_F1}, {126, Qt::Key_Up},
    };
    for (const auto &[code, key] : known) {
        EXPECT_EQ(CaptureKeyCodes::qtKey(code), key) << code;
        EXPECT_EQ(CaptureKeyCodes::keyCode(key), code) << code;
    }
    // Every mapped code comes back as itself.
    for (quint32 code = 0; code < 128; ++code) {
        if (const std::optional<Qt::Key> key = CaptureKeyCodes::qtKey(code)) {
            EXPECT_EQ(CaptureKeyCodes::keyCode(*key), code) << code;
        }
    }
    EXPECT_EQ(CaptureKeyCodes::qtKey(10), std::nullopt); // the ISO section key
    EXPECT_EQ(CaptureKeyCodes::keyCode(Qt::Key_Eacute), std::nullopt);
}

} // namespace
