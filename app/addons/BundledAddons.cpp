#include "addons/BundledAddons.h"

#include "addons/AISubscriptionsAddon.h"
#include "addons/ChatAddon.h"
#include "addons/LabLinksAddon.h"
#include "addons/LabSeminarsAddon.h"
#include "addons/NotepadAddon.h"
#include "addons/ProjectsAddon.h"
#include "addons/TimesheetsAddon.h"
#include "addons/WorkTimeAddon.h"

namespace BundledAddons {

const QList<AddonRegistration> &registrations()
{
    static const QList<AddonRegistration> value{
        LabLinksAddon::registration(), AISubscriptionsAddon::registration(), TimesheetsAddon::registration(),
        LabSeminarsAddon::registration(), WorkTimeAddon::registration(), ChatAddon::registration(),
        NotepadAddon::registration(), ProjectsAddon::registration(),
    };
    return value;
}

} // namespace BundledAddons
