#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Why an add-on refuses to set up a resource (a chat channel, a notepad
// section) for one of its records. Each case has one fixed sentence.
class AddonResourceError : public std::exception
{
public:
    enum class Kind { unavailable, staleSession, invalidSource, sourceUnavailable };

    explicit AddonResourceError(Kind kind);

    Kind kind() const { return m_kind; }
    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QByteArray m_what;
};
