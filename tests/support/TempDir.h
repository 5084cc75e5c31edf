#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override;
    QString path(const QString &relative = QString()) const;

private:
    QTemporaryDir m_dir;
};
