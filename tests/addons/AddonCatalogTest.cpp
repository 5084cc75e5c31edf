#include "addons/AddonCatalog.h"
#include "addons/AddonRegistry.h"
#include "addons/AddonSidebar.h"
#include "addons/ChatAddon.h"
#include "addons/SeminarTalk.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

AddonRegistration workspaceAddon(const QString &id)
{
    AddonRegistration registration;
    registration.descriptor.id = id;
    registration.descriptor.name = id;
    registration.descriptor.platforms = {{AddonPlatform::macOS, QStringLiteral("1.0"), QString()}};
    registration.descriptor.dataUses = {{QStringLiteral("use"), QStringLiteral("Title"),
                                         {AddonDataOperation::read}, AddonDataLocation::accountOnDevice,
                                         AddonDataTrigger::duringUse, QStringLiteral("Purpose.")}};
    registration.descriptor.destination = AddonDestination::workspace();
    registration.workspace = [](const AddonWorkspaceContext &) -> QWidget * { return nullptr; };
    return registration;
}

AddonRegistration spaceAddon(const QString &id, AppMode space)
{
    AddonRegistration registration = workspaceAddon(id);
    registration.descriptor.destination = AddonDestination::space(space);
    registration.workspace = nullptr;
    return registration;
}

std::optional<AddonCatalogError> catalogErrorOf(const QList<AddonRegistration> &registrations)
{
    try {
        AddonCatalog catalog(registrations);
    } catch (const AddonCatalogError &error) {
        return error;
    }
    return std::nullopt;
}

std::optional<AddonError> documentErrorOf(const AddonDocument &document)
{
    try {
        AddonRegistry::catalog().validate(document);
    } catch (const AddonError &error) {
        return error;
    }
    return std::nullopt;
}

using AddonCatalogKind = AddonCatalogError::Kind;

