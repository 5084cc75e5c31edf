#pragma once

#include "domain/RawValue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Checks a raw-value enumeration against its table of texts in declared
// order: each case writes its text, each text reads back to its case, and
// texts that differ in letter case or punctuation read as no case.
template<typename Enum>
void expectRawTexts(const std::vector<std::pair<Enum, QString>> &table, const QStringList &unknownTexts)
{
    for (const auto &[value, text] : table) {
        EXPECT_EQ(toRaw(value), text);
        EXPECT_EQ(fromRaw<Enum>(text), value) << text.toStdString();
    }
    for (const QString &text : unknownTexts)
        EXPECT_EQ(fromRaw<Enum>(text), std::nullopt) << text.toStdString();
}

template<typename Enum>
QList<Enum> casesOf(const std::vector<std::pair<Enum, QString>> &table)
{
    QList<Enum> cases;
    for (const auto &entry : table)
        cases.append(entry.first);
    return cases;
}
