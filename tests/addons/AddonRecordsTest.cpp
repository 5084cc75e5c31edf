#include "addons/AddonError.h"
#include "addons/AddonRegistry.h"
#include "addons/AddonResourceSource.h"
#include "addons/SeminarTalk.h"
#include "domain/JsonDecoding.h"
#include "lab/LabLink.h"

#include <gtest/gtest.h>

namespace {

std::optional<AddonError::Kind> addonErrorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const AddonError &error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(AddonIdentifierTest, FollowsTheIdentifierRule)
{
    struct Case
    {
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {QString(), false},
        {QString(256, QLatin1Char('a')), true},
        {QString(257, QLatin1Char('a')), false},
        {QString(128, QChar(0x00E9)), true}, // 256 UTF-8 bytes
        {QString(129, QChar(0x00E9)), false},
        {QStringLiteral(" leading"), false},
        {QStringLiteral("trailing\n"), false},
        {QStringLiteral("two words"), true},
        {QStringLiteral("bell\u0007"), false},
        {QStringLiteral("zero\u200Bwidth"), false},
        {QStringLiteral("Lab seminar – 2026 🎉"), true},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.text.toStdString());
        EXPECT_EQ(AddonRegistry::validIdentifier(testCase.text), testCase.valid);
    }
}

TEST(AddonResourceSourceTest, IdentityKeyPrefixesEachPartWithItsByteLength)
{
    const AddonResourceSource lab{"projects", "teamProject", "p:1", "Shown", AddonResourceScope::lab("https://l", "wé")};
    EXPECT_EQ(lab.identityKey(), "2:v18:projects11:teamProject3:p:13:lab9:https://l3:wé");
    AddonResourceSource renamed = lab;
    renamed.displayName = QStringLiteral("Other name");
    EXPECT_EQ(renamed.identityKey(), lab.identityKey());
    EXPECT_NE(renamed, lab) << "the display name is part of equality, not of the key";
    EXPECT_NE(qHash(renamed), qHash(lab));
    EXPECT_EQ(qHash(lab), qHash(AddonResourceSource(lab)));
    // Parts made of digits and colons cannot run into each other.
    const AddonResourceSource split{"projects", "teamProject", "1", "", AddonResourceScope::lab("2:3", "4")};
    const AddonResourceSource joined{"projects", "teamProject", "1:2", "", AddonResourceScope::lab("3", "4")};
    EXPECT_NE(split.identityKey(), joined.identityKey());
    const AddonResourceSource privateSource{"projects", "grant", "G-1", "G", AddonResourceScope::privateAccount()};
    EXPECT_EQ(privateSource.identityKey(), "2:v18:projects5:grant3:G-17:private");
}

TEST(AddonResourceSourceTest, JsonNamesTheScopeCase)
{
    const AddonResourceSource lab{"projects", "teamProject", "p", "P", AddonResourceScope::lab("https://l/x", "w")};
    EXPECT_EQ(lab.encoded(), QByteArray(R"({"addonID":"projects","displayName":"P","entityID":"p",)"
                                        R"("entityType":"teamProject","scope":{"lab":{"serverURL":"https:\/\/l\/x",)"
                                        R"("workspaceID":"w"}}})"));
    EXPECT_EQ(AddonResourceSource::decode(lab.encoded()), lab);
    const AddonResourceSource privateSource{"projects", "grant", "G", "G", AddonResourceScope::privateAccount()};
    EXPECT_EQ(AddonResourceSource::decode(privateSource.encoded()), privateSource);
    for (const QByteArray &scope : {QByteArray(R"({"lab":{"serverURL":"s","workspaceID":"w"},"privateAccount":{}})"),
                                   QByteArray("{}")}) {
        SCOPED_TRACE(scope.toStdString());
        try {
            AddonResourceSource::decode(R"({"addonID":"a","entityType":"t","entityID":"i","displayName":"d","scope":)"
                                        + scope + "}");
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError &error) {
            EXPECT_STREQ(error.what(), "scope: Invalid number of keys found, expected one.");
        }
    }
    EXPECT_THROW(AddonResourceSource::decode(R"({"addonID":"a","entityType":"t","entityID":"i","displayName":"d",)"
                                             R"("scope":{"shared":{}}})"),
                 DecodingError);
}