TEST(AddonCatalogTest, RefusesTheFirstBrokenRegistration)
{
    struct Case
    {
        const char *name;
        std::function<QList<AddonRegistration>()> registrations;
        std::optional<AddonCatalogError> expected;
    };
    auto withPlatformVersion = [](const char *version) {
        AddonRegistration registration = workspaceAddon(QStringLiteral("a"));
        registration.descriptor.platforms.first().version = QString::fromLatin1(version);
        return QList<AddonRegistration>{registration};
    };
    auto withUse = [](const std::function<void(AddonDataUse &)> &change) {
        AddonRegistration registration = workspaceAddon(QStringLiteral("a"));
        change(registration.descriptor.dataUses.first());
        return QList<AddonRegistration>{registration};
    };
    const auto platforms = AddonCatalogError::forAddon(AddonCatalogKind::invalidPlatforms, QStringLiteral("a"));
    const auto badUse = AddonCatalogError::invalidDataUse(QStringLiteral("a"), QStringLiteral("use"));
    const auto workspace = AddonCatalogError::forAddon(AddonCatalogKind::invalidWorkspace, QStringLiteral("a"));
    const Case cases[] = {
        {"two groups of any length", [&] { return withPlatformVersion("10.2345"); }, std::nullopt},
        {"three groups", [&] { return withPlatformVersion("1.2.3"); }, std::nullopt},
        {"one group", [&] { return withPlatformVersion("1"); }, platforms},
        {"four groups", [&] { return withPlatformVersion("1.2.3.4"); }, platforms},
        {"leading letter", [&] { return withPlatformVersion("v1.0"); }, platforms},
        {"letter in a group", [&] { return withPlatformVersion("1.0b"); }, platforms},
        {"no platforms",
         [] {
             AddonRegistration registration = workspaceAddon(QStringLiteral("a"));
             registration.descriptor.platforms.clear();
             return QList<AddonRegistration>{registration};
         },
         platforms},
        {"macOS twice",
         [] {
             AddonRegistration registration = workspaceAddon(QStringLiteral("a"));
             registration.descriptor.platforms.append({AddonPlatform::macOS, QStringLiteral("2.0"), QString()});
             return QList<AddonRegistration>{registration};
         },
         platforms},
        {"bad id before no platforms",
         [] {
             AddonRegistration registration = workspaceAddon(QStringLiteral(" a"));
             registration.descriptor.platforms.clear();
             return QList<AddonRegistration>{registration};
         },
         AddonCatalogError::forAddon(AddonCatalogKind::invalidID, QStringLiteral(" a"))},
        {"duplicate id",
         [] { return QList<AddonRegistration>{workspaceAddon(QStringLiteral("a")), workspaceAddon(QStringLiteral("a"))}; },
         AddonCatalogError::forAddon(AddonCatalogKind::duplicateID, QStringLiteral("a"))},
        {"blank purpose", [&] { return withUse([](AddonDataUse &use) { use.purpose = QStringLiteral(" \n"); }); },
         badUse},
        {"blank title", [&] { return withUse([](AddonDataUse &use) { use.title.clear(); }); }, badUse},
        {"no operations", [&] { return withUse([](AddonDataUse &use) { use.operations.clear(); }); }, badUse},
        {"read twice",
         [&] {
             return withUse([](AddonDataUse &use) {
                 use.operations = {AddonDataOperation::read, AddonDataOperation::write, AddonDataOperation::read};
             });
         },
         badUse},
        {"use id repeated in one add-on",
         [] {
             AddonRegistration registration = workspaceAddon(QStringLiteral("a"));
             registration.descriptor.dataUses.append(registration.descriptor.dataUses.first());
             return QList<AddonRegistration>{registration};
         },
         badUse},
        {"same use id in two add-ons",
         [] { return QList<AddonRegistration>{workspaceAddon(QStringLiteral("a")), workspaceAddon(QStringLiteral("b"))}; },
         std::nullopt},
        {"document format version 0",
         [] {
             AddonRegistration registration = workspaceAddon(QStringLiteral("a"));
             registration.documentFormat = AddonDocumentFormat{0, [](const AddonDocument &) {}};
             return QList<AddonRegistration>{registration};
         },
         AddonCatalogError::forAddon(AddonCatalogKind::invalidDocumentVersion, QStringLiteral("a"))},
        {"documents of an included add-on",
         [] {
             AddonRegistration registration = workspaceAddon(QStringLiteral("a"));
             registration.descriptor.availability = AddonAvailability::included;
             registration.documentFormat = AddonDocumentFormat{1, [](const AddonDocument &) {}};
             return QList<AddonRegistration>{registration};
         },
         AddonCatalogError::forAddon(AddonCatalogKind::invalidDocumentAvailability, QStringLiteral("a"))},
        {"workspace without view",
         [] {
             AddonRegistration registration = workspaceAddon(QStringLiteral("a"));
             registration.workspace = nullptr;
             return QList<AddonRegistration>{registration};
         },
         workspace},
        {"space with a view",
         [] {
             AddonRegistration registration = spaceAddon(QStringLiteral("a"), AppMode::notepad);
             registration.workspace = workspaceAddon(QStringLiteral("x")).workspace;
             return QList<AddonRegistration>{registration};
         },
         workspace},
        {"the add-ons space", [] { return QList<AddonRegistration>{spaceAddon(QStringLiteral("a"), AppMode::addons)}; },
         workspace},
        {"two add-ons in the notepad space",
         [] {
             return QList<AddonRegistration>{spaceAddon(QStringLiteral("a"), AppMode::notepad),
                                             spaceAddon(QStringLiteral("b"), AppMode::notepad)};
         },
         AddonCatalogError::duplicateSpace(AppMode::notepad)},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::optional<AddonCatalogError> error = catalogErrorOf(testCase.registrations());
        EXPECT_EQ(error.has_value(), testCase.expected.has_value());
        if (error && testCase.expected) {
            EXPECT_EQ(*error, *testCase.expected) << error->what();
        }
    }
}

