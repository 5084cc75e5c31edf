#include "TaskStoreFixture.h"

#include <gtest/gtest.h>

namespace {

class NotepadSectionsTest : public TaskStoreTest
{
protected:
    static AddonResourceSource grantSource(const QString &grantId, const QString &displayName = QStringLiteral("G"))
    {
        return {QStringLiteral("projects"), QStringLiteral("grant"), grantId, displayName,
                AddonResourceScope::privateAccount()};
    }
    static AddonResourceSource teamSource(const QString &projectId)
    {
        return {QStringLiteral("projects"), QStringLiteral("teamProject"), projectId, QStringLiteral("Shared"),
                AddonResourceScope::lab(QStringLiteral("https://lab.example"), QStringLiteral("ws-1"))};
    }

    void addRoot(const QString &id, const QString &parent = QString())
    {
        exec(QStringLiteral("INSERT INTO notes (id, parent_id, week_start, text, position) "
                            "VALUES ('%1', %2, '2026-03-09', 'x', 1)")
                 .arg(id, parent.isEmpty() ? QStringLiteral("NULL") : "'" + parent + "'"));
    }

    template<typename Error>
    static typename Error::Kind errorKindOf(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const Error &error) {
            return error.kind();
        }
        ADD_FAILURE() << "no error";
        return {};
    }
};

TEST_F(NotepadSectionsTest, CreatingTrimsTheTitleAndPlacesTheSectionLast)
{
    const NotepadSection first = store->createNotepadSection("  Methods \n", "  kept as typed ", std::nullopt);
    EXPECT_EQ(first.title, "Methods");
    EXPECT_EQ(first.description, "  kept as typed ");
    EXPECT_EQ(first.position, 1.0);
    EXPECT_EQ(first.createdAt, clock->now());
    EXPECT_EQ(first.id.size(), 36);
    EXPECT_EQ(store->notepadSections(), QList<NotepadSection>{first});
    EXPECT_EQ(value("SELECT COALESCE(source_json, 'none') || COALESCE(source_key, 'none') FROM notepad_sections"),
              "nonenone");

    exec("UPDATE notepad_sections SET position = 2.5, archived = 1");
    exec("INSERT INTO notepad_sections (id, title, position, created_at, updated_at) VALUES ('one', 'A', 1, 0, 0)");
    EXPECT_EQ(store->createNotepadSection("Next", "", std::nullopt).position, 3.5);

    EXPECT_EQ(errorKindOf<NotepadSectionError>([&] { store->createNotepadSection(" \n\t ", "", std::nullopt); }),
              NotepadSectionError::Kind::emptyTitle);
    EXPECT_EQ(count("notepad_sections"), 3);
}

TEST_F(NotepadSectionsTest, OneSectionPerSourceWhateverItsNameOrArchiveState)
{
    exec("INSERT INTO grants (id, title) VALUES ('G-1', 'Grant')");
    const NotepadSection made = store->createNotepadSection("Grant notes", "", grantSource("G-1"));
    ASSERT_TRUE(made.source);
    EXPECT_EQ(made.source, grantSource("G-1"));
    EXPECT_EQ(value("SELECT source_key FROM notepad_sections"), grantSource("G-1").identityKey());

    exec("UPDATE notepad_sections SET archived = 1");
    const NotepadSection again = store->createNotepadSection("Other title", "", grantSource("G-1", "Renamed"));
    EXPECT_EQ(again.id, made.id);
    EXPECT_EQ(again.title, "Grant notes");
    EXPECT_TRUE(again.isArchived);
    EXPECT_EQ(count("notepad_sections"), 1);

    // Same add-on, type and id, but a lab scope: another source.
    exec("INSERT INTO team_projects (id, removed) VALUES ('G-1', 0)");
    AddonResourceSource labVariant = teamSource("G-1");
    EXPECT_NE(store->createNotepadSection("Lab", "", labVariant).id, made.id);
    EXPECT_EQ(count("notepad_sections"), 2);
}

TEST_F(NotepadSectionsTest, SourcesThatAreGoneOrInTheWrongScopeAreRefused)
{
    exec("INSERT INTO grants (id, title) VALUES ('G-1', 'Grant')");
    exec("INSERT INTO team_projects (id, removed) VALUES ('tp-removed', 1), ('tp', 0)");
    AddonResourceSource grantInLab = grantSource("G-1");
    grantInLab.scope = AddonResourceScope::lab("https://lab.example", "ws-1");
    AddonResourceSource teamInPrivate = teamSource("tp");
    teamInPrivate.scope = AddonResourceScope::privateAccount();
    const AddonResourceSource refused[] = {grantInLab, grantSource("G-404"), teamSource("tp-removed"),
                                           teamSource("missing"), teamInPrivate};
    for (const AddonResourceSource &source : refused) {
        SCOPED_TRACE(source.identityKey().toStdString());
        EXPECT_EQ(errorKindOf<AddonResourceError>([&] { store->createNotepadSection("S", "", source); }),
                  AddonResourceError::Kind::sourceUnavailable);
    }
    EXPECT_EQ(count("notepad_sections"), 0);

    // Other entity types are not checked.
    AddonResourceSource other = grantSource("x");
    other.entityType = QStringLiteral("seminar");
    EXPECT_TRUE(store->createNotepadSection("S", "", other).source);
}

