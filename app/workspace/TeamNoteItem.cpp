#include "workspace/TeamNoteItem.h"

namespace {

const RawValue::Entry<TeamNoteSyncState> kStates[] = {
    {TeamNoteSyncState::synced, u"synced"},
    {TeamNoteSyncState::pending, u"pending"},
    {TeamNoteSyncState::blocked, u"blocked"},
    {TeamNoteSyncState::failed, u"failed"},
};

} // namespace

QString toRaw(TeamNoteSyncState state)
{
    return RawValue::text(kStates, state);
}

template<>
std::optional<TeamNoteSyncState> fromRaw<TeamNoteSyncState>(const QString &raw)
{
    return RawValue::find(kStates, raw);
}
