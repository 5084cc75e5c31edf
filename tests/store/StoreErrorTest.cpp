#include "store/StoreError.h"

#include "domain/Localized.h"

#include <gtest/gtest.h>

namespace {

struct DescriptionCase
{
    StoreError error;
    const char *description;
};

TEST(StoreErrorTest, DescribesEachCaseWithItsSentence)
{
    const DescriptionCase cases[] = {
        {StoreError::sqlite(QStringLiteral("disk I/O error")), "Local database error: disk I/O error"},
        {StoreError::folderNotEmpty(0), "The folder still contains 0 messages locally."},
        {StoreError::folderNotEmpty(1), "The folder still contains 1 message locally."},
        {StoreError::folderNotEmpty(2), "The folder still contains 2 messages locally."},
        {StoreError::invalidStartTime(), "The start time must lie before the end of the worked stretch."},
        {StoreError::noteThreadUnavailable(),
         "That Notepad thread is no longer available. Choose another destination."},
        {StoreError::teamChannelNameAlreadyExists(), "A channel with that name already exists."},
        {StoreError::teamChannelUnavailable(), "That channel is no longer available."},
        {StoreError::teamPersonWorkEmailAlreadyExists(),
         "That work email is already used by another person in the Lab Directory."},
        {StoreError::teamProjectGrantNumberAlreadyExists(),
         "That grant number is already used by another project in Lab Projects."},
        {StoreError::teamCollaborationPayloadTooLarge(),
         "This collaboration change exceeds the 64 KiB limit. Shorten it and try again."},
    };
    for (const DescriptionCase &c : cases) {
        EXPECT_EQ(c.error.localizedDescription(), QString::fromUtf8(c.description));
        EXPECT_STREQ(c.error.what(), c.description);
    }
}

// Only the two channel sentences are shown in the user's language.
TEST(StoreErrorTest, LooksUpOnlyTheChannelSentencesInTheStringTable)
{
    StringTable::install({
        {QStringLiteral("A channel with that name already exists."), QStringLiteral("Kanal existiert bereits.")},
        {QStringLiteral("That channel is no longer available."), QStringLiteral("Kanal nicht verfügbar.")},
        {QStringLiteral("The start time must lie before the end of the worked stretch."), QStringLiteral("übersetzt")},
    });
    EXPECT_EQ(StoreError::teamChannelNameAlreadyExists().localizedDescription(), QStringLiteral("Kanal existiert bereits."));
    EXPECT_EQ(StoreError::teamChannelUnavailable().localizedDescription(), QStringLiteral("Kanal nicht verfügbar."));
    EXPECT_EQ(StoreError::invalidStartTime().localizedDescription(),
              QStringLiteral("The start time must lie before the end of the worked stretch."));
    StringTable::install({});
}

TEST(StoreErrorTest, AttachmentCleanupListsEveryFailure)
{
    const AttachmentFileCleanupError error({QStringLiteral("a/x.pdf: Permission denied"), QStringLiteral("b/y.png: Busy")});
    EXPECT_EQ(error.localizedDescription(),
              QStringLiteral("The database was updated, but some attachment files could not be removed. "
                             "They will be retried automatically. a/x.pdf: Permission denied; b/y.png: Busy"));
    EXPECT_EQ(error.failures().size(), 2);
}

} // namespace
