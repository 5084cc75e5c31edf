#include "TeamNoteFixture.h"

#include "EmailStoreTestAccess.h"

#include <QJsonObject>

void TeamNoteTest::SetUp()
{
    TeamCollabTest::SetUp();
    exec(QStringLiteral("DELETE FROM private_notepad_drafts"));
    exec(QStringLiteral("DELETE FROM team_notepad_drafts"));
}

TeamNoteMutation TeamNoteTest::op(TeamNoteMutation::Kind kind, const QString &opID, const QString &itemID,
                                  const QString &author, const QString &stamp, const Fields &fields)
{
    return TeamNoteMutation{opID, itemID, author, kind, stamp, fields};
}

TeamNoteMutation TeamNoteTest::create(const QString &opID, const QString &itemID, const QString &author,
                                      const QString &stamp, const QString &text, const QString &parent)
{
    Fields fields{{TeamNoteField::text, text}, {TeamNoteField::createdAt, QStringLiteral("100")},
                  {TeamNoteField::updatedAt, QStringLiteral("100")}};
    if (!parent.isEmpty())
        fields.insert(TeamNoteField::parentID, parent);
    return op(TeamNoteMutation::Kind::create, opID, itemID, author, stamp, fields);
}

TeamNoteMutation TeamNoteTest::setText(const QString &opID, const QString &itemID, const QString &author,
                                       const QString &stamp, const QString &text)
{
    return op(TeamNoteMutation::Kind::set, opID, itemID, author, stamp, {{TeamNoteField::text, text}});
}

bool TeamNoteTest::reduce(const TeamNoteMutation &mutation)
{
    return EmailStoreTestAccess::inTransaction(store(), [&] { return store().teamReduceNoteMutation(mutation); });
}

QByteArray TeamNoteTest::payloadOf(const TeamNoteMutation &mutation)
{
    QJsonObject fields;
    for (auto it = mutation.fields.cbegin(); it != mutation.fields.cend(); ++it)
        fields.insert(toRaw(it.key()), it.value());
    return envelope(QStringLiteral("notepadItem"), mutation.itemID, toRaw(mutation.kind), fields, mutation.hlc);
}

std::string TeamNoteTest::note(const QString &id)
{
    const std::string row = rows(QStringLiteral("SELECT text, body, author_member_id, parent_id, archived, deleted "
                                                "FROM team_notes WHERE id = ?"),
                                 {id});
    return row.empty() ? std::string("(no row)") : row;
}
