#pragma once

#include <QString>

#include <optional>

// Where the software update driver stands. Only the progress phases
// (downloading, extracting, ready, installing) put a footer under the spaces.
struct AppUpdatePhase
{
    enum class Kind { downloading, extracting, notice, idle, checking, available, ready, installing };

    Kind kind = Kind::idle;
    quint64 downloaded = 0;                // downloading
    std::optional<quint64> total;          // downloading
    double progress = 0;                   // extracting
    QString message;                       // notice
    bool isError = false;                  // notice

    static AppUpdatePhase idle() { return {}; }

    bool isProgressPhase() const
    {
        return kind == Kind::downloading || kind == Kind::extracting || kind == Kind::ready
            || kind == Kind::installing;
    }

    friend bool operator==(const AppUpdatePhase &, const AppUpdatePhase &) = default;
};
