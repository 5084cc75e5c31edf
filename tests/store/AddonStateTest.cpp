#include "TaskStoreFixture.h"

#include "addons/AddonError.h"
#include "domain/JsonDecoding.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

class AddonStateTest : public TaskStoreTest
{
protected:
    static std::optional<AddonError::Kind> addonErrorOf(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const AddonError &error) {
            return error.kind();
        }
        return std::nullopt;
    }

    LabLink labLink(const QString &id, const QString &title)
    {
        return {id, title, QStringLiteral("https://protocols.example/%1").arg(id), QStringLiteral("Methods"),
                QString(), local(2026, 3, 1, 9), local(2026, 3, 2, 9)};
    }

    SeminarTalk talk(const QString &id, const QDateTime &startsAt)
    {
        SeminarTalk value;
        value.id = id;
        value.title = QStringLiteral("Talk ") + id;
        value.presenter = QStringLiteral("Ann");
        value.startsAt = startsAt;
        value.durationMinutes = 45;
        return value;
    }

    void storeDocument(const QString &addonID, const QString &documentID, const QString &version,
                       const QByteArray &payload)
    {
        exec(QStringLiteral("INSERT INTO addon_documents (addon_id, document_id, schema_version, payload, updated_at) "
                            "VALUES ('%1', '%2', %3, '%4', 0)")
                 .arg(addonID, documentID, version, QString::fromUtf8(payload)));
    }
};

TEST_F(AddonStateTest, OnlyKnownOptionalAddonsCountAsEnabled)
{
    store->addonSetEnabled("lab-links", true, clock->now());
    store->addonSetEnabled("notepad", true, clock->now());
    store->addonSetEnabled("notepad", false, clock->now());
    exec("INSERT INTO addon_installations (addon_id, enabled, updated_at) VALUES ('from-the-future', 1, 0), "
         "('chat', 1, 0)");
    EXPECT_EQ(store->addonEnabledIDs(), QSet<QString>{"lab-links"});

    EXPECT_EQ(addonErrorOf([&] { store->addonSetEnabled("from-the-future", true, clock->now()); }),
              AddonError::Kind::unknownAddon);
    EXPECT_EQ(addonErrorOf([&] { store->addonSetEnabled("chat", false, clock->now()); }),
              AddonError::Kind::includedAddon);
    EXPECT_EQ(addonErrorOf([&] { store->addonSetEnabled("projects", true, QDateTime()); }),
              AddonError::Kind::invalidDate);
    EXPECT_EQ(count("addon_installations", "addon_id IN ('from-the-future', 'chat', 'projects') AND updated_at > 0"),
              0);

    try {
        store->addonSetEnabled("nope", true, clock->now());
        ADD_FAILURE() << "no error";
    } catch (const AddonError &error) {
        EXPECT_EQ(error.localizedDescription(), "This add-on is not available in this version of the app.");
        EXPECT_EQ(error.addonID(), "nope");
    }
}

TEST_F(AddonStateTest, SwitchingTheWorkClockOffEndsItsRunningStretch)
{
    store->addonSetEnabled("work-time", true, local(2026, 3, 10, 7));
    store->startWorkSession("2026-03-10", local(2026, 3, 10, 8));
    store->startWorkSession("2026-03-10", local(2026, 3, 10, 11)); // starts after the switch below
    const QDateTime off = local(2026, 3, 10, 9, 15);
    store->addonSetEnabled("work-time", false, off);
    EXPECT_EQ(rows("SELECT printf('%.3f', ended_at), is_day_end FROM work_sessions ORDER BY started_at"),
              secs(off).toStdString() + "|0 / " + secs(local(2026, 3, 10, 11)).toStdString() + "|0");

    const std::string closed = rows("SELECT ended_at, updated_at FROM work_sessions ORDER BY started_at");
    store->addonSetEnabled("work-time", true, local(2026, 3, 10, 12));
    EXPECT_EQ(rows("SELECT ended_at, updated_at FROM work_sessions ORDER BY started_at"), closed);
}

TEST_F(AddonStateTest, ChangesNeedTheAddonButReadingDoesNot)
{
    store->addonSetEnabled("lab-links", true, clock->now());
    store->saveLabLink(labLink("a", "Alpha"));
    store->addonSetEnabled("lab-links", false, clock->now());

    try {
        store->saveLabLink(labLink("b", "Beta"));
        ADD_FAILURE() << "no error";
    } catch (const AddonError &error) {
        EXPECT_EQ(error.localizedDescription(), "Install this add-on before making changes.");
    }
    EXPECT_EQ(addonErrorOf([&] { store->deleteAddonDocument("lab-links", "a"); }), AddonError::Kind::disabled);
    EXPECT_EQ(addonErrorOf([&] { store->setLabLinkFavorite("a", "private", true); }), AddonError::Kind::disabled);
    ASSERT_EQ(store->labLinks().size(), 1);
    EXPECT_EQ(store->labLinks().first(), labLink("a", "Alpha"));
}

