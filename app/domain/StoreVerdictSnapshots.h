#pragma once

#include "domain/MailVerdicts.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A message's verdicts as they stood before a triage decision, captured by the
// store so that undoing the decision can write them back exactly.

// One classifier training row (of action_training or spam_training).
struct ActionTrainingSnapshot
{
    QString label;
    QString text;
    std::optional<double> createdAt; // seconds since 1970
    std::optional<QString> spaceId;  // embedding space of the vector
    std::optional<qint64> dimensions;
    std::optional<QByteArray> vector;

    bool operator==(const ActionTrainingSnapshot &other) const = default;
};

// The action-required label and score of a message and its training row;
// an absent training row means the message had none.
struct ActionVerdictSnapshot
{
    std::optional<ActionLabel> label;
    std::optional<double> score;
    std::optional<ActionTrainingSnapshot> training;

    bool operator==(const ActionVerdictSnapshot &other) const = default;
};

// The same for the spam verdict (its training row lives in spam_training).
struct SpamVerdictSnapshot
{
    std::optional<SpamLabel> label;
    std::optional<double> score;
    std::optional<ActionTrainingSnapshot> training;

    bool operator==(const SpamVerdictSnapshot &other) const = default;
};

// A message's triage status and the time it was given.
struct TriageVerdictSnapshot
{
    std::optional<TriageStatus> status;
    std::optional<double> at; // seconds since 1970

    bool operator==(const TriageVerdictSnapshot &other) const = default;
};
