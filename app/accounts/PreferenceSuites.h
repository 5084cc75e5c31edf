#pragma once

#include "platform/UserDefaults.h"

#include <QString>

#include <optional>

// The per-account and legacy preference suites the account registry opens,
// removes and synchronises, all inside one folder (one JSON file per suite).
// Virtual so that tests can make a suite refuse to open or to reach the disk.
class PreferenceSuites
{
public:
    explicit PreferenceSuites(QString directory);
    virtual ~PreferenceSuites() = default;

    // The application's own folder of suites.
    static QString liveDirectory();

    QString directory() const { return m_directory; }

    // The suite of this name, or none when it cannot be used: a name that is
    // not a plain file name, a folder that cannot be made, or a path taken by
    // something that is not a suite file.
    virtual std::optional<UserDefaults> open(const QString &suiteName);

    // Removes every value of the suite and its file.
    virtual void remove(const QString &suiteName);

    // Whether the suite's file on disk holds exactly what the suite holds in
    // memory: a write that failed to reach the disk shows up here.
    virtual bool synchronize(const UserDefaults &defaults);

    QString filePath(const QString &suiteName) const;

private:
    QString m_directory;
};
