#include "state/AssistantConsentState.h"

#include <gtest/gtest.h>

namespace {

const QString kRule = QStringLiteral(
    "Only enable AI if this mailbox and its related workspace data contain no information with elevated security or "
    "privacy requirements, such as patient data.");

TEST(AIPrivacyConfirmationTest, NamesWhereTheMailGoes)
{
    EXPECT_EQ(AssistantConsentState::aiPrivacyConfirmationMessage(false),
              kRule
                  + QStringLiteral(" AI features may send email content and relevant notes, tasks, people or HR "
                                   "details, calendar availability, and reply or template context to the configured "
                                   "endpoint."));
    EXPECT_EQ(AssistantConsentState::aiPrivacyConfirmationMessage(true),
              kRule
                  + QStringLiteral(" The downloaded model runs on this computer through a private loopback "
                                   "connection and may read email content and relevant notes, tasks, people or HR "
                                   "details, calendar availability, and reply or template context to provide "
                                   "intelligence features."));
}

} // namespace