TEST_F(AddonStateTest, LabLinksAreStoredTrimmedAsDocuments)
{
    store->addonSetEnabled("lab-links", true, clock->now());
    LabLink link = labLink("link-1", "  Protocols \n");
    link.url = QStringLiteral(" https://protocols.example/x ");
    link.note = QStringLiteral("\tsee page 3 ");
    store->saveLabLink(link);

    EXPECT_EQ(rows("SELECT addon_id, document_id, schema_version FROM addon_documents"), "lab-links|link-1|1");
    const QJsonObject payload =
        Json::parseObject(value("SELECT payload FROM addon_documents").toUtf8());
    EXPECT_EQ(payload.value("title").toString(), "Protocols");
    EXPECT_EQ(payload.value("url").toString(), "https://protocols.example/x");
    EXPECT_EQ(payload.value("note").toString(), "see page 3");
    // Dates inside the document count from 2001.
    EXPECT_EQ(payload.value("createdAt").toDouble(), Json::secondsSince2001(local(2026, 3, 1, 9)));

    LabLink invalid = labLink("link-2", "x");
    invalid.url = QStringLiteral("ftp://files.example/x");
    EXPECT_THROW(store->saveLabLink(invalid), LabLinkError);
    invalid = labLink("link-2", "x");
    invalid.createdAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    EXPECT_EQ(addonErrorOf([&] { store->saveLabLink(invalid); }), AddonError::Kind::invalidDate);
    EXPECT_EQ(count("addon_documents"), 1);

    store->deleteAddonDocument("lab-links", "link-1");
    store->deleteAddonDocument("lab-links", "never-there");
    EXPECT_EQ(count("addon_documents"), 0);
    EXPECT_EQ(addonErrorOf([&] { store->deleteAddonDocument("lab-links", " padded"); }),
              AddonError::Kind::invalidIdentifier);
}

TEST_F(AddonStateTest, ADocumentOfAnotherFormatVersionIsNeverTouched)
{
    store->addonSetEnabled("lab-links", true, clock->now());
    LabLink link = labLink("v2", "Newer");
    storeDocument("lab-links", "v2", "2", QJsonDocument(link.toJson()).toJson(QJsonDocument::Compact));

    try {
        store->labLinks();
        ADD_FAILURE() << "no error";
    } catch (const AddonError &error) {
        EXPECT_EQ(error.kind(), AddonError::Kind::unsupportedDocumentVersion);
        EXPECT_EQ(error.version(), 2);
    }
    EXPECT_EQ(addonErrorOf([&] { store->saveLabLink(link); }), AddonError::Kind::unsupportedDocumentVersion);
    EXPECT_EQ(addonErrorOf([&] { store->deleteAddonDocument("lab-links", "v2"); }),
              AddonError::Kind::unsupportedDocumentVersion);
    EXPECT_EQ(rows("SELECT schema_version FROM addon_documents"), "2");
}

TEST_F(AddonStateTest, StoredDocumentsAreCheckedWhenRead)
{
    struct Case
    {
        const char *documentID;
        const char *version;
        QByteArray payload;
        AddonError::Kind expected;
    };
    const Case cases[] = {
        {"a", "'v1'", "{}", AddonError::Kind::invalidDocument}, // version stored as text
        {"a", "1", "not json", AddonError::Kind::invalidDocument},
        {"a", "1", R"({"id":"b","title":"T","url":"https://x.example","category":"","note":"",)"
                   R"("createdAt":1,"updatedAt":2})",
         AddonError::Kind::invalidDocument}, // id differs from the document's
        {" a", "1", "{}", AddonError::Kind::invalidIdentifier},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.payload.toStdString());
        exec("DELETE FROM addon_documents");
        storeDocument("lab-links", QString::fromUtf8(testCase.documentID), QString::fromUtf8(testCase.version),
                      testCase.payload);
        EXPECT_EQ(addonErrorOf([&] { store->addonDocuments("lab-links"); }), testCase.expected);
    }
    EXPECT_EQ(addonErrorOf([&] { store->addonDocuments("work-time"); }), AddonError::Kind::documentsUnavailable);
    EXPECT_EQ(addonErrorOf([&] { store->addonDocuments("unknown"); }), AddonError::Kind::unknownAddon);
}

