#include "domain/Grant.h"
#include "domain/GrantParts.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

template<typename Enum>
void grantExpectRawTexts(const QList<std::pair<Enum, QString>> &table)
{
    for (const auto &[value, raw] : table) {
        EXPECT_EQ(toRaw(value), raw);
        EXPECT_EQ(fromRaw<Enum>(raw), value) << raw.toStdString();
        // The JSON form is the raw text as a string.
        EXPECT_EQ(RawValue::toJson(value), QJsonValue(raw));
        EXPECT_EQ(RawValue::fromJson<Enum>(QJsonValue(raw)), value);
    }
}

TEST(GrantEnumerations, RawTextsRoundTrip)
{
    grantExpectRawTexts<GrantStatus>({{GrantStatus::inPreparation, QStringLiteral("in_preparation")},
                                 {GrantStatus::submitted, QStringLiteral("submitted")},
                                 {GrantStatus::active, QStringLiteral("active")},
                                 {GrantStatus::onHold, QStringLiteral("on_hold")},
                                 {GrantStatus::closing, QStringLiteral("closing")},
                                 {GrantStatus::completed, QStringLiteral("completed")},
                                 {GrantStatus::archived, QStringLiteral("archived")}});
    grantExpectRawTexts<WorkPackageStatus>({{WorkPackageStatus::planned, QStringLiteral("planned")},
                                       {WorkPackageStatus::active, QStringLiteral("active")},
                                       {WorkPackageStatus::done, QStringLiteral("done")}});
    grantExpectRawTexts<GrantMarkerKind>({{GrantMarkerKind::milestone, QStringLiteral("milestone")},
                                     {GrantMarkerKind::deadline, QStringLiteral("deadline")}});
    grantExpectRawTexts<PublicationStatus>({{PublicationStatus::published, QStringLiteral("published")},
                                       {PublicationStatus::submitted, QStringLiteral("submitted")},
                                       {PublicationStatus::inPrep, QStringLiteral("in_prep")}});

    EXPECT_EQ(allGrantStatuses(),
              QList<GrantStatus>({GrantStatus::inPreparation, GrantStatus::submitted, GrantStatus::active,
                                  GrantStatus::onHold, GrantStatus::closing, GrantStatus::completed,
                                  GrantStatus::archived}));
}

TEST(GrantEnumerations, TextsOfOtherEnumerationsAndCaseNamesAreRefused)
{
    EXPECT_EQ(fromRaw<PublicationStatus>(QStringLiteral("in_preparation")), std::nullopt);
    EXPECT_EQ(fromRaw<PublicationStatus>(QStringLiteral("inPrep")), std::nullopt);
    EXPECT_EQ(fromRaw<GrantStatus>(QStringLiteral("onHold")), std::nullopt);
    EXPECT_EQ(fromRaw<GrantStatus>(QStringLiteral("in_prep")), std::nullopt);
    EXPECT_EQ(fromRaw<GrantStatus>(QStringLiteral("Active")), std::nullopt);
    EXPECT_EQ(fromRaw<WorkPackageStatus>(QStringLiteral("completed")), std::nullopt);
    EXPECT_EQ(fromRaw<GrantMarkerKind>(QStringLiteral("")), std::nullopt);

    // In a JSON record a text that is no raw value, or no text at all, fails
    // the decoding.
    const QJsonObject record = Json::parseObject(R"({"status":"onHold","kind":1,"good":"on_hold"})");
    EXPECT_EQ(Json::requireEnum<GrantStatus>(record, QStringLiteral("good"), fromRaw<GrantStatus>),
              GrantStatus::onHold);
    EXPECT_THROW(Json::requireEnum<GrantStatus>(record, QStringLiteral("status"), fromRaw<GrantStatus>),
                 DecodingError);
    EXPECT_THROW(Json::requireEnum<GrantMarkerKind>(record, QStringLiteral("kind"), fromRaw<GrantMarkerKind>),
                 DecodingError);
    EXPECT_THROW(RawValue::fromJson<PublicationStatus>(QJsonValue(QStringLiteral("in_preparation"))),
                 DecodingError);
}

Grant sampleGrant()
{
    Grant grant;
    grant.id = QStringLiteral("FDN IN-2231");
    grant.title = QStringLiteral("Protein dynamics");
    grant.funder = QStringLiteral("Foundation");
    grant.startMonth = QStringLiteral("2025-01");
    grant.endMonth = QStringLiteral("2027-12");
    grant.amount = QStringLiteral("EUR 450,000");
    grant.status = GrantStatus::active;
    grant.personIds = {QStringLiteral("p1"), QStringLiteral("p2")};
    grant.additionalGrantIds = {QStringLiteral("IN-2231")};
    return grant;
}

TEST(Grant, ComparesAndHashesAllFieldsWithListsInOrder)
{
    const Grant base = sampleGrant();
    EXPECT_EQ(base, sampleGrant());
    EXPECT_EQ(qHash(base), qHash(sampleGrant()));

    Grant reordered = sampleGrant();
    reordered.personIds = {QStringLiteral("p2"), QStringLiteral("p1")};
    EXPECT_NE(reordered, base);
    EXPECT_NE(qHash(reordered), qHash(base));

    // No programme and an empty programme are different values.
    Grant emptyProgram = sampleGrant();
    emptyProgram.program = QString();
    EXPECT_NE(emptyProgram, base);
    EXPECT_NE(qHash(emptyProgram), qHash(base));

    Grant movedCarrier = sampleGrant();
    movedCarrier.costCarrierIds = movedCarrier.additionalGrantIds;
    movedCarrier.additionalGrantIds.clear();
    EXPECT_NE(movedCarrier, base);
    EXPECT_NE(qHash(movedCarrier), qHash(base));
}

TEST(GrantParts, OptionalFieldsTellAbsentFromEmpty)
{
    const GrantPublication publication{QStringLiteral("pub1"), QStringLiteral("FDN IN-2231"),
                                       QStringLiteral("A paper"), std::nullopt, 2025, std::nullopt,
                                       PublicationStatus::submitted, 1.5};
    GrantPublication withJournal = publication;
    withJournal.journal = QString();
    EXPECT_NE(withJournal, publication);
    EXPECT_NE(qHash(withJournal), qHash(publication));

    const GrantPersonAssignment assignment{QStringLiteral("as1"), QStringLiteral("FDN IN-2231"),
                                           QStringLiteral("p1"), PersonPosition::phdStudent, QStringLiteral("E13"),
                                           50, QStringLiteral("2025-01-01"), std::nullopt};
    GrantPersonAssignment ended = assignment;
    ended.endDay = QStringLiteral("2026-12-31");
    EXPECT_NE(ended, assignment);
    EXPECT_NE(qHash(ended), qHash(assignment));
    GrantPersonAssignment unfunded = assignment;
    unfunded.effortPercent.reset();
    EXPECT_NE(qHash(unfunded), qHash(assignment));

    const GrantWorkPackage package{QStringLiteral("wp1"), QStringLiteral("FDN IN-2231"), QStringLiteral("WP1"),
                                   QString(), QString(), WorkPackageStatus::active, 1.0};
    GrantWorkPackage placedBetween = package;
    placedBetween.position = 1.5;
    EXPECT_NE(placedBetween, package);
    EXPECT_NE(qHash(placedBetween), qHash(package));
}

} // namespace
