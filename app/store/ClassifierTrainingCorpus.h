#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One labelled training text of a mail classifier.
template<typename Label>
struct ClassifierTrainingExample
{
    QString text;
    Label label{};

    bool operator==(const ClassifierTrainingExample &) const = default;
};

// What a classifier trains on, read in one call together with the store's
// training revision: a model trained on it is current while the stored
// revision still equals `storeRevision`.
template<typename Label>
struct ClassifierTrainingCorpus
{
    QStringList texts;
    QList<Label> labels; // parallel to texts
    QString storeRevision;

    bool operator==(const ClassifierTrainingCorpus &) const = default;
};
