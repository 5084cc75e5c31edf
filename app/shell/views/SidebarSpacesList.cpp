#include "shell/views/SidebarSpacesList.h"

#include "design/views/SectionHeader.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "shell/KeyboardNavigationFilter.h"
#include "shell/core/SidebarChannels.h"
#include "shell/core/SidebarFolders.h"
#include "shell/core/SidebarOperations.h"
#include "shell/core/SidebarKeys.h"
#include "shell/views/SidebarFolderDialogs.h"
#include "shell/views/SidebarMenus.h"
#include "shell/views/SidebarRow.h"
#include "state/AppState.h"

#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kNestedIndent = 18;

} // namespace

SidebarSpacesList::SidebarSpacesList(AppState &state, SidebarFolderDialogs &dialogs, QWidget *parent)
    : QScrollArea(parent)
    , m_state(state)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("sidebarSpacesList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);

    KeyboardNavigationFilter::installList(this, [this] {
        KeyboardNavigation::List list;
        list.ids = selectableKeys();
        list.selection.get = [this]() -> std::optional<QString> { return SidebarKeys::currentKey(m_state); };
        list.selection.set = [this](const std::optional<QString> &key) { SidebarKeys::apply(m_state, key); };
        list.scrollTo = [this](const QString &key) {
            if (SidebarRow *target = row(key))
                ensureWidgetVisible(target);
        };
        return list;
    });

    observeState();
    rebuild();
}

void SidebarSpacesList::observeState()
{
    const auto redraw = [this] { rebuild(); };
    auto &navigation = m_state.navigation();
    navigation.mode.onChanged(this, redraw);
    m_state.sidebarLayout().sidebarModeOrder.onChanged(this, redraw);
    m_state.sidebarLayout().sidebarHiddenModes.onChanged(this, redraw);
    m_state.addons().enabledAddonIDs.onChanged(this, redraw);
    m_state.addons().selectedAddonID.onChanged(this, redraw);
    m_state.addons().addonProjectionGeneration.onChanged(this, redraw);
    m_state.taskView().dueTodoCount.onChanged(this, redraw);
    auto &mail = m_state.mailView();
    mail.filters.onChanged(this, redraw);
    mail.mailFolders.onChanged(this, redraw);
    mail.mailFolderCounts.onChanged(this, redraw);
    auto &scopes = m_state.folderScopes();
    scopes.reviewFolderKey.onChanged(this, redraw);
    scopes.reviewDueCount.onChanged(this, redraw);
    scopes.reviewQueueFolderCounts.onChanged(this, redraw);
    auto &chat = m_state.teamChatView();
    chat.teamChatUnreadCount.onChanged(this, redraw);
    chat.teamChatChannels.onChanged(this, redraw);
    chat.teamChatSelectedChannelID.onChanged(this, redraw);
    chat.teamChatActivityOpen.onChanged(this, redraw);
    chat.teamChatUnreadByChannel.onChanged(this, redraw);
    chat.teamChatMutedChannelIDs.onChanged(this, redraw);
    chat.teamChatDrafts.onChanged(this, redraw);
    chat.teamConversations.onChanged(this, redraw);
    chat.teamPublicChannelSubscriptions.onChanged(this, redraw);
    auto &access = m_state.collaborationAccess();
    access.teamChatEnabled.onChanged(this, redraw);
    access.teamFeatureAccess.onChanged(this, redraw);
    access.teamChannelAccess.onChanged(this, redraw);
    access.teamConversationsSupported.onChanged(this, redraw);
    access.teamChannelDirectorySupported.onChanged(this, redraw);
    access.teamChannelArchiveSupported.onChanged(this, redraw);
    access.teamChannelLifecycleSupported.onChanged(this, redraw);
    // What decides whether chat can be used at all.
    auto &session = m_state.collaborationSession();
    session.teamServerURL.onChanged(this, redraw);
    session.teamWorkspaceID.onChanged(this, redraw);
    session.teamToken.onChanged(this, redraw);
    session.demoCollaborationReady.onChanged(this, redraw);
    m_state.collaborationSyncStatus().teamCollaborationMutationsSuspended.onChanged(this, redraw);
}

