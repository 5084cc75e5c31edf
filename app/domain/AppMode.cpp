#include "domain/AppMode.h"

#include "domain/Localized.h"

namespace {

struct ModeFacts
{
    AppMode mode;
    QStringView raw;
    QStringView title;
    QStringView icon;
    char16_t key;
};

// Declared order. `files` sits between mail and calendar although its key is 9.
constexpr ModeFacts kModes[] = {
    {AppMode::today, u"today", u"Today", u"sun.max", u'0'},
    {AppMode::intelligence, u"intelligence", u"Intelligence", u"lightbulb", u'i'},
    {AppMode::focus, u"focus", u"Tasks", u"checkmark.circle", u'1'},
    {AppMode::admin, u"admin", u"Paperwork", u"building.columns", u'2'},
    {AppMode::review, u"review", u"Triage", u"rectangle.portrait.on.rectangle.portrait", u'3'},
    {AppMode::mail, u"mail", u"Mail", u"envelope", u'4'},
    {AppMode::files, u"files", u"Files", u"doc.on.doc", u'9'},
    {AppMode::calendar, u"calendar", u"Calendar", u"calendar", u'5'},
    {AppMode::projects, u"projects", u"Projects", u"target", u'6'},
    {AppMode::notepad, u"notepad", u"Notepad", u"note.text", u'7'},
    {AppMode::people, u"people", u"People", u"person.2", u'8'},
    {AppMode::teamChat, u"teamChat", u"Chat", u"message", u'c'},
    {AppMode::addons, u"addons", u"Add-ons", u"puzzlepiece.extension", u'a'},
};

const ModeFacts &factsOf(AppMode mode)
{
    for (const ModeFacts &facts : kModes) {
        if (facts.mode == mode)
            return facts;
    }
    Q_UNREACHABLE();
    return kModes[0];
}

} // namespace

QString toRaw(AppMode mode)
{
    return factsOf(mode).raw.toString();
}

template<>
std::optional<AppMode> fromRaw<AppMode>(const QString &raw)
{
    for (const ModeFacts &facts : kModes) {
        if (facts.raw == raw)
            return facts.mode;
    }
    return std::nullopt;
}

QList<AppMode> allAppModes()
{
    QList<AppMode> modes;
    for (const ModeFacts &facts : kModes)
        modes.append(facts.mode);
    return modes;
}

QList<AppMode> visibleAppModes()
{
    QList<AppMode> modes = allAppModes();
    modes.removeAll(AppMode::admin);
    return modes;
}

QString title(AppMode mode)
{
    return localized(factsOf(mode).title.toString());
}

QString icon(AppMode mode)
{
    return factsOf(mode).icon.toString();
}

QChar shortcutKey(AppMode mode)
{
    return QChar(factsOf(mode).key);
}

bool usesOptionShortcut(AppMode mode)
{
    return mode == AppMode::intelligence || mode == AppMode::teamChat || mode == AppMode::addons;
}

QKeyCombination shortcut(AppMode mode)
{
    // Qt names letter keys by their upper-case character and digit keys by
    // the digit.
    const auto key = static_cast<Qt::Key>(shortcutKey(mode).toUpper().unicode());
    const Qt::KeyboardModifiers modifiers =
        usesOptionShortcut(mode) ? (Qt::ControlModifier | Qt::AltModifier) : Qt::KeyboardModifiers(Qt::ControlModifier);
    return QKeyCombination(modifiers, key);
}

QString shortcutLabel(AppMode mode)
{
    const QChar key = shortcutKey(mode);
    if (usesOptionShortcut(mode))
        return QStringLiteral("Ctrl+Alt+") + key.toUpper();
    return QStringLiteral("Ctrl+") + key;
}
