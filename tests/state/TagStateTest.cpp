#include "MailStateFixture.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString kTagRulesKey = QStringLiteral("tagRules");

QStringList names(const QList<TagRule> &rules)
{
    QStringList list;
    for (const TagRule &rule : rules)
        list.append(rule.name);
    return list;
}

const TagRule *find(const QList<TagRule> &rules, const QString &name)
{
    for (const TagRule &rule : rules) {
        if (rule.name == name)
            return &rule;
    }
    return nullptr;
}

const QStringList kDefaultNames{QStringLiteral("Action Required"), QStringLiteral("Meetings & Calendar"),
                                QStringLiteral("FYI / Notification"), QStringLiteral("Newsletter"),
                                QStringLiteral("Automated / System"), QStringLiteral("Other")};

class TagStateTest : public MailStateTest
{
protected:
    QList<TagRule> storedRules() const
    {
        return TagRule::decodeList(accountDefaults().data(kTagRulesKey).value_or(QByteArray()));
    }

    ConnectionStatus status(AppState &state) const { return state.accountConnection().status(); }
};

TEST_F(TagStateTest, RulesComeFromTheSettingsTheOlderNameListOrTheDefaults)
{
    EXPECT_EQ(names(makeState()->tags().tagRules()), kDefaultNames);

    // The older comma-separated list: descriptions come from the default rule
    // of the same name, whatever its letter case.
    UserDefaults defaults = accountDefaults();
    defaults.setString(QStringLiteral("categoriesCSV"), QStringLiteral(" newsletter ,\nGrants,, "));
    QList<TagRule> legacy = makeState()->tags().tagRules();
    ASSERT_EQ(names(legacy), (QStringList{QStringLiteral("newsletter"), QStringLiteral("Grants")}));
    EXPECT_EQ(legacy[0].description, TagState::defaultTagRules()[3].description);
    EXPECT_TRUE(legacy[1].description.isEmpty());

    // Undecodable rules fall back to the older list too.
    defaults.setData(kTagRulesKey, QByteArrayLiteral("[{\"name\":\"Missing description\"}]"));
    EXPECT_EQ(names(makeState()->tags().tagRules()), names(legacy));

    defaults.setData(kTagRulesKey, QByteArrayLiteral("[{\"name\":\"Grants\",\"description\":\"Funding\","
                                                     "\"autoFileFolderId\":\"folder:grants\"}]"));
    const QList<TagRule> stored = makeState()->tags().tagRules();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].autoFileFolderId, QStringLiteral("folder:grants"));
}

TEST_F(TagStateTest, RemovingEveryTagStaysEmptyAfterARestart)
{
    {
        const auto state = makeState();
        for (const QString &name : kDefaultNames)
            state->tags().removeTag(name.toLower());
        EXPECT_TRUE(state->tags().tagRules().isEmpty());
        EXPECT_TRUE(state->tags().categoryList().isEmpty());
    }
    EXPECT_EQ(accountDefaults().data(kTagRulesKey), QByteArrayLiteral("[]"));
    EXPECT_TRUE(makeState()->tags().tagRules().isEmpty());
}

TEST_F(TagStateTest, AddingTakesEachNewNameOnceInInputOrder)
{
    const auto state = makeState();
    TagState &tags = state->tags();
    tags.addTag(QStringLiteral("Lab Safety, ,  lab safety ,Grants"), QStringLiteral("  From the institute \n"));
    const QList<TagRule> rules = tags.tagRules();
    EXPECT_EQ(names(rules).mid(6), (QStringList{QStringLiteral("Lab Safety"), QStringLiteral("Grants")}));
    EXPECT_EQ(rules.last().description, QStringLiteral("From the institute"));
    EXPECT_EQ(storedRules(), rules);

    // A name that exists in another letter case adds nothing but is still
    // one assignment: the list is written again without notifying.
    accountDefaults().remove(kTagRulesKey);
    QSignalSpy changes(tags.tagRules.notifier(), &PropertyNotifier::changed);
    tags.addTag(QStringLiteral("NEWSLETTER"), QString());
    EXPECT_EQ(tags.tagRules(), rules);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(storedRules(), rules);

    accountDefaults().remove(kTagRulesKey);
    tags.addTag(QStringLiteral(" , \n"), QStringLiteral("ignored"));
    EXPECT_FALSE(accountDefaults().contains(kTagRulesKey)) << "an input without names changes nothing";
}

TEST_F(TagStateTest, EditsThatChangeNothingOrCollideAreRefused)
{
    const auto state = makeState();
    TagState &tags = state->tags();
    const QList<TagRule> defaults = tags.tagRules();

    tags.updateTag(QStringLiteral("No such tag"), QStringLiteral("Renamed"), QString());
    tags.updateTag(QStringLiteral("Other"), QStringLiteral("  \n"), QString());
    EXPECT_EQ(tags.tagRules(), defaults);
    EXPECT_EQ(status(*state).kind(), ConnectionStatus::Kind::idle);

    tags.updateTag(QStringLiteral("Other"), QStringLiteral(" action required "), QStringLiteral("Anything"));
    EXPECT_EQ(tags.tagRules(), defaults);
    EXPECT_EQ(status(*state),
              ConnectionStatus::failed(QStringLiteral("A tag named \"action required\" already exists.")));
}

TEST_F(TagStateTest, AutoFilingIsSetAndClearedForEveryMatchingTag)
{
    const auto state = makeState();
    TagState &tags = state->tags();
    tags.setTagAutoFile(QStringLiteral("newsletter"), QStringLiteral("folder:news"));
    EXPECT_EQ(find(tags.tagRules(), QStringLiteral("Newsletter"))->autoFileFolderId, QStringLiteral("folder:news"));
    EXPECT_EQ(find(storedRules(), QStringLiteral("Newsletter"))->autoFileFolderId, QStringLiteral("folder:news"));

    tags.setTagAutoFile(QStringLiteral("Newsletter"), QString());
    EXPECT_FALSE(find(tags.tagRules(), QStringLiteral("Newsletter"))->autoFileFolderId.has_value());
}