TEST_F(AddonStateTest, GenericDocumentsAreValidatedBeforeTheyAreWritten)
{
    store->addonSetEnabled("lab-seminars", true, clock->now());
    const QByteArray payload = QJsonDocument(talk("t", local(2026, 4, 1, 16)).toJson()).toJson();
    EXPECT_EQ(addonErrorOf([&] { store->saveAddonDocument({"lab-seminars", "t", 2, payload}); }),
              AddonError::Kind::unsupportedDocumentVersion);
    EXPECT_EQ(addonErrorOf([&] { store->saveAddonDocument({"lab-seminars", "other", 1, payload}); }),
              AddonError::Kind::invalidDocument);
    EXPECT_EQ(addonErrorOf([&] { store->saveAddonDocument({"lab-seminars", "t", 1, "{\"id\":\"t\xff\"}"}); }),
              AddonError::Kind::invalidDocument);
    EXPECT_EQ(count("addon_documents"), 0);
    store->saveAddonDocument({"lab-seminars", "t", 1, payload});
    EXPECT_EQ(store->addonDocuments("lab-seminars").size(), 1);
}

TEST_F(AddonStateTest, FavouriteScopesAndIdsFollowTheirRules)
{
    store->addonSetEnabled("lab-links", true, clock->now());
    struct Case
    {
        const char *id;
        const char *scope;
        bool accepted;
    };
    const Case cases[] = {
        {"team/link", "lab:ws-1:member_2", false},
        {"team/link", "private", true},
        {"link", "lab::member", false},
        {"link", "lab:ws:member:extra", false},
        {"link", "lab:ws.1:member", false},
        {"link", "team:ws:member", false},
        {" link", "private", false},
        {"link-1", "lab:ws-1:member_2", true},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(std::string(testCase.id) + " in " + testCase.scope);
        const auto error = addonErrorOf([&] {
            store->setLabLinkFavorite(QString::fromUtf8(testCase.id), QString::fromUtf8(testCase.scope), true);
        });
        EXPECT_EQ(error, testCase.accepted ? std::nullopt : std::optional(AddonError::Kind::invalidIdentifier));
    }
    EXPECT_EQ(store->labLinkFavoriteIDs("private"), QSet<QString>{"team/link"});
    EXPECT_EQ(addonErrorOf([&] { store->labLinkFavoriteIDs("lab:only-two"); }), AddonError::Kind::invalidIdentifier);

    store->setLabLinkFavorite("link-1", "lab:ws-1:member_2", true);
    store->setLabLinkFavorite("never", "private", false);
    EXPECT_EQ(count("lab_link_favorites"), 2);
    store->setLabLinkFavorite("link-1", "lab:ws-1:member_2", false);
    EXPECT_TRUE(store->labLinkFavoriteIDs("lab:ws-1:member_2").isEmpty());
}

TEST_F(AddonStateTest, ListsSortByTitleOrStartAndTieByID)
{
    store->addonSetEnabled("lab-links", true, clock->now());
    store->addonSetEnabled("lab-seminars", true, clock->now());
    store->saveLabLink(labLink("b", "protocols"));
    store->saveLabLink(labLink("a", "Protocols"));
    store->saveLabLink(labLink("c", "Antibodies"));
    QStringList linkIds;
    for (const LabLink &link : store->labLinks())
        linkIds << link.id;
    EXPECT_EQ(linkIds, (QStringList{"c", "a", "b"}));

    const QDateTime start = local(2026, 4, 1, 16);
    store->saveSeminarTalk(talk("t2", start));
    store->saveSeminarTalk(talk("t1", start));
    SeminarTalk early = talk("t0", start.addDays(-1));
    early.title = QStringLiteral("  Padded title ");
    store->saveSeminarTalk(early);
    QStringList talkIds;
    for (const SeminarTalk &saved : store->seminarTalks())
        talkIds << saved.id;
    EXPECT_EQ(talkIds, (QStringList{"t0", "t1", "t2"}));
    EXPECT_EQ(store->seminarTalks().first().title, "Padded title");

    SeminarTalk tooShort = talk("t3", start);
    tooShort.durationMinutes = 4;
    EXPECT_EQ(addonErrorOf([&] { store->saveSeminarTalk(tooShort); }), AddonError::Kind::invalidDuration);
    EXPECT_EQ(store->seminarTalks().size(), 3);
}

} // namespace
