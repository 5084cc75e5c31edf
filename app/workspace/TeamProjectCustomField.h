#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// A free label and value pair of a shared project.
struct TeamProjectCustomField
{
    QString id;
    QString label;
    QString value; // may be empty

    // The JSON object with the members "id", "label" and "value", all
    // required texts; unknown members are ignored. Throws DecodingError.
    static TeamProjectCustomField fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    // Whether a project's whole list may be stored: at most 50 fields with
    // pairwise different ids (exact text); each id non-blank and at most 200
    // characters as given, each label non-blank and at most 100, each value
    // at most 2000; no NUL in any of the three. Lengths are user-perceived
    // characters. The empty list is valid.
    static bool areValid(const QList<TeamProjectCustomField> &fields);

    bool operator==(const TeamProjectCustomField &) const = default;
};

size_t qHash(const TeamProjectCustomField &field, size_t seed = 0);
