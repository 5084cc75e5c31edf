#include "shell/views/SpaceToolbarActions.h"

#include "design/ColorTokens.h"
#include "design/views/LiteralMenuText.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"
#include "shell/core/ShellCommands.h"
#include "shell/core/SpaceToolbarCommands.h"
#include "state/AppState.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kSpaceToolbarActionsIconSide = 16;

QIcon symbol(const QString &name)
{
    return SymbolIcons::icon(name, kSpaceToolbarActionsIconSide, Theme::color(Color::textPrimary()));
}

// A line of information inside a menu: shown, never chosen.
void addInformation(QMenu *menu, const QString &text)
{
    QAction *action = menu->addAction(literalMenuText(text));
    action->setEnabled(false);
}

// The reason a control is not offered yet, as its tooltip.
void markUnavailable(QAction *action, const QString &reason)
{
    action->setEnabled(false);
    action->setToolTip(reason);
}

} // namespace

SpaceToolbarActions::SpaceToolbarActions(AppState &state, Placement placement, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_placement(placement)
    , m_layout(new QHBoxLayout(this))
{
    setObjectName(placement == Placement::leading ? QStringLiteral("leadingSpaceActions")
                                                  : QStringLiteral("trailingSpaceActions"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);

    const auto watch = [this](auto &property) { property.onChanged(this, [this] { scheduleRefresh(); }); };
    NavigationState &navigation = state.navigation();
    watch(navigation.mode);
    watch(navigation.showSettings);
    watch(navigation.filesLayout);
    watch(state.assistantPresentation().showsBackToIntelligence);
    TaskViewState &tasks = state.taskView();
    watch(tasks.selectedTodoID);
    watch(tasks.selectedTodoFallback);
    watch(tasks.taskPageSection);
    watch(tasks.todoScope);
    watch(tasks.todoAssignedToMe);
    watch(tasks.todoHideAutomated);
    watch(tasks.tasksBoardMode);
    watch(tasks.tasksBoardShowDone);
    CollaborationAccessState &access = state.collaborationAccess();
    watch(access.teamTasksEnabled);
    watch(access.teamFeatureAccess);
    watch(access.teamTasksSupported);
    CollaborationSessionState &session = state.collaborationSession();
    watch(session.demoCollaborationReady);
    watch(session.teamServerURL);
    watch(session.teamWorkspaceID);
    watch(session.teamToken);
    watch(state.collaborationSyncStatus().teamCollaborationMutationsSuspended);
    AccountConnectionState &connection = state.accountConnection();
    watch(connection.serverURL);
    watch(connection.username);
    watch(connection.password);
    watch(state.sharedRecords().peopleOwnership);
    PeopleViewState &people = state.peopleView();
    watch(people.peopleScope);
    watch(people.peoplePresentation);
    watch(people.peopleSort);
    TodayState &today = state.today();
    watch(today.dailyBrief);
    watch(today.briefArrivedSinceCut);
    watch(today.dailyBriefGenerating);

    refresh();
}

void SpaceToolbarActions::scheduleRefresh()
{
    m_refreshLater.schedule();
}

void SpaceToolbarActions::refresh()
{
    m_refreshLater.cancel();
    clearControls();
    if (m_state.navigation().showSettings())
        return;
    if (m_placement == Placement::leading)
        buildLeading();
    else
        buildTrailing();
}

QToolButton *SpaceToolbarActions::control(const QString &objectName) const
{
    for (QWidget *widget : m_controls) {
        if (widget->objectName() == objectName)
            return qobject_cast<QToolButton *>(widget);
        if (auto *button = widget->findChild<QToolButton *>(objectName))
            return button;
    }
    return nullptr;
}

void SpaceToolbarActions::clearControls()
{
    // Out of the tree at once, deleted once any menu of theirs has returned.
    for (QWidget *widget : std::as_const(m_controls)) {
        m_layout->removeWidget(widget);
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    }
    m_controls.clear();
}

QToolButton *SpaceToolbarActions::addButton(const QString &objectName, const QString &text, const QString &symbolName,
                                            const QString &help, std::function<void()> action)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    auto *command = new QAction(symbol(symbolName), literalMenuText(text), button);
    command->setToolTip(help);
    button->setDefaultAction(command);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(command, &QAction::triggered, this, [action = std::move(action)] { action(); });
    m_layout->addWidget(button);
    m_controls.append(button);
    return button;
}

QToolButton *SpaceToolbarActions::addMenuButton(const QString &objectName, const QString &text,
                                                const QString &symbolName, const QString &help, QMenu *menu)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(literalMenuText(text));
    button->setIcon(symbol(symbolName));
    button->setToolTip(help);
    button->setAccessibleName(text);
    button->setPopupMode(QToolButton::InstantPopup);
    menu->setParent(button, menu->windowFlags());
    menu->setToolTipsVisible(true);
    button->setMenu(menu);
    m_layout->addWidget(button);
    m_controls.append(button);
    return button;
}

