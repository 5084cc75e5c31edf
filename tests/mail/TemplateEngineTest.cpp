#include "mail/TemplateEngine.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct NameCase
{
    const char *address;
    const char *ownerName;
};

class OwnerName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(OwnerName, ReadsAPersonFromTheLocalPart)
{
    EXPECT_EQ(TemplateEngine::ownerName(QString::fromUtf8(GetParam().address)), QString::fromUtf8(GetParam().ownerName));
}

INSTANTIATE_TEST_SUITE_P(Addresses, OwnerName,
                         ::testing::Values(NameCase{"ada.lind@example.org", "Ada Lind"},
                                           NameCase{"jean-luc_ort@example.org", "Jean Luc Ort"},
                                           NameCase{"mcKay@example.org", "McKay"},
                                           NameCase{"ada.lind2@example.org", ""},
                                           NameCase{"ada\u00b2@example.org", ""}, // a superscript is numeric too
                                           NameCase{"\u00e9mile.zola", "\u00c9mile Zola"},
                                           NameCase{"@example.org", "Example Org"},
                                           NameCase{"", ""}));

} // namespace
