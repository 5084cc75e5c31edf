#include "domain/TeamChatMutation.h"

#include "domain/Hashing.h"

namespace {

constexpr RawValue::Entry<TeamChatMutation::Kind> kTeamChatMutationRawTexts[] = {
    {TeamChatMutation::Kind::edit, u"edit"},
    {TeamChatMutation::Kind::delete_, u"delete"},
};

} // namespace

QString toRaw(TeamChatMutation::Kind kind)
{
    return RawValue::text(kTeamChatMutationRawTexts, kind);
}

template<>
std::optional<TeamChatMutation::Kind> fromRaw<TeamChatMutation::Kind>(const QString &raw)
{
    return RawValue::find(kTeamChatMutationRawTexts, raw);
}

TeamChatMutation TeamChatMutation::makeEdit(const QString &opID, const QString &messageID,
                                            const QString &authorMemberID, const QString &hlc, const QString &body,
                                            const QStringList &mentions, const std::optional<QDateTime> &editedAt)
{
    return TeamChatMutation{opID, messageID, authorMemberID, Kind::edit, hlc, body, mentions, editedAt};
}

TeamChatMutation TeamChatMutation::makeDeletion(const QString &opID, const QString &messageID,
                                                const QString &authorMemberID, const QString &hlc)
{
    return TeamChatMutation{opID, messageID, authorMemberID, Kind::delete_, hlc, std::nullopt, {}, std::nullopt};
}

size_t qHash(const TeamChatMutation &mutation, size_t seed)
{
    return Hashing::combine(seed, mutation.opID, mutation.messageID, mutation.authorMemberID, mutation.kind,
                            mutation.hlc, mutation.body, mutation.mentions, mutation.editedAt);
}