QWidget *SpaceToolbarActions::addSegments(const QString &title,
                                          const QList<std::tuple<QString, QString, QString, bool>> &options,
                                          std::function<void(int index)> choose)
{
    auto *segments = new QWidget(this);
    segments->setAccessibleName(title);
    auto *row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *group = new QButtonGroup(segments);
    group->setExclusive(true);
    for (int index = 0; index < options.size(); ++index) {
        const auto &[objectName, label, symbolName, checked] = options.at(index);
        auto *button = new QToolButton(segments);
        button->setObjectName(objectName);
        button->setText(literalMenuText(label));
        button->setIcon(symbol(symbolName));
        button->setToolTip(label);
        button->setCheckable(true);
        button->setChecked(checked);
        group->addButton(button, index);
        row->addWidget(button);
    }
    connect(group, &QButtonGroup::idClicked, this, [choose = std::move(choose)](int index) { choose(index); });
    segments->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_layout->addWidget(segments);
    m_controls.append(segments);
    return segments;
}

void SpaceToolbarActions::buildLeading()
{
    if (m_state.navigation().mode() == AppMode::intelligence)
        return;
    if (!m_state.assistantPresentation().showsBackToIntelligence())
        return;
    QToolButton *back = addButton(QStringLiteral("backToChat"), localized(QStringLiteral("Back to chat")),
                                  QStringLiteral("arrow.left"),
                                  localized(QStringLiteral("Return to the Intelligence conversation")),
                                  [this] { m_state.navigation().mode.set(AppMode::intelligence); });
    back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void SpaceToolbarActions::buildTrailing()
{
    const AppMode mode = m_state.navigation().mode();
    TaskViewState &tasks = m_state.taskView();

    if (mode == AppMode::focus && !tasks.selectedTodoID().has_value()) {
        const QString symbolName = SpaceToolbarCommands::hasTaskFilter(m_state)
                                       ? QStringLiteral("line.3.horizontal.decrease.circle.fill")
                                       : QStringLiteral("line.3.horizontal.decrease.circle");
        const QString help = localized(QStringLiteral("Choose which tasks to show"));
        QToolButton *filter = addMenuButton(QStringLiteral("taskFilter"), localized(QStringLiteral("Filter")),
                                            symbolName, help, taskFilterMenu());
        filter->setAccessibleName(help);
        filter->setProperty("symbolName", symbolName);
    }
    if (mode == AppMode::mail) {
        QToolButton *newMail = addButton(QStringLiteral("newMail"), localized(QStringLiteral("New Mail")),
                                         QStringLiteral("square.and.pencil"),
                                         localized(QStringLiteral("Write a new message (Ctrl+N)")),
                                         [this] { ShellCommands::newMail(m_state); });
        newMail->defaultAction()->setEnabled(SpaceToolbarCommands::newMailEnabled(m_state));
    }
    if (mode == AppMode::focus && tasks.taskPageSection() == TaskPageSection::shared
        && m_state.collaborationAccess().isTeamTasksAvailable()) {
        addButton(QStringLiteral("createSharedTask"), localized(QStringLiteral("Create shared task")),
                  QStringLiteral("person.2.badge.plus"),
                  localized(QStringLiteral("Create a shared task with an assignee")),
                  [this] { m_state.taskView().sharedTaskEditorRequest.mutate([](qint64 &value) { ++value; }); });
    }
    if (mode == AppMode::intelligence) {
        addButton(QStringLiteral("newChat"), localized(QStringLiteral("New Chat")),
                  QStringLiteral("square.and.pencil"), localized(QStringLiteral("New chat (Ctrl+N)")), [this] {
                      m_state.assistantPresentation().intelligenceNewChatRequest.mutate([](qint64 &value) { ++value; });
                  });
    }
    if (mode == AppMode::files) {
        const bool grid = m_state.navigation().filesLayout() == FilesLayout::grid;
        addSegments(localized(QStringLiteral("File view")),
                    {{QStringLiteral("filesLayoutGrid"), localized(QStringLiteral("Icon grid")),
                      QStringLiteral("square.grid.2x2"), grid},
                     {QStringLiteral("filesLayoutList"), localized(QStringLiteral("List")),
                      QStringLiteral("list.bullet"), !grid}},
                    [this](int index) {
                        m_state.navigation().filesLayout.set(index == 0 ? FilesLayout::grid : FilesLayout::list);
                    });
    }
    if (mode == AppMode::people && m_state.sharedRecords().peopleOwnership() == PeopleOwnership::privateDirectory)
        addPeopleControls();
    if (mode == AppMode::today || mode == AppMode::intelligence || mode == AppMode::files || mode == AppMode::people) {
        const QString help = mode == AppMode::people
                                 ? localized(QStringLiteral(
                                       "Sort order and CSV exchange — unknown import columns become custom fields"))
                                 : QString();
        addMenuButton(QStringLiteral("more"), localized(QStringLiteral("More")), QStringLiteral("ellipsis.circle"),
                      help, overflowMenu());
    }
}

QMenu *SpaceToolbarActions::taskFilterMenu()
{
    auto *menu = new QMenu;
    TaskViewState &tasks = m_state.taskView();
    const TaskPageSection section = tasks.taskPageSection();

    const QList<TodoListScope> scopes = SpaceToolbarCommands::offeredScopes(section);
    if (!scopes.isEmpty()) {
        menu->addSection(localized(QStringLiteral("Show")));
        auto *group = new QActionGroup(menu);
        group->setExclusive(true);
        for (TodoListScope scope : scopes) {
            QAction *option = menu->addAction(literalMenuText(pickerLabel(scope)));
            option->setCheckable(true);
            option->setChecked(tasks.todoScope() == scope);
            group->addAction(option);
            connect(option, &QAction::triggered, this, [this, scope] { m_state.taskView().todoScope.set(scope); });
        }
    }
    menu->addSeparator();
    const auto addToggle = [this, menu](const QString &text, ObservableProperty<bool> &property) {
        QAction *toggle = menu->addAction(literalMenuText(text));
        toggle->setCheckable(true);
        toggle->setChecked(property());
        connect(toggle, &QAction::toggled, this, [&property](bool on) { property.set(on); });
    };
    if (section != TaskPageSection::suggestions)
        addToggle(localized(QStringLiteral("Assigned to me")), tasks.todoAssignedToMe);
    if (section != TaskPageSection::shared)
        addToggle(localized(QStringLiteral("Hide Automated Mail")), tasks.todoHideAutomated);
    if (SpaceToolbarCommands::offersShowDoneCards(m_state))
        addToggle(localized(QStringLiteral("Show Done Cards")), tasks.tasksBoardShowDone);
    return menu;
}

void SpaceToolbarActions::addPeopleControls()
{
    PeopleViewState &people = m_state.peopleView();
    if (people.peopleScope().kind == PeopleScope::Kind::group) {
        const bool timeline = people.peoplePresentation() == PeoplePresentation::timeline;
        addSegments(localized(QStringLiteral("Roster view")),
                    {{QStringLiteral("rosterTimeline"), localized(QStringLiteral("Timeline")),
                      QStringLiteral("chart.bar.xaxis"), timeline},
                     {QStringLiteral("rosterTable"), localized(QStringLiteral("Table")), QStringLiteral("tablecells"),
                      !timeline}},
                    [this](int index) {
                        m_state.peopleView().peoplePresentation.set(index == 0 ? PeoplePresentation::timeline
                                                                               : PeoplePresentation::table);
                    });
    }
    // The column editor belongs to the people roster, which this version
    // does not have yet: the button says so instead of opening nothing.
    QToolButton *columns = addButton(QStringLiteral("peopleColumns"), localized(QStringLiteral("Columns")),
                                     QStringLiteral("slider.horizontal.3"), QString(), [] {});
    columns->setAccessibleName(localized(QStringLiteral("Configure People columns")));
    markUnavailable(columns->defaultAction(),
                    localized(QStringLiteral("The People columns cannot be configured in this version yet.")));
    addButton(QStringLiteral("addPerson"), localized(QStringLiteral("Add Person")),
              QStringLiteral("person.crop.circle.badge.plus"),
              localized(QStringLiteral("Add a person — with or without a mail address")),
              [this] { m_state.peopleView().peopleAddPersonRequest.mutate([](qint64 &value) { ++value; }); });
}

QMenu *SpaceToolbarActions::overflowMenu()
{
    auto *menu = new QMenu;
    switch (m_state.navigation().mode()) {
    case AppMode::today:
        fillTodayMenu(menu);
        break;
    case AppMode::intelligence: {
        QAction *remove = menu->addAction(localized(QStringLiteral("Delete Chat")));
        connect(remove, &QAction::triggered, this, [this] {
            m_state.assistantPresentation().intelligenceDeleteChatRequest.mutate([](qint64 &value) { ++value; });
        });
        break;
    }
    case AppMode::files:
        fillFilesMenu(menu);
        break;
    case AppMode::people:
        fillPeopleMenu(menu);
        break;
    default:
        break;
    }
    return menu;
}

void SpaceToolbarActions::fillTodayMenu(QMenu *menu)
{
    TodayState &today = m_state.today();
    const int arrived = today.briefArrivedSinceCut();
    if (const std::optional<DailyBrief> &brief = today.dailyBrief()) {
        addInformation(menu, localizedFormat(QStringLiteral("Written at %@"),
                                             {SpaceToolbarCommands::timeLabel(brief->generatedAt)}));
        if (arrived >= 1) {
            QString text = localized(QStringLiteral("%lld new since, waiting in Triage"));
            text.replace(QLatin1String("%lld"), QString::number(arrived));
            addInformation(menu, text);
        }
        menu->addSeparator();
    }
    QAction *write = menu->addAction(arrived > 0 ? localized(QStringLiteral("Update the Brief"))
                                                 : localized(QStringLiteral("Write the Brief Again")));
    write->setObjectName(QStringLiteral("writeBrief"));
    // The brief writer is not part of this version; the command says so
    // rather than starting nothing.
    markUnavailable(write, localized(QStringLiteral("The daily brief cannot be written in this version yet.")));
}

void SpaceToolbarActions::fillFilesMenu(QMenu *menu)
{
    addInformation(menu, localized(QStringLiteral(
                             "Name, type, sender and date only — no attachment is opened, read or sent to a model.")));
    menu->addSeparator();
    QAction *index = menu->addAction(localized(QStringLiteral("Index Attachments")));
    index->setObjectName(QStringLiteral("indexAttachments"));
    markUnavailable(index, localized(QStringLiteral("Attachments cannot be indexed in this version yet.")));
}

void SpaceToolbarActions::fillPeopleMenu(QMenu *menu)
{
    menu->addSection(localized(QStringLiteral("Sort by")));
    const QList<std::pair<PeopleSort, QString>> options{
        {PeopleSort::name, QStringLiteral("Name")},
        {PeopleSort::position, QStringLiteral("Position")},
        {PeopleSort::entered, QStringLiteral("Entered lab")},
        {PeopleSort::contract, QStringLiteral("Contract end")},
        {PeopleSort::mail, QStringLiteral("Mail count")},
        {PeopleSort::lastContact, QStringLiteral("Last contact")},
        {PeopleSort::custom, QStringLiteral("Manual")},
    };
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    const QString current = m_state.peopleView().peopleSort();
    for (const auto &[sort, label] : options) {
        QAction *option = menu->addAction(localized(label));
        option->setCheckable(true);
        option->setChecked(current == toRaw(sort));
        group->addAction(option);
        connect(option, &QAction::triggered, this, [this, sort] { m_state.peopleView().peopleSort.set(toRaw(sort)); });
    }
    menu->addSeparator();
    QAction *exportCSV = menu->addAction(localized(QStringLiteral("Export CSV…")));
    connect(exportCSV, &QAction::triggered, this,
            [this] { m_state.peopleView().peopleCSVExportRequest.mutate([](qint64 &value) { ++value; }); });
    QAction *importCSV = menu->addAction(localized(QStringLiteral("Import CSV…")));
    connect(importCSV, &QAction::triggered, this,
            [this] { m_state.peopleView().peopleCSVImportRequest.mutate([](qint64 &value) { ++value; }); });
}