class SeminarTalkTest : public ::testing::Test
{
protected:
    static SeminarTalk talk()
    {
        SeminarTalk value;
        value.id = QStringLiteral("talk-1");
        value.title = QStringLiteral("Cryo-EM");
        value.presenter = QStringLiteral("Ann");
        value.startsAt = QDateTime(QDate(2026, 4, 1), QTime(16, 0), Qt::UTC);
        value.durationMinutes = 60;
        return value;
    }
    static SeminarAttachment attachment(const QString &id, const QString &storedName)
    {
        return {id, QStringLiteral("slides v2.pdf"), storedName, 1024};
    }
};

TEST_F(SeminarTalkTest, DurationTitleAndDateLimits)
{
    struct Case
    {
        std::function<void(SeminarTalk &)> change;
        std::optional<AddonError::Kind> expected;
    };
    const Case cases[] = {
        {[](SeminarTalk &t) { t.durationMinutes = 4; }, AddonError::Kind::invalidDuration},
        {[](SeminarTalk &t) { t.durationMinutes = 5; }, std::nullopt},
        {[](SeminarTalk &t) { t.durationMinutes = 480; }, std::nullopt},
        {[](SeminarTalk &t) { t.durationMinutes = 481; }, AddonError::Kind::invalidDuration},
        {[](SeminarTalk &t) { t.durationMinutes = -30; }, AddonError::Kind::invalidDuration},
        {[](SeminarTalk &t) { t.title = QStringLiteral(" \n "); }, AddonError::Kind::titleRequired},
        {[](SeminarTalk &t) { t.presenter = QString(); }, AddonError::Kind::presenterRequired},
        {[](SeminarTalk &t) { t.id = QStringLiteral("id "); }, AddonError::Kind::invalidIdentifier},
        {[](SeminarTalk &t) { t.startsAt = QDateTime(QDate(4001, 1, 2), QTime(0, 0), Qt::UTC); },
         AddonError::Kind::invalidDate},
        {[](SeminarTalk &t) { t.startsAt = QDateTime(); }, AddonError::Kind::invalidDate},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        SeminarTalk value = talk();
        cases[i].change(value);
        EXPECT_EQ(addonErrorOf([&] { value.validate(); }), cases[i].expected);
    }
}

TEST_F(SeminarTalkTest, SlideLinksMustBePlainWebAddresses)
{
    struct Case
    {
        const char *link;
        bool valid;
    };
    const Case cases[] = {
        {"https://slides.example/deck", true},   {"  HTTPS://slides.example/deck ", true},
        {"https://slides.example/my deck", false}, {"ftp://files.example/deck", false},
        {"mailto:ann@example.org", false},       {"https:/just/a/path", false},
        {"https://ann@slides.example", false},   {"https://ann:secret@slides.example", false},
        {"", false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.link);
        EXPECT_EQ(SeminarTalk::isValidSlideLink(QString::fromUtf8(testCase.link)), testCase.valid);
    }
    SeminarTalk padded = talk();
    padded.slideLinks = {QStringLiteral("  https://slides.example/deck ")};
    EXPECT_EQ(padded.normalized().slideLinks, QStringList{"https://slides.example/deck"});
}

TEST_F(SeminarTalkTest, StoredFileNamesAndAttachments)
{
    const QString uuid = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    struct Case
    {
        QString name;
        bool safe;
    };
    const Case cases[] = {
        {uuid, true},
        {uuid.toUpper() + ".pdf", true},
        {uuid + ".tar.gz", false},
        {uuid + "." + QString(17, QLatin1Char('x')), false},
        {uuid + ".", false},
        {uuid + ".p-f", false},
        {QString(uuid).remove(QLatin1Char('-')), false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name.toStdString());
        EXPECT_EQ(SeminarAttachment::isSafeStoredFilename(testCase.name), testCase.safe);
    }

    SeminarTalk value = talk();
    value.attachments = {attachment("a", uuid + ".pdf"), attachment("b", uuid.toUpper() + ".PDF")};
    EXPECT_EQ(addonErrorOf([&] { value.validate(); }), AddonError::Kind::duplicateAttachment);
    value.attachments = {attachment("a", uuid), attachment("a", uuid + ".key"),
                         {QStringLiteral("c"), QStringLiteral("../escape.pdf"), uuid + ".pdf", 1}};
    EXPECT_EQ(addonErrorOf([&] { value.validate(); }), AddonError::Kind::invalidAttachment);
}

