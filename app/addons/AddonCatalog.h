#pragma once

#include "addons/AddonRegistration.h"

#include <QHash>
#include <QList>

#include <exception>

// Why a list of registrations was refused. Raised only while a catalogue is
// made; the built-in list never raises it. No user-facing text.
class AddonCatalogError : public std::exception
{
public:
    enum class Kind {
        invalidPlatforms,
        invalidID,
        duplicateID,
        invalidDataUse,
        invalidDocumentVersion,
        invalidDocumentAvailability,
        invalidWorkspace,
        duplicateSpace,
    };

    static AddonCatalogError forAddon(Kind kind, const QString &addonID);
    static AddonCatalogError invalidDataUse(const QString &addonID, const QString &dataUseID);
    static AddonCatalogError duplicateSpace(AppMode space);

    Kind kind() const { return m_kind; }
    QString addonID() const { return m_addonID; }     // every case but duplicateSpace
    QString dataUseID() const { return m_dataUseID; } // invalidDataUse only
    std::optional<AppMode> space() const { return m_space; } // duplicateSpace only

    bool operator==(const AddonCatalogError &other) const
    {
        return m_kind == other.m_kind && m_addonID == other.m_addonID && m_dataUseID == other.m_dataUseID
            && m_space == other.m_space;
    }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    AddonCatalogError(Kind kind, QString addonID, QString dataUseID, std::optional<AppMode> space);

    Kind m_kind;
    QString m_addonID;
    QString m_dataUseID;
    std::optional<AppMode> m_space;
    QByteArray m_what;
};

// The checked registrations: answers lookups by id and validates documents.
class AddonCatalog
{
public:
    // Checks every registration in order and throws the first
    // AddonCatalogError: id rule, unique id, platforms (at least one, none
    // twice, versions of two or three dot-separated digit groups), data uses,
    // document format, destination and workspace, one add-on per space.
    explicit AddonCatalog(const QList<AddonRegistration> &registrations);

    // Every descriptor in registration order (the store grid's order).
    const QList<AddonDescriptor> &descriptors() const { return m_descriptors; }
    const QHash<QString, AddonRegistration> &registrationsByID() const { return m_registrationsByID; }
    // The registration of `id` (exact, case-sensitive), or null.
    const AddonRegistration *registration(const QString &id) const;

    // Refuses a document with AddonError: unknownAddon, documentsUnavailable,
    // unsupportedDocumentVersion (the document's version), invalidIdentifier
    // (document id), then whatever the format's payload check throws.
    void validate(const AddonDocument &document) const;

private:
    QList<AddonDescriptor> m_descriptors;
    QHash<QString, AddonRegistration> m_registrationsByID;
};
