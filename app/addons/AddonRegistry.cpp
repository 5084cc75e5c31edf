#include "addons/AddonRegistry.h"

#include "addons/AddonText.h"
#include "addons/BundledAddons.h"

#include <QtGlobal>

namespace {

constexpr qsizetype kMaximumIdentifierBytes = 256;

AddonCatalog makeBuiltInCatalog()
{
    try {
        return AddonCatalog(BundledAddons::registrations());
    } catch (const AddonCatalogError &error) {
        qFatal("The built-in add-on list is invalid: %s", error.what());
    }
}

} // namespace

namespace AddonRegistry {

const AddonCatalog &catalog()
{
    // A function-local static is initialised once, thread-safely.
    static const AddonCatalog instance = makeBuiltInCatalog();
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