void SidebarSpacesList::rebuild()
{
    // The old rows may be in the middle of their own click handler (choosing
    // a row changes the state, which rebuilds): retire them, don't delete now.
    if (QWidget *old = takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_rows.clear();
    m_sectionHeaders.clear();
    m_sectionTitles.clear();
    m_newChatButton = nullptr;

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("sidebarSpacesContent"));
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 6, 0, 6);
    m_layout->setSpacing(0);

    addSectionHeader(tr("Spaces"));
    for (AppMode mode : m_state.sidebarLayout().railSpaces()) {
        switch (mode) {
        case AppMode::intelligence:
            addAskBlock();
            break;
        case AppMode::review:
            addTriageBlock();
            break;
        case AppMode::mail:
            addMailBlock();
            break;
        case AppMode::teamChat:
            addChatBlock();
            break;
        default:
            addSpaceRow(mode, std::nullopt);
            break;
        }
    }
    addAddonRows();
    m_layout->addStretch(1);

    const QString highlighted = SidebarKeys::currentKey(m_state);
    for (SidebarRow *candidate : std::as_const(m_rows))
        candidate->setSelected(candidate->content().selectable && candidate->id() == highlighted);
    setWidget(m_content);
}

void SidebarSpacesList::addSectionHeader(const QString &title)
{
    auto *header = new SectionHeader(title, SectionHeader::Voice::card, std::nullopt, m_content);
    header->setContentsMargins(12, 10, 12, 4);
    m_layout->addWidget(header);
    m_sectionHeaders.append(header);
    m_sectionTitles.append(title);
}

SidebarRow *SidebarSpacesList::addRow(SidebarRow *row)
{
    row->setParent(m_content);
    if (row->content().selectable) {
        const QString key = row->id();
        connect(row, &SidebarRow::activated, this, [this, key] { choose(key); });
    }
    m_layout->addWidget(row);
    m_rows.append(row);
    return row;
}

SidebarRow *SidebarSpacesList::addSpaceRow(AppMode mode, std::optional<SidebarSpaces::Expansion> expansion)
{
    SidebarRow::Content content;
    content.id = SidebarKeys::spaceKey(mode);
    content.title = SidebarSpaces::title(mode);
    content.symbol = icon(mode);
    content.badge = SidebarSpaces::badgeCount(m_state, mode);
    if (expansion)
        content.expanded = isExpanded(*expansion);
    SidebarRow *row = addRow(new SidebarRow(content));
    if (expansion) {
        const SidebarSpaces::Expansion which = *expansion;
        connect(row, &SidebarRow::expansionToggled, this, [this, which] { setExpanded(which, !isExpanded(which)); });
    }
    return row;
}

void SidebarSpacesList::addAskBlock()
{
    // Saved conversations come from the assistant's conversation store, which
    // this build does not have: the Ask row stays a plain row (the folding
    // rule is SidebarChatFolding, applied once conversations exist).
    SidebarRow *row = addSpaceRow(AppMode::intelligence, std::nullopt);
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("sidebarNewChatButton"));
    button->setAutoRaise(true);
    button->setIcon(SymbolIcons::icon(QStringLiteral("square.and.pencil"), 14,
                                      Theme::color(ColorToken::textSecondary)));
    button->setToolTip(tr("New chat (Ctrl+N)"));
    button->setAccessibleName(tr("New chat"));
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this] {
        m_state.navigation().mode.set(AppMode::intelligence);
        m_state.assistantPresentation().intelligenceNewChatRequest.mutate([](qint64 &count) { ++count; });
    });
    row->setAccessory(button);
    m_newChatButton = button;
}

