#pragma once

#include "addons/AddonCatalog.h"

#include <QSet>
#include <QString>

#include <optional>

namespace AddonRegistry {

// The catalogue of the built-in add-ons, made once (thread-safely) on first
// use from BundledAddons::registrations(). A built-in list the catalogue
// refuses is a defect of the program and stops it.
const AddonCatalog &catalog();
// The descriptor registered under `id` (case-sensitive); none when unknown.
std::optional<AddonDescriptor> descriptor(const QString &id);

// The identifier rule of add-ons, data uses, documents, talks and slide
// files: not empty, at most 256 UTF-8 bytes, no whitespace at either end and
// no control or format character anywhere. Inner spaces, punctuation and any
// script pass.
bool validIdentifier(const QString &text);

} // namespace AddonRegistry