TEST(AddonCatalogTest, BuiltInCatalogueInStoreOrder)
{
    struct Row
    {
        const char *id;
        const char *name;
        const char *version;
        AddonScope scope;
        std::optional<AppMode> space;
        AddonAvailability availability;
        int platformCount;
        std::optional<int> documentVersion;
        bool hasLifecycle;
        bool hasCapabilities;
    };
    using enum AddonScope;
    const Row rows[] = {
        {"lab-links", "Lab Links", "1.0", privateAndCollaboration, {}, AddonAvailability::optional, 2, 1, false, false},
        {"ai-subscriptions", "Invoice Tracker", "1.1", collaboration, {}, AddonAvailability::optional, 2, {}, false,
         false},
        {"timesheets", "Timesheet Tracker", "1.0", collaboration, {}, AddonAvailability::optional, 2, {}, false, false},
        {"lab-seminars", "Lab Seminars", "1.0", privateOnly, {}, AddonAvailability::optional, 1, 1, false, false},
        {"work-time", "Work Time", "1.0", privateOnly, {}, AddonAvailability::optional, 1, {}, false, false},
        {"chat", "Chat", "1.0", collaboration, AppMode::teamChat, AddonAvailability::included, 2, {}, false, false},
        {"notepad", "Notepad", "1.0", privateAndCollaboration, AppMode::notepad, AddonAvailability::optional, 2, {},
         true, false},
        {"projects", "Projects", "1.0", privateAndCollaboration, AppMode::projects, AddonAvailability::optional, 2,
         {}, false, true},
    };
    const AddonCatalog &catalog = AddonRegistry::catalog();
    ASSERT_EQ(catalog.descriptors().size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < catalog.descriptors().size(); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.id);
        const AddonDescriptor &descriptor = catalog.descriptors().at(i);
        const AddonRegistration *registration = catalog.registration(descriptor.id);
        ASSERT_NE(registration, nullptr);
        EXPECT_EQ(descriptor.id, QLatin1String(row.id));
        EXPECT_EQ(descriptor.name, QLatin1String(row.name));
        EXPECT_EQ(descriptor.version, QLatin1String(row.version));
        EXPECT_EQ(descriptor.scope, row.scope);
        EXPECT_EQ(descriptor.destination.spaceMode(), row.space);
        EXPECT_EQ(descriptor.availability, row.availability);
        EXPECT_EQ(descriptor.platforms.size(), row.platformCount);
        EXPECT_EQ(descriptor.platforms.first().platform, AddonPlatform::macOS);
        EXPECT_EQ(registration->documentFormat ? std::optional<int>(registration->documentFormat->version)
                                               : std::nullopt,
                  row.documentVersion);
        EXPECT_EQ(registration->lifecycle.has_value(), row.hasLifecycle);
        EXPECT_EQ(!registration->resourceCapabilities.isEmpty(), row.hasCapabilities);
        EXPECT_EQ(static_cast<bool>(registration->workspace), !row.space.has_value());
    }
    EXPECT_EQ(catalog.registration(QStringLiteral("projects"))->resourceCapabilities,
              (QSet<AddonResourceCapability>{AddonResourceCapability::chatChannel,
                                             AddonResourceCapability::privateNotepadSection}));
    EXPECT_FALSE(AddonRegistry::descriptor(QStringLiteral("Notepad")));
    EXPECT_EQ(AddonRegistry::descriptor(QStringLiteral("notepad"))->name, QStringLiteral("Notepad"));
}

TEST(AddonCatalogTest, ChatDeclaresItsTenDataUses)
{
    const AddonDescriptor &chat = ChatAddon::registration().descriptor;
    QStringList ids;
    for (const AddonDataUse &use : chat.dataUses)
        ids.append(use.id);
    EXPECT_EQ(ids, (QStringList{"conversations", "member-identity", "local-chat", "linked-records",
                                "shared-task-drafts", "shared-files", "attachments", "message-links",
                                "message-notifications", "draft-recovery"}));
    const AddonDataUse expectedFirst{QStringLiteral("conversations"), QStringLiteral("Lab conversations"),
                                     {AddonDataOperation::read, AddonDataOperation::write},
                                     AddonDataLocation::labWorkspace, AddonDataTrigger::labCollaboration,
                                     QStringLiteral("Reads channels, messages, replies, reactions, and attachment "
                                                    "details. Syncs your messages and changes with the lab server.")};
    EXPECT_EQ(chat.dataUses.first(), expectedFirst);
    EXPECT_EQ(chat.dataUses.at(7).location, AddonDataLocation::externalApps);
    EXPECT_EQ(chat.dataUses.at(9).operations, QList<AddonDataOperation>{AddonDataOperation::write});
    EXPECT_EQ(chat.dataUses.at(9).location, AddonDataLocation::clipboard);
    EXPECT_EQ(chat.summary, QStringLiteral("Shared conversations for your lab."));
    EXPECT_EQ(chat.features.size(), 3);
    EXPECT_TRUE(chat.privacyNotes.isEmpty());
    EXPECT_TRUE(chat.installationNotes.isEmpty());
}

