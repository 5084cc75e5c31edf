#include "domain/TeamChatReaction.h"

#include "domain/Hashing.h"
#include "domain/Localized.h"

namespace {

constexpr RawValue::Entry<TeamChatReactionKind> kTeamChatReactionRawTexts[] = {
    {TeamChatReactionKind::agree, u"agree"},
    {TeamChatReactionKind::acknowledged, u"acknowledged"},
    {TeamChatReactionKind::question, u"question"},
    {TeamChatReactionKind::disagree, u"disagree"},
};

} // namespace

QString toRaw(TeamChatReactionKind kind)
{
    return RawValue::text(kTeamChatReactionRawTexts, kind);
}

template<>
std::optional<TeamChatReactionKind> fromRaw<TeamChatReactionKind>(const QString &raw)
{
    return RawValue::find(kTeamChatReactionRawTexts, raw);
}

QList<TeamChatReactionKind> allTeamChatReactionKinds()
{
    return RawValue::cases(kTeamChatReactionRawTexts);
}

QString label(TeamChatReactionKind kind)
{
    switch (kind) {
    case TeamChatReactionKind::acknowledged:
        return localized(QStringLiteral("Acknowledged"));
    case TeamChatReactionKind::question:
        return localized(QStringLiteral("Needs clarification"));
    case TeamChatReactionKind::agree:
    case TeamChatReactionKind::disagree:
        return toRaw(kind);
    }
    Q_UNREACHABLE();
    return QString();
}

size_t qHash(const TeamChatReactionSummary &summary, size_t seed)
{
    return Hashing::combine(seed, summary.kind, summary.memberIDs);
}
