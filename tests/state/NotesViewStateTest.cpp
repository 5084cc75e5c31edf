#include "state/AppState.h"

#include "MailStateFixture.h"
#include "QtPrinters.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

class NotesViewStateTest : public MailStateTest
{
};

TEST_F(NotesViewStateTest, TheLastSelectedThreadIsStoredOrItsKeyRemoved)
{
    const auto state = makeState();
    NotesViewState &notes = state->notesView();
    const QString key = QStringLiteral("notepadLastSelectedThreadID.v1");

    notes.notepadLastSelectedThreadID.set(QStringLiteral("thread-7"));
    EXPECT_EQ(accountDefaults().string(key), QStringLiteral("thread-7"));
    EXPECT_EQ(makeState()->notesView().notepadLastSelectedThreadID.get(), QStringLiteral("thread-7"));

    notes.notepadLastSelectedThreadID.set(QString());
    EXPECT_FALSE(accountDefaults().value(key).has_value()) << "an empty identifier removes the key";

    notes.notepadLastSelectedThreadID.set(QStringLiteral("thread-8"));
    notes.notepadLastSelectedThreadID.set(std::nullopt);
    EXPECT_FALSE(accountDefaults().value(key).has_value());
    EXPECT_EQ(makeState()->notesView().notepadLastSelectedThreadID.get(), std::nullopt);
}

TEST_F(NotesViewStateTest, ANewStateShowsTheIsoWeekStartingOnMonday)
{
    // The tests run in Europe/Berlin under a locale whose weeks start on Sunday.
    struct Case
    {
        const char *name;
        QDateTime now;
        QDateTime expectedMonday;
    };
    const QTimeZone berlin("Europe/Berlin");
    const Case cases[] = {
        {"Sunday night belongs to the week before", QDateTime(QDate(2026, 3, 8), QTime(23, 30), berlin),
         QDateTime(QDate(2026, 3, 2), QTime(0, 0), berlin)},
        {"Monday just after midnight starts a week", QDateTime(QDate(2026, 3, 9), QTime(0, 15), berlin),
         QDateTime(QDate(2026, 3, 9), QTime(0, 0), berlin)},
        {"a week across the change to summer time", QDateTime(QDate(2026, 4, 1), QTime(12, 0), berlin),
         QDateTime(QDate(2026, 3, 30), QTime(0, 0), berlin)},
        {"Sunday of the change to summer time", QDateTime(QDate(2026, 3, 29), QTime(12, 0), berlin),
         QDateTime(QDate(2026, 3, 23), QTime(0, 0), berlin)},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        clock->setNow(testCase.now);
        EXPECT_EQ(makeState()->notesView().notepadWeekStart.get(), testCase.expectedMonday.toUTC());
    }
}

TEST_F(NotesViewStateTest, EqualSectionsDoNotNotifyButAReferenceUpdateAlwaysDoes)
{
    const auto state = makeState();
    NotesViewState &notes = state->notesView();
    QSignalSpy sectionsChanged(notes.notepadSections.notifier(), &PropertyNotifier::changed);
    QSignalSpy referencesChanged(notes.referencesByOwner.notifier(), &PropertyNotifier::changed);

    NotepadSection section;
    section.id = QStringLiteral("s1");
    section.title = QStringLiteral("Grant writing");
    notes.notepadSections.set({section});
    notes.notepadSections.set({section});
    EXPECT_EQ(sectionsChanged.count(), 1);

    EntityReference reference{QStringLiteral("r1"), EntityReferenceOwnerKind::note, QStringLiteral("n1"),
                              EntityReferenceTargetKind::person, QStringLiteral("p1"), QStringLiteral("Ada")};
    const QString owner = NotesViewState::referenceOwnerKey(EntityReferenceOwnerKind::note, QStringLiteral("n1"));
    EXPECT_EQ(owner, QStringLiteral("note:n1"));
    const auto replaceOwnerList = [&](QHash<QString, QList<EntityReference>> &map) { map[owner] = {reference}; };
    notes.referencesByOwner.mutate(replaceOwnerList);
    notes.referencesByOwner.mutate(replaceOwnerList);
    EXPECT_EQ(referencesChanged.count(), 2) << "an in-place update notifies even when nothing differs";
    EXPECT_EQ(notes.referencesByOwner.get().value(owner), QList<EntityReference>{reference});
}

} // namespace
