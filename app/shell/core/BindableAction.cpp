#include "shell/core/BindableAction.h"

#include "domain/Localized.h"

namespace {

struct ActionFacts
{
    BindableAction action;
    QStringView raw;
    QStringView title;
    char16_t key;
    qint64 modifiers;
};

constexpr qint64 kCommand = KeyBinding::kCommand;
constexpr qint64 kShift = KeyBinding::kShift;

constexpr ActionFacts kActions[] = {
    {BindableAction::commandPalette, u"commandPalette", u"Command palette", u'k', kCommand},
    {BindableAction::searchEverything, u"searchEverything", u"Search everything", u'f', kCommand},
    {BindableAction::addToNotebook, u"addToNotebook", u"Add to notebook", u'n', kCommand | kShift},
    {BindableAction::logWork, u"logWork", u"Log what you're working on", u'l', kCommand},
    {BindableAction::makeTaskFromEmail, u"makeTaskFromEmail", u"Make task from the open email", u't', kCommand},
    {BindableAction::syncNow, u"syncNow", u"Sync now", u'r', kCommand},
    {BindableAction::toggleAssistant, u"toggleAssistant", u"Show / hide the assistant", u'a', kCommand | kShift},
    {BindableAction::previousEmail, u"previousEmail", u"Previous email", u'[', kCommand},
    {BindableAction::nextEmail, u"nextEmail", u"Next email", u']', kCommand},
    {BindableAction::shortcutHelp, u"shortcutHelp", u"Keyboard shortcuts (this sheet)", u'/', kCommand},
};

const ActionFacts &factsOf(BindableAction action)
{
    for (const ActionFacts &facts : kActions) {
        if (facts.action == action)
            return facts;
    }
    Q_UNREACHABLE();
    return kActions[0];
}

} // namespace

QString toRaw(BindableAction action)
{
    return factsOf(action).raw.toString();
}

template<>
std::optional<BindableAction> fromRaw<BindableAction>(const QString &raw)
{
    for (const ActionFacts &facts : kActions) {
        if (facts.raw == raw)
            return facts.action;
    }
    return std::nullopt;
}

QList<BindableAction> allBindableActions()
{
    QList<BindableAction> actions;
    for (const ActionFacts &facts : kActions)
        actions.append(facts.action);
    return actions;
}

QString title(BindableAction action)
{
    return localized(factsOf(action).title.toString());
}

KeyBinding defaultBinding(BindableAction action)
{
    const ActionFacts &facts = factsOf(action);
    return KeyBinding{QString(QChar(facts.key)), facts.modifiers};
}
