#pragma once

#include "TeamCollabFixture.h"

#include "workspace/TeamNoteMutation.h"

#include <QMap>

using TeamNoteKind = TeamNoteMutation::Kind;

// The shared notepad tables of the collaboration test database: each test
// starts from an empty mirror, outbox and set of drafts.
class TeamNoteTest : public TeamCollabTest
{
public:
    void SetUp() override;

    using Fields = QMap<TeamNoteField, QString>;

    static TeamNoteMutation op(TeamNoteMutation::Kind kind, const QString &opID, const QString &itemID,
                               const QString &author, const QString &stamp, const Fields &fields = {});
    // A thread root (or a reply when `parent` is given) with its text.
    static TeamNoteMutation create(const QString &opID, const QString &itemID, const QString &author,
                                   const QString &stamp, const QString &text, const QString &parent = QString());
    static TeamNoteMutation setText(const QString &opID, const QString &itemID, const QString &author,
                                    const QString &stamp, const QString &text);

    // Reduces inside a transaction of its own, as a pulled page would.
    static bool reduce(const TeamNoteMutation &mutation);
    // The envelope of a local operation as the workspace state sends it.
    static QByteArray payloadOf(const TeamNoteMutation &mutation);

    // "text|body|author|parent|archived|deleted" of a note, "(no row)".
    static std::string note(const QString &id);
};