TEST_F(SeminarTalkTest, JsonCarriesEveryMember)
{
    SeminarTalk value = talk();
    value.kind = SeminarKind::journalClub;
    value.slideLinks = {QStringLiteral("https://s.example")};
    value.attachments = {attachment("a", QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"))};
    const QJsonObject json = value.toJson();
    EXPECT_EQ(json.value("startsAt").toDouble(), Json::secondsSince2001(value.startsAt));
    EXPECT_EQ(json.value("kind").toString(), "journalClub");
    EXPECT_EQ(SeminarTalk::fromJson(json), value);
    QJsonObject missing = json;
    missing.remove("notes");
    EXPECT_THROW(SeminarTalk::fromJson(missing), DecodingError);
}

TEST(LabLinkTest, ValidationOrderAndLimits)
{
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(1, Qt::UTC);
    const LabLink base{"l", "Title", "https://x.example", "", "", created, created};
    struct Case
    {
        std::function<void(LabLink &)> change;
        const char *expected; // the error's message, or "" when accepted
    };
    const Case cases[] = {
        {[](LabLink &) {}, ""},
        {[](LabLink &l) { l.title = QString(1000, QLatin1Char('t')); }, ""},
        {[](LabLink &l) { l.title = QString(1001, QLatin1Char('t')); }, "Enter a link title of at most 1,000 characters."},
        {[](LabLink &l) { l.title = QStringLiteral("   "); }, "Enter a link title of at most 1,000 characters."},
        {[](LabLink &l) { l.url = QStringLiteral("https://x.example/%4"); },
         "Enter an http or https web address without embedded sign-in details."},
        {[](LabLink &l) { l.url = QStringLiteral("https://x.example/%41"); }, ""},
        {[](LabLink &l) { l.category = QString(201, QLatin1Char('c')); },
         "Keep categories within 200 characters and notes within 20,000 characters."},
        {[](LabLink &l) { l.note = QStringLiteral("a") + QChar(u'\0'); },
         "Keep categories within 200 characters and notes within 20,000 characters."},
        {[](LabLink &l) { l.createdAt = l.updatedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC); },
         "Choose a valid date and time."},
        {[](LabLink &l) { l.updatedAt = QDateTime::fromMSecsSinceEpoch(253402300800000, Qt::UTC); },
         "Choose a valid date and time."},
        {[](LabLink &l) { l.id = QString(); }, "This add-on item has an invalid identifier."},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        LabLink link = base;
        cases[i].change(link);
        QString message;
        try {
            link.validate();
        } catch (const LabLinkError &error) {
            message = error.localizedDescription();
        } catch (const AddonError &error) {
            message = error.localizedDescription();
        }
        EXPECT_EQ(message, QString::fromUtf8(cases[i].expected));
    }
    EXPECT_TRUE(LabLink::webURL(QStringLiteral("https://x.example/") + QString(8192 - 18, QLatin1Char('a'))));
    EXPECT_FALSE(LabLink::webURL(QStringLiteral("https://x.example/") + QString(8193 - 18, QLatin1Char('a'))));
}

TEST(LabLinkTest, DocumentsNeedEveryMember)
{
    const QJsonObject complete{{"id", "l"},      {"title", "T"},       {"url", "https://x.example"}, {"category", ""},
                               {"note", ""},     {"createdAt", 10.5}, {"updatedAt", 20.25},        {"extra", true}};
    const LabLink link = LabLink::fromJson(complete);
    EXPECT_EQ(link.createdAt, Json::fromSecondsSince2001(10.5));
    EXPECT_EQ(LabLink::fromJson(link.toJson()), link);
    QJsonObject missing = complete;
    missing.remove("note");
    EXPECT_THROW(LabLink::fromJson(missing), DecodingError);
    EXPECT_TRUE(isValidTeamLabLinkIdentifier(QStringLiteral("ws_1-A")));
    EXPECT_FALSE(isValidTeamLabLinkIdentifier(QStringLiteral("ws.1")));
    EXPECT_FALSE(isValidTeamLabLinkIdentifier(QString(257, QLatin1Char('a'))));
}

} // namespace
