#pragma once

#include "domain/PersonPosition.h"
#include "domain/RawValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Where an extension of a person's contract stands; stored as its raw text,
// the empty text being `none`.
enum class ContractExtensionStatus {
    none,
    discussion,
    planned,
    confirmed,
    ending,
};

QString toRaw(ContractExtensionStatus status);
template<>
std::optional<ContractExtensionStatus> fromRaw<ContractExtensionStatus>(const QString &raw);
QList<ContractExtensionStatus> allContractExtensionStatuses();

inline size_t qHash(ContractExtensionStatus status, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(status), seed);
}

// The join and leave dates that filing a new person one way implies.
struct PersonFilingDates
{
    std::optional<QDateTime> entered;
    std::optional<QDateTime> left;

    bool operator==(const PersonFilingDates &) const = default;
};

// Where a new person goes in the roster. Unlike `PersonPosition`, the raw
// texts are the camel-case case names.
enum class PersonFiling {
    member,
    formerMember,
    contact,
};

QString toRaw(PersonFiling filing);
template<>
std::optional<PersonFiling> fromRaw<PersonFiling>(const QString &raw);
QList<PersonFiling> allPersonFilings();

// `member` joined today and has not left, `formerMember` joined and left
// today, `contact` has neither date. Today is the start of the local day that
// contains `now`.
PersonFilingDates filingDates(PersonFiling filing, const QDateTime &now);

inline size_t qHash(PersonFiling filing, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(filing), seed);
}

// One person of the private roster. Equality takes every field; the hash
// takes `id` alone, so two versions of one person share a bucket but are not
// equal.
struct Person
{
    QString id;
    QString name;
    PersonPosition position = PersonPosition::none;
    QString institute;
    QString publicationAffiliations; // one per line
    std::optional<QDateTime> enteredAt;
    std::optional<QDateTime> leftAt;
    std::optional<QDateTime> contractEndsAt;
    bool contractUnlimited = false;
    ContractExtensionStatus extensionStatus = ContractExtensionStatus::none;
    QString salaryGroup;
    std::optional<QByteArray> photo; // JPEG
    QString notes;
    QStringList addresses; // lower case, oldest first
    QMap<QString, QString> custom; // keyed by PersonField id
    std::optional<int> sortOrder;
    int emailCount = 0;
    std::optional<QDateTime> lastContact;

    // Whole local calendar days from today to the day the contract ends: 0 on
    // the last day, negative afterwards. Absent once the person has left, for
    // a permanent contract, and when no end is entered.
    std::optional<int> contractDaysLeft(const QDateTime &now) const;

    // A current member has an entry date and has not left by `now`.
    bool isGroupMember(const QDateTime &now) const;

    bool operator==(const Person &) const = default;
};

inline size_t qHash(const Person &person, size_t seed = 0) noexcept
{
    return qHash(person.id, seed);
}
