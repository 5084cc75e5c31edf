#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

// One entry of the Microsoft registration transition journal: written before a
// Microsoft 365 account signs in again under another client ID, removed once
// the change is completed or undone.
struct GraphRegistrationTransitionJournal
{
    QUuid profileID;
    QString previousClientID; // what the saved profile named when the change began
    QString stagedClientID;   // the new registration whose sign-in is being stored

    QJsonObject toJson() const;
    static GraphRegistrationTransitionJournal fromJson(const QJsonObject &object); // throws DecodingError

    bool operator==(const GraphRegistrationTransitionJournal &other) const = default;
};

// What start-up recovery must do with a leftover transition entry.
enum class GraphRegistrationRecoveryPlan {
    discardStaged,   // the profile still names the previous ID: delete the staged sign-in
    discardPrevious, // the profile names the staged ID: delete the previous sign-ins
    mismatch,        // the profile names neither: delete nothing
};

namespace GraphRegistrationTransitionJournals {
QByteArray encode(const QList<GraphRegistrationTransitionJournal> &entries);
QList<GraphRegistrationTransitionJournal> decode(const QByteArray &bytes); // throws DecodingError
// True when ids are unique and both client IDs are canonical and differ.
bool isConsistent(const QList<GraphRegistrationTransitionJournal> &entries);
} // namespace GraphRegistrationTransitionJournals
