#include "shell/core/ApplicationLink.h"

#include <gtest/gtest.h>

namespace {

const QString kCode = QStringLiteral("qxi_abcdefghijkl");

TEST(ApplicationLinkTest, RejectsEverythingThatIsNotExactlyOneOfTheForms)
{
    const QStringList rejected{
        QStringLiteral("https://focus"),
        QStringLiteral("quorvexx://focus"),
        QStringLiteral("quorvex://unknown"),
        QStringLiteral("quorvex://"),
        QStringLiteral("quorvex://focus/extra"),
        QStringLiteral("quorvex://focus?x=1"),
        QStringLiteral("quorvex://focus#top"),
        QStringLiteral("quorvex://user@focus"),
        QStringLiteral("quorvex://focus:8080"),
        QStringLiteral("quorvex://todo"),
        QStringLiteral("quorvex://todo?id="),
        QStringLiteral("quorvex://todo?id=not-a-uuid"),
        QStringLiteral("quorvex://todo?id=6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5"),
        QStringLiteral("quorvex://todo?id=6f1c9f4e2d3b4a5c8e7f0a1b2c3d4e5f"),
        QStringLiteral("quorvex://todo?id={6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f}"),
        QStringLiteral("quorvex://todo?id=6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5g"),
        QStringLiteral("quorvex://todo?id=6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f&id=6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f"),
        QStringLiteral("quorvex://todo?id=6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f&extra=1"),
        QStringLiteral("quorvex://todo/6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f?id=6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f"),
        QStringLiteral("quorvex://mail?id=AAMk%20space"),
        QStringLiteral("quorvex://mail?id=../../etc/passwd"),
        QStringLiteral("quorvex://mail?id=%3Cscript%3E"),
        QStringLiteral("quorvex://mail?id=") + QString(1025, u'A'),
        QStringLiteral("quorvex://join/other"),
        QStringLiteral("quorvex://collaboration/other"),
        QStringLiteral("mailto:someone@example.org"),
        QStringLiteral("not a link"),
    };
    for (const QString &text : rejected) {
        SCOPED_TRACE(text.left(120).toStdString());
        EXPECT_EQ(ApplicationLink::parse(text), std::nullopt);
    }
}

TEST(ApplicationLinkTest, AcceptsTheWidgetAndNotificationLinks)
{
    struct Case
    {
        QString text;
        ApplicationLink::Kind kind;
        QString identifier;
    };
    const QList<Case> cases{
        {QStringLiteral("quorvex://focus"), ApplicationLink::Kind::focus, {}},
        {QStringLiteral("QUORVEX://Focus/"), ApplicationLink::Kind::focus, {}},
        {QStringLiteral("quorvex://triage"), ApplicationLink::Kind::triage, {}},
        {QStringLiteral("quorvex://calendar"), ApplicationLink::Kind::calendar, {}},
        {QStringLiteral("quorvex://people"), ApplicationLink::Kind::people, {}},
        {QStringLiteral("quorvex://todo?id=6F1C9F4E-2D3B-4A5C-8E7F-0A1B2C3D4E5F"), ApplicationLink::Kind::todo,
         QStringLiteral("6F1C9F4E-2D3B-4A5C-8E7F-0A1B2C3D4E5F")},
        {QStringLiteral("quorvex://mail?id=AAMkAGI2%2BTg0%3D"), ApplicationLink::Kind::mail,
         QStringLiteral("AAMkAGI2+Tg0=")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        const std::optional<ApplicationLink> link = ApplicationLink::parse(test.text);
        ASSERT_TRUE(link.has_value());
        EXPECT_EQ(link->kind, test.kind);
        EXPECT_EQ(link->identifier, test.identifier);
    }
}

TEST(ApplicationLinkTest, JoinRoutesCarryTheInvitationOrTheReasonItIsNone)
{
    const QString invalid = ApplicationLink::kInvalidInvitationLink;
    struct Case
    {
        QString text;
        std::optional<TeamInvitation> invitation;
    };
    const TeamInvitation lab{QStringLiteral("https://lab.example.org"), kCode};
    const TeamInvitation labWithBase{QStringLiteral("https://lab.example.org/team"), kCode};
    const QList<Case> cases{
        {QStringLiteral("quorvex://collaboration/join?server=https://lab.example.org&code=") + kCode, lab},
        {QStringLiteral("QUORVEX://collaboration//JOIN/?server=https://lab.example.org&code=") + kCode, lab},
        {QStringLiteral("quorvex://join?url=https%3A%2F%2Flab.example.org%2Fjoin%3Fcode%3D") + kCode, lab},
        {QStringLiteral("quorvex://join?url=https%3A%2F%2Flab.example.org%2Fteam%2Fjoin%3Fcode%3D") + kCode,
         labWithBase},
        // Broken or unsafe invitations: the route is recognised, nothing is offered.
        {QStringLiteral("quorvex://join"), std::nullopt},
        {QStringLiteral("quorvex://join?url=http%3A%2F%2Flab.example.org%2Fjoin%3Fcode%3D") + kCode, std::nullopt},
        {QStringLiteral("quorvex://join?url=http%3A%2F%2Flocalhost%2Fjoin%3Fcode%3D") + kCode, std::nullopt},
        {QStringLiteral("quorvex://join?url=javascript%3Aalert(1)"), std::nullopt},
        {QStringLiteral("quorvex://join?url=https%3A%2F%2Flab.example.org%2Fother%3Fcode%3D") + kCode, std::nullopt},
        {QStringLiteral("quorvex://join?server=http://lab.example.org&code=") + kCode, std::nullopt},
        {QStringLiteral("quorvex://join?server=https://lab.example.org&code=short"), std::nullopt},
        {QStringLiteral("quorvex://join?server=https://lab.example.org"), std::nullopt},
        {QStringLiteral("quorvex://join?server=https://a.example.org&server=https://b.example.org&code=") + kCode,
         std::nullopt},
        {QStringLiteral("quorvex://join?server=https://lab.example.org&code=") + kCode + QStringLiteral("&x=1"),
         std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        const std::optional<ApplicationLink> link = ApplicationLink::parse(test.text);
        ASSERT_TRUE(link.has_value());
        EXPECT_EQ(link->kind, ApplicationLink::Kind::collaborationJoin);
        EXPECT_EQ(link->invitation, test.invitation);
        EXPECT_EQ(link->invitationError, test.invitation ? QString() : invalid);
    }
}

} // namespace
