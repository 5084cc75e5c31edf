// Which add-ons the account has switched on, and the documents add-ons keep.
#include "store/EmailStore.h"

#include "addons/AddonError.h"
#include "addons/AddonRegistry.h"
#include "store/TaskRowValues.h"

#include <QStringDecoder>

#include <limits>

using namespace TaskRowValues;

namespace {

const QString kWorkTimeAddon = QStringLiteral("work-time");

// The registration of an add-on that can be switched: unknownAddon or
// includedAddon otherwise.
const AddonRegistration &optionalRegistration(const QString &addonID)
{
    const AddonRegistration *registration = AddonRegistry::catalog().registration(addonID);
    if (!registration)
        throw AddonError::unknownAddon(addonID);
    if (registration->descriptor.availability == AddonAvailability::included)
        throw AddonError(AddonError::Kind::includedAddon);
    return *registration;
}

// The format of an add-on that keeps documents: unknownAddon or
// documentsUnavailable otherwise.
const AddonDocumentFormat &documentFormat(const QString &addonID)
{
    const AddonRegistration *registration = AddonRegistry::catalog().registration(addonID);
    if (!registration)
        throw AddonError::unknownAddon(addonID);
    if (!registration->documentFormat)
        throw AddonError(AddonError::Kind::documentsUnavailable);
    return *registration->documentFormat;
}

int versionNumber(qint64 stored)
{
    return int(std::clamp<qint64>(stored, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

QSet<QString> EmailStore::addonEnabledIDs()
{
    std::lock_guard lock(m_mutex);
    normalizeDisabledWorkSessionsAt(m_clock->now());
    QSet<QString> ids;
    for (const Row &row : query("SELECT addon_id FROM addon_installations WHERE enabled = 1")) {
        const std::optional<QString> id = RowCells::optionalText(row, "addon_id");
        if (!id)
            continue;
        // Ids of a newer version and built-in spaces are left out.
        const std::optional<AddonDescriptor> descriptor = AddonRegistry::descriptor(*id);
        if (descriptor && descriptor->availability == AddonAvailability::optional)
            ids.insert(*id);
    }
    return ids;
}

void EmailStore::addonSetEnabled(const QString &id, bool enabled, const QDateTime &now)
{
    optionalRegistration(id);
    if (!now.isValid())
        throw AddonError(AddonError::Kind::invalidDate);
    std::lock_guard lock(m_mutex);
    const double nowSeconds = seconds(now);
    inTransaction([&] {
        if (id == kWorkTimeAddon) {
            // Stretches left running from an earlier disabled period end first;
            // switching off then ends the one running now.
            normalizeDisabledWorkSessions(m_db.get(), now);
            if (!enabled)
                run("UPDATE work_sessions SET ended_at = MAX(started_at, ?), is_day_end = 0, updated_at = ? "
                    "WHERE ended_at IS NULL",
                    {nowSeconds, nowSeconds});
        }
        run("INSERT INTO addon_installations (addon_id, enabled, updated_at) VALUES (?, ?, ?) "
            "ON CONFLICT(addon_id) DO UPDATE SET enabled = excluded.enabled, updated_at = excluded.updated_at",
            {id, enabled, nowSeconds});
    });
}

void EmailStore::addonRequireEnabled(const QString &addonID)
{
    optionalRegistration(addonID);
    if (query("SELECT 1 FROM addon_installations WHERE addon_id = ? AND enabled = 1", {addonID}).isEmpty())
        throw AddonError(AddonError::Kind::disabled);
}

void EmailStore::addonCheckExistingDocumentVersion(const QString &addonID, const QString &documentID)
{
    const AddonDocumentFormat &format = documentFormat(addonID);
    const Rows rows = query("SELECT schema_version FROM addon_documents WHERE addon_id = ? AND document_id = ?",
                            {addonID, documentID});
    if (rows.isEmpty())
        return;
    const SQLValue stored = RowCells::cell(rows.first(), "schema_version");
    if (stored.kind() != SQLValue::Kind::integer)
        throw AddonError(AddonError::Kind::invalidDocument);
    const qint64 version = stored.intValue().value_or(0);
    if (version != format.version)
        throw AddonError::unsupportedDocumentVersion(versionNumber(version));
}

QList<AddonDocument> EmailStore::addonDocuments(const QString &addonID)
{
    documentFormat(addonID);
    std::lock_guard lock(m_mutex);
    QList<AddonDocument> documents;
    for (const Row &row : query("SELECT document_id, schema_version, payload FROM addon_documents "
                                "WHERE addon_id = ? ORDER BY document_id",
                                {addonID})) {
        const std::optional<QString> documentID = RowCells::optionalText(row, "document_id");
        const SQLValue version = RowCells::cell(row, "schema_version");
        const std::optional<QString> payload = RowCells::optionalText(row, "payload");
        if (!documentID || version.kind() != SQLValue::Kind::integer || !payload)
            throw AddonError(AddonError::Kind::invalidDocument);
        const qint64 schemaVersion = version.intValue().value_or(0);
        const AddonDocument document{addonID, *documentID, versionNumber(schemaVersion),
                                     payload->toUtf8()};
        AddonRegistry::catalog().validate(document);
        documents.append(document);
    }
    return documents;
}

void EmailStore::saveAddonDocument(const AddonDocument &document)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        addonRequireEnabled(document.addonID);
        AddonRegistry::catalog().validate(document);
        addonCheckExistingDocumentVersion(document.addonID, document.documentID);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString payload = decoder.decode(document.payload);
        if (decoder.hasError())
            throw AddonError(AddonError::Kind::invalidDocument);
        run("INSERT INTO addon_documents (addon_id, document_id, schema_version, payload, updated_at) "
            "VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(addon_id, document_id) DO UPDATE SET schema_version = excluded.schema_version, "
            "payload = excluded.payload, updated_at = excluded.updated_at",
            {document.addonID, document.documentID, document.schemaVersion, payload, seconds(m_clock->now())});
    });
}

void EmailStore::deleteAddonDocument(const QString &addonID, const QString &documentID)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        addonRequireEnabled(addonID);
        if (!AddonRegistry::validIdentifier(documentID))
            throw AddonError(AddonError::Kind::invalidIdentifier);
        addonCheckExistingDocumentVersion(addonID, documentID);
        run("DELETE FROM addon_documents WHERE addon_id = ? AND document_id = ?", {addonID, documentID});
    });
}
