#pragma once

#include "EmailStoreTestAccess.h"
#include "TeamCollabFixture.h"

#include "workspace/TeamProjectEditMerge.h"
#include "workspace/TeamProjectMutation.h"

#include <QJsonObject>

// Shared projects on the collaboration database: operations authored here
// (queued) or pulled (merged for the member kSelf), and private projects to
// bridge to.
class TeamProjectTest : public TeamCollabTest
{
public:
    using Field = TeamProjectField;
    using Kind = TeamProjectMutation::Kind;
    using Fields = QMap<TeamProjectField, QString>;

    static inline const QString kSelf = QStringLiteral("me");

    void SetUp() override
    {
        TeamCollabTest::SetUp();
        exec(QStringLiteral("DELETE FROM grants"));
    }

    static TeamProjectMutation op(const QString &opID, Kind kind, qint64 millis, Fields fields,
                                  const QString &author = kSelf, const QString &projectID = QStringLiteral("p1"))
    {
        return TeamProjectMutation{opID, projectID, author, kind, hlc(millis), fields};
    }

    static QByteArray payloadOf(const TeamProjectMutation &m)
    {
        QJsonObject fields;
        for (auto it = m.fields.begin(); it != m.fields.end(); ++it)
            fields.insert(toRaw(it.key()), it.value());
        return envelope(QStringLiteral("directoryProject"), m.projectID, toRaw(m.kind), fields, m.hlc);
    }

    static bool enqueue(const TeamProjectMutation &m, const std::optional<Fields> &baseline = std::nullopt)
    {
        return store().teamEnqueueProjectMutation(m, std::nullopt, false, payloadOf(m), baseline);
    }

    // A pulled operation, merged as pulled pages do for this member.
    static bool pull(const TeamProjectMutation &m)
    {
        return EmailStoreTestAccess::inTransaction(store(),
                                                   [&] { return store().teamReduceProjectMutation(m, kSelf); });
    }

    // A named project as a teammate created it.
    static void pullProject(const QString &projectID, const QString &grantNumber, qint64 millis = 1000,
                            Fields more = {})
    {
        more.insert(Field::title, QStringLiteral("Project ") + projectID);
        more.insert(Field::grantNumber, grantNumber);
        ASSERT_TRUE(pull(op(QStringLiteral("create-") + projectID, Kind::create, millis, more,
                            QStringLiteral("ann"), projectID)));
    }

    static QString column(const char *name, const QString &projectID = QStringLiteral("p1"))
    {
        return value(QStringLiteral("SELECT %1 FROM team_projects WHERE id = ?").arg(QLatin1String(name)),
                     {projectID});
    }

    static void addGrant(const QString &id)
    {
        exec(QStringLiteral("INSERT INTO grants (id, title) VALUES (?, 'Private')"), {id});
    }

    // The field of the merge conflict `operation` throws, or "(no conflict)".
    static std::string conflictOf(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const TeamProjectEditMerge::Conflict &conflict) {
            return conflict.field().toStdString();
        }
        return "(no conflict)";
    }
};
