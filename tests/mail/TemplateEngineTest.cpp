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

namespace {

struct SenderCase
{
    const char *display;
    const char *email;
    TemplateEngine::NameParts parts;
};

TEST(SenderNameParts, ReadsTitlesCommasAndAddresses)
{
    const auto parts = [](const char *first, const char *last, const char *full) {
        return TemplateEngine::NameParts{QString::fromUtf8(first), QString::fromUtf8(last), QString::fromUtf8(full)};
    };
    const SenderCase cases[] = {
        {"Ada Lind", "", parts("Ada", "Lind", "Ada Lind")},
        {" \"Dr. Ada Lind\" ", "x@y.org", parts("Ada", "Lind", "Ada Lind")},
        {"Lind, Prof. Dr. Ada Marie", "", parts("Ada Marie", "Lind", "Ada Marie Lind")},
        {"Ada Mary Lind", "", parts("Ada", "Lind", "Ada Mary Lind")},
        {"", "ada.lind@example.org", parts("Ada", "Lind", "Ada Lind")},
        {"Lind,", "", parts("", "Lind", "Lind")},
        {"Ada Lind, PhD", "", parts("PhD", "Ada Lind", "PhD Ada Lind")},
        {",", "", parts("", "", ",")},
        {"Dr.", "", parts("Dr.", "Dr.", "Dr.")},
        {"Dipl.-Ing. Ada Lind", "", parts("Ada", "Lind", "Ada Lind")},
        {"Dr.rer.nat. Ada Lind", "", parts("Dr.rer.nat.", "Lind", "Dr.rer.nat. Ada Lind")},
        {"'bo.berg@x.org'", "other@x.org", parts("Bo", "Berg", "Bo Berg")},
        {"\"'\"", "ada@x.org", parts("Ada", "Ada", "Ada")},
        {"", "", parts("", "", "")},
    };
    for (const SenderCase &c : cases)
        EXPECT_EQ(TemplateEngine::senderNameParts(QString::fromUtf8(c.display), QString::fromUtf8(c.email)), c.parts)
            << c.display << " / " << c.email;
}

} // namespace
