#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A project template: which custom fields a funding scheme suggests.
struct TeamProjectPreset
{
    QString id;
    QString label; // shown in the template picker
    QStringList fields; // labels of the suggested custom fields, in order

    // The fixed table: "general", "dfg", "federal", "other", in that order.
    static const QList<TeamProjectPreset> &all();
    // The four identifiers in table order followed by the empty text (no
    // template chosen): the values a project's `preset` may hold.
    static const QStringList &validIDs();

    bool operator==(const TeamProjectPreset &) const = default;
};