// The declared uses of every built-in add-on: id, operations, location and
// trigger, in display order ("r", "w", "o", "s" for read, write, open, send).
TEST(AddonCatalogTest, EveryAddonDeclaresItsDataUses)
{
    auto describe = [](const AddonDescriptor &descriptor) {
        QStringList rows;
        for (const AddonDataUse &use : descriptor.dataUses) {
            QString operations;
            for (AddonDataOperation operation : use.operations)
                operations += toRaw(operation).left(1);
            rows.append(QStringList{use.id, operations, toRaw(use.location), toRaw(use.trigger)}.join(u' '));
            EXPECT_FALSE(use.title.trimmed().isEmpty()) << use.id.toStdString();
            EXPECT_FALSE(use.purpose.trimmed().isEmpty()) << use.id.toStdString();
        }
        return rows;
    };
    const QHash<QString, QStringList> expected{
        {"lab-links",
         {"private-links rw accountOnDevice duringUse", "lab-links rw labWorkspace labCollaboration",
          "open-links o webBrowser userAction", "copy-links w clipboard userAction"}},
        {"ai-subscriptions",
         {"lab-subscriptions rw labWorkspace labCollaboration", "billing-files rw selectedFiles userAction",
          "billing-reminders s systemNotifications whileInstalled"}},
        {"timesheets",
         {"lab-timesheets rw labWorkspace labCollaboration", "timesheet-files rw selectedFiles userAction",
          "timesheet-notifications s systemNotifications whileInstalled"}},
        {"lab-seminars",
         {"seminar-records rw accountOnDevice duringUse", "selected-slides r selectedFiles userAction",
          "local-slide-copies rwo accountOnDevice userAction", "slide-links o webBrowser userAction"}},
        {"work-time",
         {"work-sessions rw accountOnDevice whileInstalled", "working-hours r appRecords whileInstalled"}},
        {"notepad",
         {"local-notes rw accountOnDevice duringUse", "reference-lookup r appRecords userAction",
          "linked-tasks rw appRecords userAction", "meeting-context r appRecords userAction",
          "work-time-context r appRecords duringUse", "assistant-note-search s intelligenceEndpoint userAction",
          "lab-notes rw labWorkspace labCollaboration"}},
        {"projects",
         {"private-projects rw accountOnDevice duringUse", "related-work r appRecords duringUse",
          "project-tasks rw appRecords userAction", "document-links o webBrowser userAction",
          "lab-projects rw labWorkspace labCollaboration", "linked-chat rw labWorkspace userAction",
          "linked-notepad rw appRecords userAction"}},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(describe(*AddonRegistry::descriptor(it.key())), it.value());
    }

    struct Counts
    {
        const char *id;
        qsizetype features, privacyNotes, installationNotes;
    };
    const Counts counts[] = {{"lab-links", 3, 0, 0}, {"ai-subscriptions", 8, 1, 1}, {"timesheets", 4, 1, 1},
                             {"lab-seminars", 3, 1, 0}, {"work-time", 3, 0, 1},     {"notepad", 2, 0, 2},
                             {"projects", 4, 0, 2}};
    for (const Counts &count : counts) {
        SCOPED_TRACE(count.id);
        const AddonDescriptor descriptor = *AddonRegistry::descriptor(QString::fromLatin1(count.id));
        EXPECT_EQ(descriptor.features.size(), count.features);
        EXPECT_EQ(descriptor.privacyNotes.size(), count.privacyNotes);
        EXPECT_EQ(descriptor.installationNotes.size(), count.installationNotes);
    }
    EXPECT_EQ(AddonRegistry::descriptor("lab-seminars")->privacyNotes,
              QStringList{"Seminar entries do not create calendar events."});
    EXPECT_EQ(AddonRegistry::descriptor("work-time")->installationNotes,
              QStringList{"Uninstalling Work Time stops a running timer and keeps your history."});
}

