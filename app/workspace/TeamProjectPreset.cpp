#include "workspace/TeamProjectPreset.h"

const QList<TeamProjectPreset> &TeamProjectPreset::all()
{
    static const QList<TeamProjectPreset> presets = {
        {QStringLiteral("general"), QStringLiteral("General project"), {}},
        {QStringLiteral("dfg"),
         QStringLiteral("DFG-funded project"),
         {QStringLiteral("Administrative reference"), QStringLiteral("Consortium identifier"),
          QStringLiteral("Subproject")}},
        {QStringLiteral("federal"),
         QStringLiteral("German federal funding"),
         {QStringLiteral("Funding call"), QStringLiteral("Administering agency"),
          QStringLiteral("Consortium identifier"), QStringLiteral("Subproject"), QStringLiteral("Partner role")}},
        {QStringLiteral("other"), QStringLiteral("Other funded project"), {}},
    };
    return presets;
}

const QStringList &TeamProjectPreset::validIDs()
{
    static const QStringList ids = [] {
        QStringList result;
        for (const TeamProjectPreset &preset : all())
            result.append(preset.id);
        result.append(QString());
        return result;
    }();
    return ids;
}