class TagRenameTest : public TagStateTest
{
protected:
    void SetUp() override
    {
        TagStateTest::SetUp();
        state = makeState();
        EmailStore &store = openStore(*state);
        addMail(store, QStringLiteral("digest"), QStringLiteral("inbox"), QStringLiteral("Digest"),
                {QStringLiteral("Newsletter")});
    }

    QStringList storedTagsOf(const QString &id) { return openStore(*state).emails({id}).value(0).tags; }

    // Counts the task reloads; each one notes whether the mail list had been
    // reloaded before it.
    void recordTaskReloads(AppState &recorded)
    {
        recorded.taskView().reloadTodos = [this, &recorded] {
            taskReloads.append(ids(recorded.mailView().emails()));
            return QtFuture::makeReadyFuture();
        };
    }

    std::unique_ptr<AppState> state;
    QList<QStringList> taskReloads;
};

TEST_F(TagRenameTest, ADescriptionEditWithTheStoredSpellingTouchesNoMail)
{
    TagState &tags = state->tags();
    recordTaskReloads(*state);
    tags.updateTag(QStringLiteral("newsletter"), QStringLiteral("Newsletter"), QStringLiteral(" Digests "));
    EXPECT_EQ(find(tags.tagRules(), QStringLiteral("Newsletter"))->description, QStringLiteral("Digests"));
    drain();
    EXPECT_EQ(storedTagsOf(QStringLiteral("digest")), QStringList{QStringLiteral("Newsletter")});
    EXPECT_TRUE(tags.tagCounts().isEmpty()) << "no rename, so no count refresh";
    EXPECT_TRUE(taskReloads.isEmpty()) << "nor a task reload";
}

TEST_F(TagRenameTest, ALetterCaseChangeRenamesStoredMailAndRefreshesTheCounts)
{
    TagState &tags = state->tags();
    recordTaskReloads(*state);
    tags.setTagAutoFile(QStringLiteral("Newsletter"), QStringLiteral("folder:news"));
    QList<TagRule> rules = tags.tagRules();
    rules[3].colorHex = QStringLiteral("#336699");
    tags.tagRules.set(rules);

    tags.updateTag(QStringLiteral("Newsletter"), QStringLiteral("newsletter"), QStringLiteral("Digests"));
    const TagRule *renamed = find(tags.tagRules(), QStringLiteral("newsletter"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->colorHex, QStringLiteral("#336699"));
    EXPECT_EQ(renamed->autoFileFolderId, QStringLiteral("folder:news"));
    EXPECT_EQ(tags.categoryList().indexOf(QStringLiteral("newsletter")), 3) << "the rule keeps its place";

    drain();
    EXPECT_EQ(storedTagsOf(QStringLiteral("digest")), QStringList{QStringLiteral("newsletter")});
    EXPECT_EQ(tags.tagCounts(), (QHash<QString, qint64>{{QStringLiteral("newsletter"), 1}}));
    EXPECT_EQ(ids(state->mailView().emails()), QStringList{QStringLiteral("digest")});
    EXPECT_EQ(taskReloads, QList<QStringList>{QStringList{QStringLiteral("digest")}})
        << "the tasks are reloaded once, after the mail";
    EXPECT_EQ(status(*state).kind(), ConnectionStatus::Kind::idle);
}

class FailingTagRenameTest : public TagStateTest
{
protected:
    void SetUp() override
    {
        TagStateTest::SetUp();
        // The account folder cannot be created where a file is in the way,
        // so opening the store for the rename fails.
        QFile blocker(path(QStringLiteral("blocked")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        state = makeState(path(QStringLiteral("blocked/mail.sqlite")));
    }

    std::unique_ptr<AppState> state;
};

TEST_F(FailingTagRenameTest, AFailedRenamePutsTheOldNamesBackAndSaysWhy)
{
    TagState &tags = state->tags();
    int taskReloads = 0;
    state->taskView().reloadTodos = [&taskReloads] {
        ++taskReloads;
        return QtFuture::makeReadyFuture();
    };
    const QList<TagRule> before = tags.tagRules();
    tags.updateTag(QStringLiteral("Other"), QStringLiteral("Misc"), QStringLiteral("Everything else"));
    EXPECT_NE(find(tags.tagRules(), QStringLiteral("Misc")), nullptr);
    drain();
    EXPECT_EQ(taskReloads, 0);
    EXPECT_EQ(tags.tagRules(), before);
    EXPECT_EQ(storedRules(), before);
    EXPECT_EQ(status(*state).kind(), ConnectionStatus::Kind::failed);
    EXPECT_FALSE(status(*state).text().isEmpty());
}

TEST_F(FailingTagRenameTest, ALaterEditByTheUserSurvivesTheFailedRename)
{
    TagState &tags = state->tags();
    tags.updateTag(QStringLiteral("Other"), QStringLiteral("Misc"), QStringLiteral("Everything else"));
    tags.removeTag(QStringLiteral("misc"));
    const QList<TagRule> userList = tags.tagRules();
    drain();
    EXPECT_EQ(tags.tagRules(), userList);
    EXPECT_EQ(find(tags.tagRules(), QStringLiteral("Other")), nullptr);
    EXPECT_EQ(status(*state).kind(), ConnectionStatus::Kind::failed) << "the error is still shown";
}

} // namespace
