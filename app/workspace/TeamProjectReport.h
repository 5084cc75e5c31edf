#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// A reporting deadline of a shared project.
struct TeamProjectReport
{
    QString id;
    QString title;
    QString day; // due day, "yyyy-MM-dd"
    QString kind; // "interim", "final", "financial" or "other"
    QString owner; // display name of the person responsible; may be empty
    QString taskID; // the linked shared task; empty when none
    std::optional<QString> ownerMemberID; // when the owner is a lab member

    // The JSON object with the text members "id", "title", "day", "kind",
    // "owner" and "taskID" (required) and "ownerMemberID" (taken when
    // present); unknown members are ignored. Throws DecodingError. Writing
    // leaves an absent "ownerMemberID" out, never null.
    static TeamProjectReport fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    // Whether a project's whole list may be stored: at most 100 reports with
    // pairwise different ids (exact text); each with an id non-blank and at
    // most 200 characters, a title non-blank and at most 500, an owner member
    // absent, empty or a shared identifier, an owner of at most 500 and a
    // task id of at most 200 characters, a kind exactly one of the four, no
    // NUL in any text, and a due day read strictly as "yyyy-MM-dd"
    // (TeamProjectExtension::day). The empty list is valid.
    static bool areValid(const QList<TeamProjectReport> &reports);

    bool operator==(const TeamProjectReport &) const = default;
};

size_t qHash(const TeamProjectReport &report, size_t seed = 0);
