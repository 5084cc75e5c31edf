#pragma once

#include <QString>

#include <stdexcept>

// A failure of the lab server client, kept apart by layer: a sentence the
// server (or the client on its behalf) gives the user, an HTTP status without
// such a sentence, or a server address that cannot be used. The sync client
// exposes it as TeamSyncClient::ClientError.
class TeamSyncClientError : public std::runtime_error
{
public:
    enum class Kind { server, badStatus, invalidURL };

    static TeamSyncClientError server(const QString &text) { return TeamSyncClientError(Kind::server, text, 0); }
    static TeamSyncClientError badStatus(int statusCode) { return TeamSyncClientError(Kind::badStatus, {}, statusCode); }
    static TeamSyncClientError invalidURL() { return TeamSyncClientError(Kind::invalidURL, {}, 0); }

    Kind kind() const { return m_kind; }
    int statusCode() const { return m_statusCode; }
    // The user-facing description.
    QString text() const;

    bool operator==(const TeamSyncClientError &other) const
    {
        return m_kind == other.m_kind && m_text == other.m_text && m_statusCode == other.m_statusCode;
    }

private:
    TeamSyncClientError(Kind kind, QString text, int statusCode);

    Kind m_kind;
    QString m_text;
    int m_statusCode;
};
