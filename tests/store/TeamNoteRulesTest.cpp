#include "TeamNoteFixture.h"

#include "store/EmailStore.h"

#include <gtest/gtest.h>

namespace {

using F = TeamNoteField;

TEST(TeamNoteRulesTest, FingerprintsMatchOtherClientsByteForByte)
{
    const TeamNoteMutation set{QStringLiteral("op-1"), QStringLiteral("note-a"), QStringLiteral("mem-b"), TeamNoteKind::set,
                               QStringLiteral("h"), {{F::text, QStringLiteral("Hi")}}};
    EXPECT_EQ(EmailStore::teamNoteOperationFingerprint(set).toStdString(),
              "11:notepadItem6:note-a5:mem-b3:set1:h1:14:text2:Hi");
    const TeamNoteMutation remove{QStringLiteral("op-2"), QStringLiteral("i1"), QStringLiteral("m1"), TeamNoteKind::delete_,
                                  QStringLiteral("h1"), {}};
    EXPECT_EQ(EmailStore::teamNoteOperationFingerprint(remove).toStdString(),
              "11:notepadItem2:i12:m16:delete2:h11:17:deleted1:1");
    // Lengths are UTF-8 bytes; values are taken as carried; the op id
    // plays no part.
    TeamNoteMutation create{QStringLiteral("op-3"), QStringLiteral("n"), QStringLiteral("m"), TeamNoteKind::create,
                            QStringLiteral("h"), {{F::text, QStringLiteral(" Grüße ")}, {F::parentID, QString()}}};
    EXPECT_EQ(EmailStore::teamNoteOperationFingerprint(create).toStdString(),
              "11:notepadItem1:n1:m6:create1:h1:48:archived1:07:deleted1:08:parentId0:4:text9: Grüße ");
    create.opID = QStringLiteral("op-4");
    EXPECT_EQ(EmailStore::teamNoteOperationFingerprint(create).toStdString(),
              "11:notepadItem1:n1:m6:create1:h1:48:archived1:07:deleted1:08:parentId0:4:text9: Grüße ");
}

struct NormalisationCase
{
    F field;
    QString value;
    std::optional<QString> expected;
};

TEST(TeamNoteRulesTest, FieldValuesNormalise)
{
    const QString text4000 = QString(2000, QChar(0x00E9)); // two bytes each
    const NormalisationCase cases[] = {
        {F::text, QStringLiteral(" Hello "), QStringLiteral("Hello")},
        {F::text, QStringLiteral(" \n "), std::nullopt},
        {F::text, text4000, text4000},
        {F::text, text4000 + QLatin1Char('x'), std::nullopt},
        {F::body, QString(), QString()},
        {F::body, QString(48001, QLatin1Char('b')), std::nullopt},
        {F::parentID, QStringLiteral("\troot\t"), QStringLiteral("root")},
        {F::parentID, QStringLiteral("ro\tot"), std::nullopt},
        {F::parentID, QStringLiteral("ro\u200Bot"), std::nullopt},
        {F::archived, QStringLiteral(" TRUE "), QStringLiteral("1")},
        {F::archived, QStringLiteral("yes"), std::nullopt},
        {F::deleted, QStringLiteral("False"), QStringLiteral("0")},
        {F::createdAt, QStringLiteral("60"), QStringLiteral("60.0")},
        {F::createdAt, QStringLiteral("60.25"), QStringLiteral("60.25")},
        {F::createdAt, QStringLiteral("1e3"), QStringLiteral("1000.0")},
        {F::createdAt, QStringLiteral("0.00001"), QStringLiteral("1e-05")},
        {F::updatedAt, QStringLiteral("253402300799"), QStringLiteral("253402300799.0")},
        {F::updatedAt, QStringLiteral("253402300800"), std::nullopt},
        {F::updatedAt, QStringLiteral("-1"), std::nullopt},
        {F::updatedAt, QStringLiteral("inf"), std::nullopt},
        {F::updatedAt, QStringLiteral("nan"), std::nullopt},
        {F::updatedAt, QStringLiteral("12abc"), std::nullopt},
    };
    for (const NormalisationCase &item : cases) {
        EXPECT_EQ(EmailStore::teamNormalizedNoteFieldValue(item.value, item.field), item.expected)
            << toRaw(item.field).toStdString() << " " << item.value.left(20).toStdString();
    }
}

TEST(TeamNoteRulesTest, LegacyRevisionsAcceptOnlyTheOperationThatProducedThem)
{
    EmailStore::Row setRevision{{QStringLiteral("text"), QStringLiteral("Same")},
                                {QStringLiteral("previous_text"), QStringLiteral("Same")},
                                {QStringLiteral("applied_fields"), QString()},
                                {QStringLiteral("root_id"), QStringLiteral("n")}};
    const TeamNoteMutation setText{QStringLiteral("o"), QStringLiteral("n"), QStringLiteral("m"), TeamNoteKind::set,
                                   QStringLiteral("h"), {{F::text, QStringLiteral("Same")}}};
    EXPECT_TRUE(EmailStore::teamLegacyNoteRevisionAccepts(setText, setRevision));
    TeamNoteMutation onlyTime = setText;
    onlyTime.fields = {{F::updatedAt, QStringLiteral("5")}};
    EXPECT_FALSE(EmailStore::teamLegacyNoteRevisionAccepts(onlyTime, setRevision));

    EmailStore::Row deleteRevision{{QStringLiteral("text"), QStringLiteral("Gone")},
                                   {QStringLiteral("deleted"), qint64(0)}};
    const TeamNoteMutation remove{QStringLiteral("o"), QStringLiteral("n"), QStringLiteral("m"), TeamNoteKind::delete_,
                                  QStringLiteral("h"), {}};
    EXPECT_FALSE(EmailStore::teamLegacyNoteRevisionAccepts(remove, deleteRevision));
    deleteRevision.insert(QStringLiteral("deleted"), qint64(1));
    EXPECT_TRUE(EmailStore::teamLegacyNoteRevisionAccepts(remove, deleteRevision));

    // A reply's create was recorded under its root.
    const TeamNoteMutation reply{QStringLiteral("o"), QStringLiteral("r"), QStringLiteral("m"), TeamNoteKind::create,
                                 QStringLiteral("h"), {{F::text, QStringLiteral("Re")}, {F::parentID, QStringLiteral("n")}}};
    EmailStore::Row createRevision{{QStringLiteral("text"), QStringLiteral("Re")},
                                   {QStringLiteral("archived"), qint64(0)},
                                   {QStringLiteral("deleted"), qint64(0)},
                                   {QStringLiteral("root_id"), QStringLiteral("n")}};
    EXPECT_TRUE(EmailStore::teamLegacyNoteRevisionAccepts(reply, createRevision));
    createRevision.insert(QStringLiteral("root_id"), QStringLiteral("r"));
    EXPECT_FALSE(EmailStore::teamLegacyNoteRevisionAccepts(reply, createRevision));
}

TEST(TeamNoteRulesTest, DraftClearRequestsMatchTheirOperation)
{
    using Target = TeamNotepadDraftClearRequest::Target;
    const auto request = [](const Target &target) {
        return TeamNotepadDraftClearRequest{QStringLiteral("a"), QStringLiteral("w"), target, QString(), QString()};
    };
    const TeamNoteMutation thread{QStringLiteral("o"), QStringLiteral("n"), QStringLiteral("m"), TeamNoteKind::create,
                                  QStringLiteral("h"), {{F::text, QStringLiteral("T")}, {F::parentID, QStringLiteral("  ")}}};
    const TeamNoteMutation reply{QStringLiteral("o"), QStringLiteral("r"), QStringLiteral("m"), TeamNoteKind::create,
                                 QStringLiteral("h"), {{F::text, QStringLiteral("T")}, {F::parentID, QStringLiteral("n")}}};
    const TeamNoteMutation edit{QStringLiteral("o"), QStringLiteral("r"), QStringLiteral("m"), TeamNoteKind::set,
                                QStringLiteral("h"), {{F::text, QStringLiteral("T")}}};
    EXPECT_TRUE(EmailStore::teamNotepadDraftClearRequestMatches(request(Target::newThread()), thread));
    EXPECT_FALSE(EmailStore::teamNotepadDraftClearRequestMatches(request(Target::newThread()), reply));
    EXPECT_TRUE(EmailStore::teamNotepadDraftClearRequestMatches(request(Target::reply(QStringLiteral("n"))), reply));
    EXPECT_FALSE(EmailStore::teamNotepadDraftClearRequestMatches(request(Target::reply(QStringLiteral("x"))), reply));
    EXPECT_TRUE(EmailStore::teamNotepadDraftClearRequestMatches(request(Target::edit(QStringLiteral("r"))), edit));
    EXPECT_FALSE(EmailStore::teamNotepadDraftClearRequestMatches(request(Target::edit(QStringLiteral("r"))), reply));
}

} // namespace
