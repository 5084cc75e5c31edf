#include "addons/AddonCatalog.h"

#include "addons/AddonRegistry.h"
#include "addons/AddonText.h"

#include <QRegularExpression>

namespace {

constexpr RawValue::Entry<AddonResourceCapability> kCapabilities[] = {
    {AddonResourceCapability::chatChannel, u"chatChannel"},
    {AddonResourceCapability::privateNotepadSection, u"privateNotepadSection"},
};

// Two or three dot-separated groups of ASCII digits.
bool isPlatformVersion(const QString &version)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+\\.[0-9]+(?:\\.[0-9]+)?$"));
    return pattern.match(version).hasMatch();
}

bool platformsAreValid(const QList<AddonPlatformSupport> &platforms)
{
    if (platforms.isEmpty())
        return false;
    QSet<AddonPlatform> seen;
    for (const AddonPlatformSupport &support : platforms) {
        if (seen.contains(support.platform) || !isPlatformVersion(support.version))
            return false;
        seen.insert(support.platform);
    }
    return true;
}

bool dataUseIsValid(const AddonDataUse &use, const QSet<QString> &seenIDs)
{
    if (!AddonRegistry::validIdentifier(use.id) || seenIDs.contains(use.id))
        return false;
    if (AddonText::trimmed(use.title).isEmpty() || AddonText::trimmed(use.purpose).isEmpty())
        return false;
    if (use.operations.isEmpty())
        return false;
    const QSet<AddonDataOperation> distinct(use.operations.cbegin(), use.operations.cend());
    return distinct.size() == use.operations.size();
}

QByteArray describe(AddonCatalogError::Kind kind, const QString &addonID, const QString &dataUseID)
{
    static const char *const names[] = {"invalidPlatforms",       "invalidID",
                                        "duplicateID",            "invalidDataUse",
                                        "invalidDocumentVersion", "invalidDocumentAvailability",
                                        "invalidWorkspace",       "duplicateSpace"};
    QByteArray text = names[static_cast<int>(kind)];
    if (!addonID.isEmpty())
        text += " " + addonID.toUtf8();
    if (!dataUseID.isEmpty())
        text += " " + dataUseID.toUtf8();
    return text;
}

} // namespace

QString toRaw(AddonResourceCapability capability)
{
    return RawValue::text(kCapabilities, capability);
}

template<>
std::optional<AddonResourceCapability> fromRaw<AddonResourceCapability>(const QString &raw)
{
    return RawValue::find(kCapabilities, raw);
}

AddonCatalogError::AddonCatalogError(Kind kind, QString addonID, QString dataUseID, std::optional<AppMode> space)
    : m_kind(kind)
    , m_addonID(std::move(addonID))
    , m_dataUseID(std::move(dataUseID))
    , m_space(space)
    , m_what(describe(kind, m_addonID, m_dataUseID))
{
}

AddonCatalogError AddonCatalogError::forAddon(Kind kind, const QString &addonID)
{
    Q_ASSERT(kind != Kind::invalidDataUse && kind != Kind::duplicateSpace);
    return AddonCatalogError(kind, addonID, QString(), std::nullopt);
}

AddonCatalogError AddonCatalogError::invalidDataUse(const QString &addonID, const QString &dataUseID)
{
    return AddonCatalogError(Kind::invalidDataUse, addonID, dataUseID, std::nullopt);
}

AddonCatalogError AddonCatalogError::duplicateSpace(AppMode space)
{
    return AddonCatalogError(Kind::duplicateSpace, QString(), QString(), space);
}

AddonCatalog::AddonCatalog(const QList<AddonRegistration> &registrations)
{
    using Kind = AddonCatalogError::Kind;
    QSet<AppMode> claimedSpaces;
    for (const AddonRegistration &registration : registrations) {
        const AddonDescriptor &descriptor = registration.descriptor;
        const QString &id = descriptor.id;
        if (!AddonRegistry::validIdentifier(id))
            throw AddonCatalogError::forAddon(Kind::invalidID, id);
        if (m_registrationsByID.contains(id))
            throw AddonCatalogError::forAddon(Kind::duplicateID, id);
        if (!platformsAreValid(descriptor.platforms))
            throw AddonCatalogError::forAddon(Kind::invalidPlatforms, id);

        QSet<QString> seenUses;
        for (const AddonDataUse &use : descriptor.dataUses) {
            if (!dataUseIsValid(use, seenUses))
                throw AddonCatalogError::invalidDataUse(id, use.id);
            seenUses.insert(use.id);
        }

        if (registration.documentFormat) {
            if (registration.documentFormat->version < 1)
                throw AddonCatalogError::forAddon(Kind::invalidDocumentVersion, id);
            if (descriptor.availability == AddonAvailability::included)
                throw AddonCatalogError::forAddon(Kind::invalidDocumentAvailability, id);
        }

        const std::optional<AppMode> space = descriptor.destination.spaceMode();
        const bool hasWorkspace = static_cast<bool>(registration.workspace);
        const bool destinationFits = space ? (*space != AppMode::addons && !hasWorkspace) : hasWorkspace;
        if (!destinationFits)
            throw AddonCatalogError::forAddon(Kind::invalidWorkspace, id);
        if (space) {
            if (claimedSpaces.contains(*space))
                throw AddonCatalogError::duplicateSpace(*space);
            claimedSpaces.insert(*space);
        }

        m_registrationsByID.insert(id, registration);
        m_descriptors.append(descriptor);
    }
}

const AddonRegistration *AddonCatalog::registration(const QString &id) const
{
    const auto found = m_registrationsByID.constFind(id);
    return found == m_registrationsByID.constEnd() ? nullptr : &found.value();
}

void AddonCatalog::validate(const AddonDocument &document) const
{
    const AddonRegistration *found = registration(document.addonID);
    if (!found)
        throw AddonError::unknownAddon(document.addonID);
    if (!found->documentFormat)
        throw AddonError(AddonError::Kind::documentsUnavailable);
    if (document.schemaVersion != found->documentFormat->version)
        throw AddonError::unsupportedDocumentVersion(document.schemaVersion);
    if (!AddonRegistry::validIdentifier(document.documentID))
        throw AddonError(AddonError::Kind::invalidIdentifier);
    found->documentFormat->validatePayload(document);
}
