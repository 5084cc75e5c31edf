#pragma once

#include "addons/AddonDestination.h"
#include "domain/RawValue.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where an add-on is available. Listed in this order wherever all platforms
// are enumerated.
enum class AddonPlatform { macOS, web };

QString toRaw(AddonPlatform platform);
template<>
std::optional<AddonPlatform> fromRaw<AddonPlatform>(const QString &raw);
QList<AddonPlatform> allAddonPlatforms();

inline size_t qHash(AddonPlatform platform, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(platform), seed);
}

// One platform an add-on runs on, with the add-on version offered there and an
// optional sentence on what that platform offers (empty when there is none).
struct AddonPlatformSupport
{
    AddonPlatform platform = AddonPlatform::macOS;
    QString version;
    QString detail;

    bool operator==(const AddonPlatformSupport &) const = default;
};

// Where an add-on's content lives. Never stored, so it has no raw value.
enum class AddonScope { privateOnly, collaboration, privateAndCollaboration };

// Whether the user can switch an add-on: `optional` ones are installed per
// account (and start uninstalled); `included` ones are always present and
// need no installation row.
enum class AddonAvailability { optional, included };

// What an add-on does with a kind of data; raw value = case name.
enum class AddonDataOperation { read, write, open, send };
// Where the data is or goes; raw value = case name.
enum class AddonDataLocation {
    accountOnDevice,
    appRecords,
    labWorkspace,
    selectedFiles,
    webBrowser,
    clipboard,
    intelligenceEndpoint,
    externalApps,
    systemNotifications,
};
// When it happens; raw value = case name.
enum class AddonDataTrigger { duringUse, userAction, labCollaboration, whileInstalled };

QString toRaw(AddonDataOperation operation);
QString toRaw(AddonDataLocation location);
QString toRaw(AddonDataTrigger trigger);
template<>
std::optional<AddonDataOperation> fromRaw<AddonDataOperation>(const QString &raw);
template<>
std::optional<AddonDataLocation> fromRaw<AddonDataLocation>(const QString &raw);
template<>
std::optional<AddonDataTrigger> fromRaw<AddonDataTrigger>(const QString &raw);
QList<AddonDataOperation> allAddonDataOperations();
QList<AddonDataLocation> allAddonDataLocations();
QList<AddonDataTrigger> allAddonDataTriggers();

inline size_t qHash(AddonDataOperation operation, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(operation), seed);
}

// The words the store's detail page shows, looked up in the string table.
QString label(AddonDataOperation operation);
QString label(AddonDataLocation location);
QString label(AddonDataTrigger trigger);

// One declared use of data: a row of the add-on's detail page. Identified by
// `id` within its add-on.
struct AddonDataUse
{
    QString id;
    QString title;
    QList<AddonDataOperation> operations; // at least one, none twice, in display order
    AddonDataLocation location = AddonDataLocation::accountOnDevice;
    AddonDataTrigger trigger = AddonDataTrigger::duringUse;
    QString purpose;

    bool operator==(const AddonDataUse &) const = default;
};

// One add-on as the store and the sidebar know it: fixed when made, compared
// field by field, identified in lists by `id`.
struct AddonDescriptor
{
    QString id;
    QString name;
    QString summary;
    QStringList features;
    QString icon; // symbol name
    QString version;
    QList<AddonPlatformSupport> platforms;
    AddonScope scope = AddonScope::privateOnly;
    QList<AddonDataUse> dataUses;
    AddonDestination destination = AddonDestination::workspace();
    AddonAvailability availability = AddonAvailability::optional;
    QStringList privacyNotes;
    QStringList installationNotes;

    bool operator==(const AddonDescriptor &) const = default;
};
