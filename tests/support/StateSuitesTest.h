#pragma once

#include "state/AppState.h"
#include "TempDir.h"

#include <QFile>
#include <QUuid>

#include <memory>

// A state built around three temporary settings files (account, shared and
// standard suites). Tests may write a suite's file before the first state (or
// handle) opens it, to start from given stored settings.
class StateSuitesTest : public TempDirTest
{
protected:
    UserDefaults accountSuite() const { return UserDefaults::atPath(path("account.json")); }
    UserDefaults sharedSuite() const { return UserDefaults::atPath(path("shared.json")); }
    UserDefaults standardSuite() const { return UserDefaults::atPath(path("standard.json")); }

    AppStateBinding binding() const
    {
        AppStateBinding result(accountSuite(), sharedSuite(), standardSuite(), profileID);
        result.isDemo = isDemo;
        return result;
    }

    std::unique_ptr<AppState> makeState() const { return std::make_unique<AppState>(binding()); }

    // Writes a settings file as it would be found on disk.
    void writeSuiteFile(const QString &name, const QByteArray &json) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(json), json.size());
    }

    QUuid profileID = QUuid::fromString(QStringLiteral("6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f"));
    bool isDemo = false;
};
