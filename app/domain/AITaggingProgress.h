#pragma once

#include "domain/AIProcessingWindow.h"

#include <QDateTime>
#include <QString>

// The progress of one background tagging run, published while it runs.
struct AITaggingProgress
{
    // What the run is doing. Values compare by kind and payload; a payload
    // that does not belong to the kind stays empty.
    class Phase
    {
    public:
        enum class Kind {
            waitingForProvider, // paused until `until`: the provider asked the system to wait
            failed,             // stopped; `message` is the sentence to show
            processing,
        };

        static Phase waitingForProvider(const QDateTime &until) { return Phase(Kind::waitingForProvider, until, {}); }
        static Phase failed(const QString &message) { return Phase(Kind::failed, {}, message); }
        static Phase processing() { return Phase(Kind::processing, {}, {}); }

        Kind kind() const { return m_kind; }
        const QDateTime &until() const { return m_until; }
        const QString &message() const { return m_message; }

        bool operator==(const Phase &other) const = default;

    private:
        Phase(Kind kind, QDateTime until, QString message)
            : m_kind(kind)
            , m_until(std::move(until))
            , m_message(std::move(message))
        {
        }

        Kind m_kind;
        QDateTime m_until;
        QString m_message;
    };

    Phase phase = Phase::processing();
    int processed = 0; // messages handled so far
    int total = 0;     // messages the run set out to handle
    int failed = 0;    // messages whose processing failed
    AIProcessingWindow window = AIProcessingWindow::threeMonths;

    bool operator==(const AITaggingProgress &other) const = default;
};
