#include "collab/TeamSyncFeature.h"

namespace {

constexpr RawValue::Entry<TeamSyncFeature> kTeamSyncFeatureRawTexts[] = {
    {TeamSyncFeature::chat, u"chat"},         {TeamSyncFeature::people, u"people"},
    {TeamSyncFeature::projects, u"projects"}, {TeamSyncFeature::notepad, u"notepad"},
    {TeamSyncFeature::tasks, u"tasks"},       {TeamSyncFeature::labLinks, u"labLinks"},
};

} // namespace

QString toRaw(TeamSyncFeature feature)
{
    return RawValue::text(kTeamSyncFeatureRawTexts, feature);
}

template<>
std::optional<TeamSyncFeature> fromRaw<TeamSyncFeature>(const QString &raw)
{
    return RawValue::find(kTeamSyncFeatureRawTexts, raw);
}

QList<TeamSyncFeature> allTeamSyncFeatures()
{
    return RawValue::cases(kTeamSyncFeatureRawTexts);
}