void SidebarSpacesList::addTriageBlock()
{
    const auto &counts = m_state.folderScopes().reviewQueueFolderCounts();
    const auto nodes = SidebarFolders::triageFolderNodes(m_state.mailView().mailFolders(), counts);
    if (nodes.isEmpty()) {
        addSpaceRow(AppMode::review, std::nullopt);
        return;
    }
    addSpaceRow(AppMode::review, SidebarSpaces::Expansion::triageFolders);
    if (!isExpanded(SidebarSpaces::Expansion::triageFolders))
        return;
    for (const auto &node : nodes) {
        SidebarRow::Content content;
        content.id = SidebarKeys::triageFolderKey(node.folder);
        content.title = node.folder.displayName;
        content.symbol = SidebarFolders::symbol(node.depth);
        content.indentation = SidebarFolders::indentation(node.depth);
        content.badge = SidebarFolders::count(counts, node.folder);
        SidebarRow *row = addRow(new SidebarRow(content));
        const MailFolder folder = node.folder;
        const qint64 count = content.badge;
        row->menuProvider = [this, folder, count](QMenu &menu) {
            SidebarMenus::fillTriageFolderMenu(menu, m_state, m_dialogs, folder, count);
        };
    }
}

void SidebarSpacesList::addMailBlock()
{
    const auto nodes = SidebarFolders::mailFolderNodes(m_state.mailView().mailFolders());
    if (nodes.isEmpty()) {
        addSpaceRow(AppMode::mail, std::nullopt);
        return;
    }
    SidebarRow *mailRow = addSpaceRow(AppMode::mail, SidebarSpaces::Expansion::mailFolders);
    mailRow->menuProvider = [this](QMenu &menu) { SidebarMenus::fillMailSpaceMenu(menu, m_state, m_dialogs); };
    if (!isExpanded(SidebarSpaces::Expansion::mailFolders))
        return;
    const auto &counts = m_state.mailView().mailFolderCounts();
    for (const auto &node : nodes) {
        SidebarRow::Content content;
        content.id = SidebarKeys::mailFolderKey(node.folder);
        content.title = node.folder.displayName;
        content.symbol = SidebarFolders::symbol(node.depth);
        content.indentation = SidebarFolders::indentation(node.depth);
        content.badge = SidebarFolders::count(counts, node.folder);
        SidebarRow *row = addRow(new SidebarRow(content));
        const MailFolder folder = node.folder;
        row->menuProvider = [this, folder](QMenu &menu) {
            SidebarMenus::fillMailFolderMenu(menu, m_state, m_dialogs, folder);
        };
    }
}

