#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A plasmid map as a research card of a chat message. A map that was sent is
// a snapshot: a revision travels as a new card, never as an edit of the sent
// one.
struct TeamPlasmidDocument
{
    // A refused plasmid card or edit; the message is shown to the user.
    class ValidationError : public std::exception
    {
    public:
        explicit ValidationError(QString message);
        QString message() const { return m_message; }
        const char *what() const noexcept override { return m_what.constData(); }

    private:
        QString m_message;
        QByteArray m_what;
    };

    // Returns when every plasmid map of `before` (a closed fence whose kind
    // word is "plasmid") is still present, unchanged, in `after`, each map of
    // `before` matched by a copy of its own; maps added or reordered in
    // `after` are fine. Throws ValidationError otherwise.
    static void immutableSnapshotsPreserved(const QString &before, const QString &after);
};