TEST(AddonCatalogTest, DataUseWordsAndRawValues)
{
    EXPECT_EQ(label(AddonDataOperation::read), QStringLiteral("Reads"));
    EXPECT_EQ(label(AddonDataOperation::send), QStringLiteral("Sends"));
    EXPECT_EQ(label(AddonDataLocation::labWorkspace), QStringLiteral("Lab server and local cache"));
    EXPECT_EQ(label(AddonDataLocation::intelligenceEndpoint), QStringLiteral("Your configured assistant service"));
    EXPECT_EQ(label(AddonDataTrigger::labCollaboration), QStringLiteral("With lab collaboration enabled"));
    for (AddonDataLocation location : allAddonDataLocations())
        EXPECT_EQ(fromRaw<AddonDataLocation>(toRaw(location)), location);
    EXPECT_EQ(allAddonDataLocations().size(), 9);
    EXPECT_EQ(toRaw(AddonDataLocation::accountOnDevice), QStringLiteral("accountOnDevice"));
    EXPECT_EQ(toRaw(AddonDataTrigger::whileInstalled), QStringLiteral("whileInstalled"));
    EXPECT_FALSE(fromRaw<AddonDataOperation>(QStringLiteral("Read")));
    EXPECT_EQ(allAddonPlatforms(), (QList<AddonPlatform>{AddonPlatform::macOS, AddonPlatform::web}));
}

TEST(AddonCatalogTest, DocumentsAreCheckedAgainstTheirAddonsFormat)
{
    SeminarTalk talk;
    talk.id = QStringLiteral("talk-1");
    talk.title = QStringLiteral("Cryo-EM");
    talk.presenter = QStringLiteral("Dr. Ada");
    talk.startsAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    talk.durationMinutes = 45;
    const QByteArray payload = QJsonDocument(talk.toJson()).toJson(QJsonDocument::Compact);
    SeminarTalk untitled = talk;
    untitled.title.clear();
    const QByteArray untitledPayload = QJsonDocument(untitled.toJson()).toJson(QJsonDocument::Compact);

    struct Case
    {
        const char *name;
        AddonDocument document;
        std::optional<AddonError> expected;
    };
    const QString seminars = QStringLiteral("lab-seminars");
    const Case cases[] = {
        {"valid", {seminars, talk.id, 1, payload}, std::nullopt},
        {"unknown add-on", {QStringLiteral("nope"), talk.id, 1, payload},
         AddonError::unknownAddon(QStringLiteral("nope"))},
        {"chat keeps no documents", {QStringLiteral("chat"), talk.id, 1, payload},
         AddonError(AddonError::Kind::documentsUnavailable)},
        {"schema version 2", {seminars, talk.id, 2, payload}, AddonError::unsupportedDocumentVersion(2)},
        {"invalid document id", {seminars, QStringLiteral(" talk-1"), 1, payload},
         AddonError(AddonError::Kind::invalidIdentifier)},
        {"payload id differs", {seminars, QStringLiteral("talk-2"), 1, payload},
         AddonError(AddonError::Kind::invalidDocument)},
        {"not JSON", {seminars, talk.id, 1, QByteArray("{not json")}, AddonError(AddonError::Kind::invalidDocument)},
        {"record fails its validation", {seminars, talk.id, 1, untitledPayload},
         AddonError(AddonError::Kind::titleRequired)},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(documentErrorOf(testCase.document), testCase.expected);
    }
}

TEST(AddonCatalogTest, SidebarKeepsEnabledOptionalAddonsWhoseSpaceIsAvailable)
{
    const QList<AddonDescriptor> catalog = AddonRegistry::catalog().descriptors();
    auto ids = [](const QList<AddonDescriptor> &descriptors) {
        QStringList result;
        for (const AddonDescriptor &descriptor : descriptors)
            result.append(descriptor.id);
        return result;
    };
    const QSet<QString> enabled{"chat", "notepad", "projects", "work-time", "not-an-addon"};
    EXPECT_EQ(ids(AddonRegistry::sidebarAddons(enabled, {AppMode::notepad, AppMode::teamChat}, catalog)),
              (QStringList{"work-time", "notepad"}));
    EXPECT_EQ(ids(AddonRegistry::sidebarAddons(enabled, {}, catalog)), QStringList{"work-time"});
}

TEST(AddonCatalogTest, ErrorsCompareCaseAndValue)
{
    EXPECT_EQ(AddonError::unknownAddon(QStringLiteral("a")), AddonError::unknownAddon(QStringLiteral("a")));
    EXPECT_NE(AddonError::unknownAddon(QStringLiteral("a")), AddonError::unknownAddon(QStringLiteral("b")));
    EXPECT_NE(AddonError::unsupportedDocumentVersion(2), AddonError::unsupportedDocumentVersion(3));
    // The value never enters the sentence.
    EXPECT_EQ(AddonError::unsupportedDocumentVersion(7).localizedDescription(),
              QStringLiteral("This add-on's data needs a different app version. It has been kept unchanged."));
}

} // namespace