TEST_F(NotepadSectionsTest, AnUpdateCanDropButNeverReplaceTheSource)
{
    exec("INSERT INTO grants (id, title) VALUES ('G-1', 'Grant'), ('G-2', 'Other')");
    NotepadSection section = store->createNotepadSection("Grant", "", grantSource("G-1"));

    section.title = QStringLiteral(" Renamed ");
    section.description = QStringLiteral("d");
    section.position = 7;
    section.isArchived = true;
    section.source = grantSource("G-2");
    clock->advance(std::chrono::minutes(1));
    store->updateNotepadSection(section);
    NotepadSection stored = store->notepadSections().first();
    EXPECT_EQ(stored.title, "Renamed");
    EXPECT_EQ(stored.description, "d");
    EXPECT_EQ(stored.position, 7.0);
    EXPECT_TRUE(stored.isArchived);
    EXPECT_EQ(stored.source, grantSource("G-1"));
    EXPECT_EQ(stored.updatedAt, clock->now());

    stored.source.reset();
    store->updateNotepadSection(stored);
    EXPECT_FALSE(store->notepadSections().first().source);
    EXPECT_EQ(value("SELECT COALESCE(source_key, 'none') FROM notepad_sections"), "none");
    // The source is free again: a new section is made for it.
    EXPECT_NE(store->createNotepadSection("New", "", grantSource("G-1")).id, section.id);

    NotepadSection missing = section;
    missing.id = QStringLiteral("missing");
    EXPECT_EQ(errorKindOf<NotepadSectionError>([&] { store->updateNotepadSection(missing); }),
              NotepadSectionError::Kind::sectionUnavailable);
    missing.title = QStringLiteral("  ");
    EXPECT_EQ(errorKindOf<NotepadSectionError>([&] { store->updateNotepadSection(missing); }),
              NotepadSectionError::Kind::emptyTitle);
}

TEST_F(NotepadSectionsTest, FilingMovesWholeThreadsIntoOpenSections)
{
    addRoot("root");
    addRoot("reply", "root");
    const QString open = store->createNotepadSection("Open", "", std::nullopt).id;
    const QString other = store->createNotepadSection("Other", "", std::nullopt).id;
    const QString archived = store->createNotepadSection("Archived", "", std::nullopt).id;
    exec("UPDATE notepad_sections SET archived = 1 WHERE title = 'Archived'");

    store->setNotepadSection("root", open);
    store->setNotepadSection("root", other);
    EXPECT_EQ(store->notepadSectionMembership(), (QHash<QString, QString>{{"root", other}}));

    using Kind = NotepadSectionError::Kind;
    EXPECT_EQ(errorKindOf<NotepadSectionError>([&] { store->setNotepadSection("reply", open); }), Kind::rootRequired);
    EXPECT_EQ(errorKindOf<NotepadSectionError>([&] { store->setNotepadSection("gone", open); }), Kind::rootRequired);
    EXPECT_EQ(errorKindOf<NotepadSectionError>([&] { store->setNotepadSection("root", archived); }),
              Kind::sectionUnavailable);
    EXPECT_EQ(errorKindOf<NotepadSectionError>([&] { store->setNotepadSection("root", QStringLiteral("x")); }),
              Kind::sectionUnavailable);
    EXPECT_EQ(store->notepadSectionMembership().value("root"), other);

    store->setNotepadSection("root", std::nullopt);
    EXPECT_TRUE(store->notepadSectionMembership().isEmpty());
    EXPECT_EQ(count("notepad_section_threads"), 0);
}

TEST_F(NotepadSectionsTest, SavingAThreadIntoASectionIsAllOrNothing)
{
    const QString section = store->createNotepadSection("S", "", std::nullopt).id;
    NoteItem root;
    root.id = QStringLiteral("thread");
    root.weekStart = QStringLiteral("2026-03-09");
    root.text = QStringLiteral("Plan");
    root.createdAt = clock->now();

    store->saveNoteThread(root, section);
    EXPECT_EQ(store->notepadSectionMembership(), (QHash<QString, QString>{{"thread", section}}));
    EXPECT_EQ(store->note("thread")->text, "Plan");

    root.id = QStringLiteral("second");
    exec("UPDATE notepad_sections SET archived = 1");
    EXPECT_EQ(errorKindOf<NotepadSectionError>([&] { store->saveNoteThread(root, section); }),
              NotepadSectionError::Kind::sectionUnavailable);
    EXPECT_FALSE(store->note("second"));
}

TEST_F(NotepadSectionsTest, MembershipIgnoresDeletedRootsAndRemovedSectionsUnfileTheirThreads)
{
    addRoot("kept");
    addRoot("deleted");
    const QString section = store->createNotepadSection("S", "", std::nullopt).id;
    store->setNotepadSection("kept", section);
    store->setNotepadSection("deleted", section);
    store->deleteNotes({"deleted"});
    EXPECT_EQ(store->notepadSectionMembership(), (QHash<QString, QString>{{"kept", section}}));
    EXPECT_EQ(count("notepad_section_threads"), 2); // the row stays behind

    store->removeNotepadSection(section);
    store->removeNotepadSection("never-there");
    EXPECT_EQ(count("notepad_sections"), 0);
    EXPECT_EQ(count("notepad_section_threads"), 0);
    EXPECT_EQ(count("notes", "id = 'kept'"), 1);
}

TEST_F(NotepadSectionsTest, UndecodableSourcesReadAsPlainSections)
{
    exec("INSERT INTO notepad_sections (id, title, position, archived, source_json, source_key, created_at, "
         "updated_at) VALUES ('s', 'S', 'x', 1.7, '{\"addonID\": 1}', 'k', 12, 'late')");
    const NotepadSection section = store->notepadSections().first();
    EXPECT_FALSE(section.source);
    EXPECT_TRUE(section.isArchived); // 1.7 truncates to 1
    EXPECT_EQ(section.position, 0.0);
    EXPECT_EQ(section.createdAt, QDateTime::fromSecsSinceEpoch(12, Qt::UTC));
    EXPECT_EQ(section.updatedAt, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
}

} // namespace
