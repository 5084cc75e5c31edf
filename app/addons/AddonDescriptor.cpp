#include "addons/AddonDescriptor.h"

#include "domain/Localized.h"

namespace {

constexpr RawValue::Entry<AddonPlatform> kPlatforms[] = {
    {AddonPlatform::macOS, u"macOS"},
    {AddonPlatform::web, u"web"},
};

constexpr RawValue::Entry<AddonDataOperation> kOperations[] = {
    {AddonDataOperation::read, u"read"},
    {AddonDataOperation::write, u"write"},
    {AddonDataOperation::open, u"open"},
    {AddonDataOperation::send, u"send"},
};

constexpr RawValue::Entry<AddonDataLocation> kLocations[] = {
    {AddonDataLocation::accountOnDevice, u"accountOnDevice"},
    {AddonDataLocation::appRecords, u"appRecords"},
    {AddonDataLocation::labWorkspace, u"labWorkspace"},
    {AddonDataLocation::selectedFiles, u"selectedFiles"},
    {AddonDataLocation::webBrowser, u"webBrowser"},
    {AddonDataLocation::clipboard, u"clipboard"},
    {AddonDataLocation::intelligenceEndpoint, u"intelligenceEndpoint"},
    {AddonDataLocation::externalApps, u"externalApps"},
    {AddonDataLocation::systemNotifications, u"systemNotifications"},
};

constexpr RawValue::Entry<AddonDataTrigger> kTriggers[] = {
    {AddonDataTrigger::duringUse, u"duringUse"},
    {AddonDataTrigger::userAction, u"userAction"},
    {AddonDataTrigger::labCollaboration, u"labCollaboration"},
    {AddonDataTrigger::whileInstalled, u"whileInstalled"},
};

} // namespace

QString toRaw(AddonPlatform platform)
{
    return RawValue::text(kPlatforms, platform);
}

template<>
std::optional<AddonPlatform> fromRaw<AddonPlatform>(const QString &raw)
{
    return RawValue::find(kPlatforms, raw);
}

QList<AddonPlatform> allAddonPlatforms()
{
    return RawValue::cases(kPlatforms);
}

QString toRaw(AddonDataOperation operation)
{
    return RawValue::text(kOperations, operation);
}

QString toRaw(AddonDataLocation location)
{
    return RawValue::text(kLocations, location);
}

QString toRaw(AddonDataTrigger trigger)
{
    return RawValue::text(kTriggers, trigger);
}

template<>
std::optional<AddonDataOperation> fromRaw<AddonDataOperation>(const QString &raw)
{
    return RawValue::find(kOperations, raw);
}

template<>
std::optional<AddonDataLocation> fromRaw<AddonDataLocation>(const QString &raw)
{
    return RawValue::find(kLocations, raw);
}

template<>
std::optional<AddonDataTrigger> fromRaw<AddonDataTrigger>(const QString &raw)
{
    return RawValue::find(kTriggers, raw);
}

QList<AddonDataOperation> allAddonDataOperations()
{
    return RawValue::cases(kOperations);
}

QList<AddonDataLocation> allAddonDataLocations()
{
    return RawValue::cases(kLocations);
}

QList<AddonDataTrigger> allAddonDataTriggers()
{
    return RawValue::cases(kTriggers);
}

QString label(AddonDataOperation operation)
{
    switch (operation) {
    case AddonDataOperation::read:
        return localized(QStringLiteral("Reads"));
    case AddonDataOperation::write:
        return localized(QStringLiteral("Writes"));
    case AddonDataOperation::open:
        return localized(QStringLiteral("Opens"));
    case AddonDataOperation::send:
        break;
    }
    return localized(QStringLiteral("Sends"));
}

QString label(AddonDataLocation location)
{
    switch (location) {
    case AddonDataLocation::accountOnDevice:
        return localized(QStringLiteral("This account on this computer"));
    case AddonDataLocation::appRecords:
        return localized(QStringLiteral("Other app data in this account"));
    case AddonDataLocation::labWorkspace:
        return localized(QStringLiteral("Lab server and local cache"));
    case AddonDataLocation::selectedFiles:
        return localized(QStringLiteral("Files you choose"));
    case AddonDataLocation::webBrowser:
        return localized(QStringLiteral("Your browser"));
    case AddonDataLocation::clipboard:
        return localized(QStringLiteral("Your clipboard"));
    case AddonDataLocation::intelligenceEndpoint:
        return localized(QStringLiteral("Your configured assistant service"));
    case AddonDataLocation::externalApps:
        return localized(QStringLiteral("Your browser or email app"));
    case AddonDataLocation::systemNotifications:
        break;
    }
    return localized(QStringLiteral("Desktop notifications"));
}

QString label(AddonDataTrigger trigger)
{
    switch (trigger) {
    case AddonDataTrigger::duringUse:
        return localized(QStringLiteral("When you use this add-on"));
    case AddonDataTrigger::userAction:
        return localized(QStringLiteral("When you choose this action"));
    case AddonDataTrigger::labCollaboration:
        return localized(QStringLiteral("With lab collaboration enabled"));
    case AddonDataTrigger::whileInstalled:
        break;
    }
    return localized(QStringLiteral("While this add-on is installed"));
}
