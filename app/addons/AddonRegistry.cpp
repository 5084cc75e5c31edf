#include "addons/AddonRegistry.h"

#include "addons/AddonError.h"
#include "addons/AddonText.h"
#include "addons/SeminarTalk.h"
#include "domain/JsonDecoding.h"
#include "lab/LabLink.h"

namespace {

constexpr qsizetype kMaximumIdentifierBytes = 256;

// Decodes the payload into the format's record, requires its id to be the
// document's and runs the record's own validation. Decoding errors are
// reported as invalidDocument; validation errors pass through.
template<typename Record>
AddonDocumentFormat recordFormat(int version)
{
    return AddonDocumentFormat{version, [](const AddonDocument &document) {
                                   Record record;
                                   try {
                                       record = Record::fromJson(Json::parseObject(document.payload));
                                   } catch (const DecodingError &) {
                                       throw AddonError(AddonError::Kind::invalidDocument);
                                   }
                                   if (record.id != document.documentID)
                                       throw AddonError(AddonError::Kind::invalidDocument);
                                   record.validate();
                               }};
}

AddonRegistration plain(const char *id, AddonAvailability availability = AddonAvailability::optional,
                        AddonDestination destination = AddonDestination::workspace())
{
    return AddonRegistration{AddonDescriptor{QString::fromLatin1(id), availability, destination}, std::nullopt};
}

QList<AddonRegistration> bundledRegistrations()
{
    return {
        AddonRegistration{AddonDescriptor{QStringLiteral("lab-links"), AddonAvailability::optional},
                          recordFormat<LabLink>(1)},
        plain("ai-subscriptions"),
        plain("timesheets"),
        AddonRegistration{AddonDescriptor{QStringLiteral("lab-seminars"), AddonAvailability::optional},
                          recordFormat<SeminarTalk>(1)},
        plain("work-time"),
        plain("chat", AddonAvailability::included, AddonDestination::space(AppMode::teamChat)),
        plain("notepad", AddonAvailability::optional, AddonDestination::space(AppMode::notepad)),
        plain("projects", AddonAvailability::optional, AddonDestination::space(AppMode::projects)),
    };
}

} // namespace

AddonCatalog::AddonCatalog(const QList<AddonRegistration> &registrations) : m_registrations(registrations)
{
    for (qsizetype i = 0; i < m_registrations.size(); ++i) {
        const QString &id = m_registrations.at(i).descriptor.id;
        // The built-in list is fixed: a bad or repeated id is a defect of it.
        Q_ASSERT(AddonRegistry::validIdentifier(id));
        Q_ASSERT(!m_indexById.contains(id));
        m_indexById.insert(id, i);
    }
}

const AddonRegistration *AddonCatalog::registration(const QString &id) const
{
    const auto found = m_indexById.constFind(id);
    return found == m_indexById.constEnd() ? nullptr : &m_registrations.at(*found);
}

QList<AddonDescriptor> AddonCatalog::descriptors() const
{
    QList<AddonDescriptor> result;
    for (const AddonRegistration &registration : m_registrations)
        result.append(registration.descriptor);
    return result;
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

namespace AddonRegistry {

const AddonCatalog &catalog()
{
    static const AddonCatalog instance(bundledRegistrations());
    return instance;
}

std::optional<AddonDescriptor> descriptor(const QString &id)
{
    if (const AddonRegistration *found = catalog().registration(id))
        return found->descriptor;
    return std::nullopt;
}

bool validIdentifier(const QString &text)
{
    if (text.isEmpty() || text.toUtf8().size() > kMaximumIdentifierBytes)
        return false;
    if (AddonText::trimmed(text) != text)
        return false;
    return !AddonText::containsControlOrFormat(text);
}

} // namespace AddonRegistry
