#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the launch asked for, read once from the process: standalone demo mode
// (QUORVEX_DEMO=1 or "--demo") and a test profile folder
// (QUORVEX_TEST_PROFILE_ROOT), which keeps every setting of a test run apart
// from the user's own.
struct AppLaunchOptions
{
    bool demoModeRequested = false;
    std::optional<QString> testProfileRoot;

    static bool demoRequested(const QString &demoVariable, const QStringList &arguments);
    // The running process's environment and arguments.
    static AppLaunchOptions fromProcess();

    // The suite of settings shared by the accounts of a test profile; none
    // without a test profile.
    std::optional<QString> testProfileSuiteName() const;

    bool operator==(const AppLaunchOptions &) const = default;
};
