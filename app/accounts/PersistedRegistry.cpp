#include "accounts/PersistedRegistry.h"

#include "accounts/GraphClientIDs.h"
#include "accounts/MailAccountRegistryError.h"
#include "domain/JsonDecoding.h"
#include "domain/Localized.h"
#include "domain/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

const QString kVersion = QStringLiteral("version");
const QString kProfiles = QStringLiteral("profiles");
const QString kActiveProfileID = QStringLiteral("activeProfileID");

[[noreturn]] void broken(const QString &englishTemplate, const QStringList &arguments = {})
{
    throw MailAccountRegistryError::invalidRegistry(localizedFormat(englishTemplate, arguments));
}

} // namespace

QByteArray PersistedRegistry::toJsonBytes() const
{
    QJsonArray list;
    for (const MailAccountProfile &profile : profiles)
        list.append(profile.toJson());
    QJsonObject object{{kVersion, version}, {kProfiles, list}};
    if (activeProfileID)
        object.insert(kActiveProfileID, UuidText::write(*activeProfileID));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

PersistedRegistry PersistedRegistry::fromJsonBytes(const QByteArray &bytes)
{
    const QJsonObject object = Json::parseObject(bytes);
    PersistedRegistry record;
    record.version = Json::requireInt(object, kVersion);
    const QJsonArray list = Json::requireArray(object, kProfiles);
    for (qsizetype index = 0; index < list.size(); ++index) {
        if (!list.at(index).isObject())
            throw DecodingError(QStringLiteral("profiles[%1]").arg(index), QStringLiteral("not an object"));
        try {
            record.profiles.append(MailAccountProfile::fromJson(list.at(index).toObject()));
        } catch (const DecodingError &error) {
            // what() reads "<key>: <problem>"; keep the problem under the full key.
            const QString message = QString::fromUtf8(error.what());
            const QString problem = message.mid(error.key().size() + 2);
            throw DecodingError(QStringLiteral("profiles[%1].%2").arg(index).arg(error.key()), problem);
        }
    }
    if (const std::optional<QString> active = Json::optionalString(object, kActiveProfileID)) {
        const std::optional<QUuid> id = UuidText::read(*active);
        if (!id)
            throw DecodingError(kActiveProfileID, QStringLiteral("not a UUID"));
        record.activeProfileID = *id;
    }
    return record;
}

void validateProductionState(const PersistedRegistry &record)
{
    if (record.version != PersistedRegistry::currentVersion)
        throw MailAccountRegistryError::unsupportedRegistryVersion(record.version);

    QSet<QUuid> seenIDs;
    QSet<QString> seenUsernames;
    int legacyProfiles = 0;
    int bundledDemoProfiles = 0;
    for (const MailAccountProfile &profile : record.profiles) {
        const QString id = UuidText::write(profile.id);
        if (seenIDs.contains(profile.id))
            broken(QStringLiteral("Profile UUID %@ appears more than once."), {id});
        seenIDs.insert(profile.id);

        if (profile.storageLayout == MailAccountStorageLayout::demo)
            broken(QStringLiteral("Demo profile %@ cannot be saved in the production registry."), {id});

        if (profile.kind) {
            ++bundledDemoProfiles;
            if (profile.storageLayout != MailAccountStorageLayout::isolated || !profile.username.isEmpty()
                || !profile.serverURL.isEmpty())
                broken(QStringLiteral("The bundled demo profile must use an empty isolated workspace."));
        }

        const bool isGraph = profile.transport == MailTransportKind::graph;
        if (isGraph && profile.graphClientID && !GraphClientIDs::validated(*profile.graphClientID))
            broken(QStringLiteral("Microsoft 365 profile %@ has an invalid client ID."), {id});
        if (!isGraph && profile.graphClientID)
            broken(QStringLiteral("Exchange profile %@ carries a Graph client ID."), {id});

        if (profile.storageLayout == MailAccountStorageLayout::legacy)
            ++legacyProfiles;

        const QString normalized = MailAccountNames::normalizedUsername(profile.username);
        if (!profile.username.isEmpty() && normalized.isEmpty())
            broken(QStringLiteral("Profile %@ has a username that contains only whitespace."), {id});
        if (!normalized.isEmpty()) {
            if (seenUsernames.contains(normalized))
                broken(QStringLiteral("Mailbox %@ appears in more than one profile."), {normalized});
            seenUsernames.insert(normalized);
        }
    }

    if (legacyProfiles > 1)
        broken(QStringLiteral("The production registry contains more than one legacy workspace profile."));
    if (bundledDemoProfiles > 1)
        broken(QStringLiteral("The production registry contains more than one bundled demo profile."));

    if (record.profiles.isEmpty()) {
        if (record.activeProfileID)
            broken(QStringLiteral("An empty account registry cannot have an active profile."));
        return;
    }
    if (!record.activeProfileID)
        broken(QStringLiteral("A non-empty account registry must have an active profile."));
    if (!seenIDs.contains(*record.activeProfileID))
        broken(QStringLiteral("Active profile %@ is not present in the registry."),
               {UuidText::write(*record.activeProfileID)});
}

QString describeDecodingFailure(const DecodingError &error)
{
    const QString message = QString::fromUtf8(error.what());
    if (error.key().isEmpty() && message.startsWith(QStringLiteral(": ")))
        return message.mid(2);
    return message;
}
