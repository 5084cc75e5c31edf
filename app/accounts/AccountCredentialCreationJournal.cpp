#include "accounts/AccountCredentialCreationJournal.h"

#include "accounts/GraphClientIDs.h"
#include "accounts/MailAccountProfile.h"
#include "domain/JsonDecoding.h"
#include "domain/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

const QString kAccountCredentialCreationJournalProfileID = QStringLiteral("profileID");
const QString kNormalizedUsername = QStringLiteral("normalizedUsername");
const QString kAccountCredentialCreationJournalTransport = QStringLiteral("transport");
const QString kAccountCredentialCreationJournalGraphClientID = QStringLiteral("graphClientID");
const QString kCredentialAccount = QStringLiteral("credentialAccount");
const QString kStorageMode = QStringLiteral("storageMode");

} // namespace

QString AccountCredentialCreationJournal::expectedCredentialAccount() const
{
    if (transport == MailTransportKind::graph)
        return GraphClientIDs::refreshTokenAccount(profileID, graphClientID.value_or(QString()));
    return QStringLiteral("profile:") + MailAccountNames::lowerCaseID(profileID);
}

QJsonObject AccountCredentialCreationJournal::toJson() const
{
    QJsonObject object{
        {kAccountCredentialCreationJournalProfileID, UuidText::write(profileID)},
        {kNormalizedUsername, normalizedUsername},
        {kAccountCredentialCreationJournalTransport, toRaw(transport)},
        {kCredentialAccount, credentialAccount},
        {kStorageMode, toRaw(storageMode)},
    };
    if (graphClientID)
        object.insert(kAccountCredentialCreationJournalGraphClientID, *graphClientID);
    return object;
}

AccountCredentialCreationJournal AccountCredentialCreationJournal::fromJson(const QJsonObject &object)
{
    AccountCredentialCreationJournal entry;
    const std::optional<QUuid> id = UuidText::read(Json::requireString(object, kAccountCredentialCreationJournalProfileID));
    if (!id)
        throw DecodingError(kAccountCredentialCreationJournalProfileID, QStringLiteral("not a UUID"));
    entry.profileID = *id;
    entry.normalizedUsername = Json::requireString(object, kNormalizedUsername);
    entry.transport = Json::requireEnum<MailTransportKind>(
        object, kAccountCredentialCreationJournalTransport, [](const QString &raw) { return fromRaw<MailTransportKind>(raw); });
    entry.graphClientID = Json::optionalString(object, kAccountCredentialCreationJournalGraphClientID);
    entry.credentialAccount = Json::requireString(object, kCredentialAccount);
    entry.storageMode = Json::requireEnum<CredentialStorageMode>(
        object, kStorageMode, [](const QString &raw) { return fromRaw<CredentialStorageMode>(raw); });
    return entry;
}

namespace AccountCredentialCreationJournals {

QByteArray encode(const QList<AccountCredentialCreationJournal> &entries)
{
    QJsonArray array;
    for (const AccountCredentialCreationJournal &entry : entries)
        array.append(entry.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<AccountCredentialCreationJournal> decode(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QString(), error.errorString());
    if (!document.isArray())
        throw DecodingError(QString(), QStringLiteral("not an array"));
    QList<AccountCredentialCreationJournal> entries;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            throw DecodingError(QString(), QStringLiteral("an entry is not an object"));
        entries.append(AccountCredentialCreationJournal::fromJson(value.toObject()));
    }
    return entries;
}

bool isConsistent(const QList<AccountCredentialCreationJournal> &entries)
{
    QSet<QUuid> seen;
    for (const AccountCredentialCreationJournal &entry : entries) {
        if (entry.transport == MailTransportKind::graph) {
            if (!entry.graphClientID || !GraphClientIDs::isCanonical(*entry.graphClientID))
                return false;
        } else if (entry.graphClientID) {
            return false;
        }
        if (seen.contains(entry.profileID))
            return false;
        seen.insert(entry.profileID);
        if (entry.normalizedUsername.isEmpty())
            return false;
        if (entry.credentialAccount != entry.expectedCredentialAccount())
            return false;
    }
    return true;
}

} // namespace AccountCredentialCreationJournals
