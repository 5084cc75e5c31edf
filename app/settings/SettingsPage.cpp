#include "settings/SettingsPage.h"

namespace {

constexpr RawValue::Entry<SettingsPage> kTitles[] = {
    {SettingsPage::account, u"Mail Account"},
    {SettingsPage::intelligence, u"Intelligence"},
    {SettingsPage::folders, u"Folders"},
    {SettingsPage::tags, u"Tags"},
    {SettingsPage::templates, u"Reply Templates"},
    {SettingsPage::actionFilter, u"Action Filter"},
    {SettingsPage::spam, u"Spam"},
    {SettingsPage::blockedSenders, u"Blocked Senders"},
    {SettingsPage::calendar, u"Calendar"},
    {SettingsPage::team, u"Collaboration"},
    {SettingsPage::labManagement, u"Lab management"},
    {SettingsPage::sidebar, u"Sidebar"},
    {SettingsPage::notifications, u"Notifications"},
    {SettingsPage::shortcuts, u"Shortcuts"},
    {SettingsPage::advanced, u"Advanced"},
};

} // namespace

QString toRaw(SettingsPage page)
{
    return RawValue::text(kTitles, page);
}

template<>
std::optional<SettingsPage> fromRaw<SettingsPage>(const QString &raw)
{
    return RawValue::find(kTitles, raw);
}

QList<SettingsPage> allSettingsPages()
{
    return RawValue::cases(kTitles);
}
