#pragma once

#include <QString>

// The status line of synchronisation and of connection tests. Values compare by
// case and text; idle carries no text.
class ConnectionStatus
{
public:
    enum class Kind {
        loading,   // work under way; the text says what
        connected, // the last check or synchronisation succeeded; the text describes the result
        failed,    // the text is the error sentence
        idle,      // nothing to report
    };

    static ConnectionStatus loading(const QString &text) { return ConnectionStatus(Kind::loading, text); }
    static ConnectionStatus connected(const QString &text) { return ConnectionStatus(Kind::connected, text); }
    static ConnectionStatus failed(const QString &text) { return ConnectionStatus(Kind::failed, text); }
    static ConnectionStatus idle() { return ConnectionStatus(Kind::idle, {}); }

    ConnectionStatus() = default; // idle

    Kind kind() const { return m_kind; }
    // Empty for idle.
    const QString &text() const { return m_text; }

    bool operator==(const ConnectionStatus &other) const = default;

private:
    ConnectionStatus(Kind kind, QString text)
        : m_kind(kind)
        , m_text(std::move(text))
    {
    }

    Kind m_kind = Kind::idle;
    QString m_text;
};
