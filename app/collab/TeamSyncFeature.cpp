#include "collab/TeamSyncFeature.h"

namespace {

constexpr RawValue::Entry<TeamSyncFeature> kRawTexts[] = {
    {TeamSyncFeature::chat, u"chat"},         {TeamSyncFeature::people, u"people"},
    {TeamSyncFeature::projects, u"projects"}, {TeamSyncFeature::notepad, u"notepad"},
    {TeamSyncFeature::tasks, u"tasks"},       {TeamSyncFeature::labLinks, u"labLinks"},
};

} // namespace

QString toRaw(TeamSyncFeature feature)
{
    return RawValue::text(kRawTexts, feature);
}

template<>
std::optional<TeamSyncFeature> fromRaw<TeamSyncFeature>(const QString &raw)
{
    return RawValue::find(kRawTexts, raw);
}

QList<TeamSyncFeature> allTeamSyncFeatures()
{
    return RawValue::cases(kRawTexts);
}