void SidebarSpacesList::addChatBlock()
{
    if (!m_state.addonOperations().isTeamChatAvailable()) {
        addSpaceRow(AppMode::teamChat, std::nullopt);
        return;
    }
    addSpaceRow(AppMode::teamChat, SidebarSpaces::Expansion::chatChannels);
    if (!isExpanded(SidebarSpaces::Expansion::chatChannels))
        return;

    SidebarRow::Content activity;
    activity.id = SidebarKeys::activityKey();
    activity.title = tr("Activity");
    activity.symbol = QStringLiteral("bell");
    activity.indentation = kNestedIndent;
    addRow(new SidebarRow(activity));

    const auto addButtonRow = [this](const QString &id, const QString &title, const QString &symbol,
                                     bool secondary, auto action) {
        SidebarRow::Content content;
        content.id = id;
        content.selectable = false;
        content.title = title;
        content.symbol = symbol;
        content.indentation = kNestedIndent;
        content.secondaryText = secondary;
        SidebarRow *row = addRow(new SidebarRow(content));
        connect(row, &SidebarRow::activated, this, action);
    };
    auto &chat = m_state.teamChatView();
    if (SidebarChannels::offersNewMessage(m_state)) {
        addButtonRow(newMessageRowID, tr("New message…"), QStringLiteral("square.and.pencil"), false,
                     [&chat] { chat.teamNewConversationParticipants.set(QStringList()); });
    }
    if (SidebarChannels::offersChannelBrowser(m_state)) {
        addButtonRow(browseChannelsRowID, tr("Browse channels…"), QStringLiteral("magnifyingglass"), false, [&chat] {
            chat.teamChannelBrowserSelection.set(std::nullopt);
            chat.teamChannelBrowserCreating.set(false);
            chat.teamChannelBrowserOpen.set(true);
        });
    }

    const auto &operations = m_state.sidebarOperations();
    for (const TeamChannel &channel : SidebarChannels::sidebarChannels(m_state, m_showsArchivedChannels)) {
        SidebarRow::Content content;
        content.id = SidebarKeys::channelKey(channel.id);
        content.title = operations.teamConversationLabel ? operations.teamConversationLabel(channel) : channel.name;
        content.symbol = SidebarChannels::symbol(channel.id);
        content.indentation = kNestedIndent;
        content.badge = chat.teamChatUnreadByChannel().value(channel.id, 0);
        if (channel.archived)
            content.markers.append(tr("Archived"));
        if (SidebarChannels::hasDraft(chat.teamChatDrafts(), channel.id))
            content.markers.append(tr("Draft"));
        SidebarRow *row = addRow(new SidebarRow(content));
        row->menuProvider = [this, channel](QMenu &menu) { SidebarMenus::fillChannelMenu(menu, m_state, channel); };
    }

    if (SidebarChannels::anyArchived(m_state)) {
        addButtonRow(archivedChannelsRowID,
                     m_showsArchivedChannels ? tr("Hide archived channels") : tr("Show archived channels"),
                     QString(), true, [this] {
                         m_showsArchivedChannels = !m_showsArchivedChannels;
                         rebuild();
                     });
    }
}

void SidebarSpacesList::addAddonRows()
{
    const QList<AddonDescriptor> entries = m_state.sidebarLayout().addonSidebarEntries();
    if (entries.isEmpty())
        return;
    addSectionHeader(tr("Add-ons"));
    for (const AddonDescriptor &entry : entries) {
        SidebarRow::Content content;
        content.id = SidebarKeys::addonKey(entry.id);
        content.title = tr(entry.name.toUtf8().constData());
        content.symbol = entry.icon;
        addRow(new SidebarRow(content));
    }
}

void SidebarSpacesList::choose(const QString &key)
{
    SidebarKeys::apply(m_state, key);
}

bool SidebarSpacesList::isExpanded(SidebarSpaces::Expansion expansion) const
{
    return SidebarSpaces::isExpanded(m_state.standardDefaults(), expansion);
}

void SidebarSpacesList::setExpanded(SidebarSpaces::Expansion expansion, bool expanded)
{
    SidebarSpaces::setExpanded(m_state.standardDefaults(), expansion, expanded);
    rebuild();
}

QStringList SidebarSpacesList::rowIds() const
{
    QStringList ids;
    for (const SidebarRow *candidate : m_rows)
        ids.append(candidate->id());
    return ids;
}

QStringList SidebarSpacesList::selectableKeys() const
{
    QStringList keys;
    for (const SidebarRow *candidate : m_rows) {
        if (candidate->content().selectable)
            keys.append(candidate->id());
    }
    return keys;
}

SidebarRow *SidebarSpacesList::row(const QString &id) const
{
    for (SidebarRow *candidate : m_rows) {
        if (candidate->id() == id)
            return candidate;
    }
    return nullptr;
}

QString SidebarSpacesList::highlightedKey() const
{
    for (const SidebarRow *candidate : m_rows) {
        if (candidate->isSelected())
            return candidate->id();
    }
    return QString();
}

QStringList SidebarSpacesList::sectionTitles() const
{
    return m_sectionTitles;
}

std::unique_ptr<QMenu> SidebarSpacesList::contextMenu(const QString &id) const
{
    SidebarRow *target = row(id);
    if (!target || !target->menuProvider)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    target->menuProvider(*menu);
    return menu;
}
