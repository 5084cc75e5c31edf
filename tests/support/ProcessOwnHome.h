#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Points HOME and XDG_CONFIG_HOME at a folder of this test process, once and
// before the first read of the standard suite (which then stays put): widget
// tests write design settings there, and tests run in parallel processes.
inline void useProcessOwnHome()
{
    static QTemporaryDir home;
    static const bool isolated = [] {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        return true;
    }();
    (void)isolated;
}
