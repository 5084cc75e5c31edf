#pragma once

#include "addons/AddonDestination.h"
#include "addons/AddonDocument.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Whether the user can switch an add-on: built-in spaces are `included` and
// always present; the others are installed per account.
enum class AddonAvailability { optional, included };

// What the rest of the program knows of one built-in add-on.
struct AddonDescriptor
{
    QString id;
    AddonAvailability availability = AddonAvailability::optional;
    AddonDestination destination = AddonDestination::workspace();

    bool operator==(const AddonDescriptor &) const = default;
};

// How an add-on's documents are checked: the format's version and a payload
// check that throws the add-on's error for a document it refuses.
struct AddonDocumentFormat
{
    int version = 1;
    std::function<void(const AddonDocument &)> validatePayload;
};

struct AddonRegistration
{
    AddonDescriptor descriptor;
    std::optional<AddonDocumentFormat> documentFormat; // none: the add-on keeps no documents
};

// The built-in registrations by id, in registration order.
class AddonCatalog
{
public:
    explicit AddonCatalog(const QList<AddonRegistration> &registrations);

    const AddonRegistration *registration(const QString &id) const;
    QList<AddonDescriptor> descriptors() const;

    // Refuses a document with AddonError: unknownAddon, documentsUnavailable,
    // unsupportedDocumentVersion (the document's version), invalidIdentifier
    // (document id), then whatever the format's payload check throws.
    void validate(const AddonDocument &document) const;

private:
    QList<AddonRegistration> m_registrations;
    QHash<QString, qsizetype> m_indexById;
};

namespace AddonRegistry {

// Made once, on first use, from the built-in list.
const AddonCatalog &catalog();
std::optional<AddonDescriptor> descriptor(const QString &id);

// The identifier rule of add-ons, documents, talks and slide files: not
// empty, at most 256 UTF-8 bytes, no whitespace at either end and no control
// or format character anywhere. Inner spaces, punctuation and any script pass.
bool validIdentifier(const QString &text);

} // namespace AddonRegistry
