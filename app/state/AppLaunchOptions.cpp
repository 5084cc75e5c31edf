#include "state/AppLaunchOptions.h"

#include "secrets/CredentialStorage.h"

#include <QCoreApplication>

bool AppLaunchOptions::demoRequested(const QString &demoVariable, const QStringList &arguments)
{
    return demoVariable == QStringLiteral("1") || arguments.contains(QStringLiteral("--demo"));
}

AppLaunchOptions AppLaunchOptions::fromProcess()
{
    AppLaunchOptions options;
    options.demoModeRequested
        = demoRequested(qEnvironmentVariable("QUORVEX_DEMO"),
                        QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList{});
    options.testProfileRoot = CredentialStorage::testProfileRoot();
    return options;
}

std::optional<QString> AppLaunchOptions::testProfileSuiteName() const
{
    if (!testProfileRoot)
        return std::nullopt;
    return CredentialStorage::testProfileSuiteName(*testProfileRoot);
}
