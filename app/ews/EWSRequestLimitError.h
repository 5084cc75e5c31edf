#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A request refused by the Exchange client before it was sent, because it
// asked for more items than one request may carry. Equal when the case and
// both counts are.
class EWSRequestLimitError : public std::exception
{
public:
    enum class Kind {
        attachmentMetadata, // attachment lists of more messages than one batch allows
    };

    static EWSRequestLimitError attachmentMetadata(int requested, int maximum);

    Kind kind() const { return m_kind; }
    int requested() const { return m_requested; }
    int maximum() const { return m_maximum; }

    // The sentence shown to the user.
    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const EWSRequestLimitError &other) const
    {
        return m_kind == other.m_kind && m_requested == other.m_requested && m_maximum == other.m_maximum;
    }

private:
    EWSRequestLimitError(Kind kind, int requested, int maximum);

    Kind m_kind;
    int m_requested;
    int m_maximum;
    QByteArray m_what;
};
