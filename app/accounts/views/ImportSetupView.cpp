#include "accounts/views/ImportSetupView.h"

#include "accounts/views/AccountViewParts.h"
#include "design/views/DesignWidget.h"
#include "design/views/InkButton.h"
#include "design/views/QuorvexProgressView.h"
#include "design/views/Theme.h"
#include "domain/AIProcessingWindow.h"
#include "domain/Localized.h"
#include "domain/TaskPlanningWindow.h"
#include "state/AppState.h"
#include "sync/InitialImport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace AccountViewParts;

const QString ImportSetupView::importButtonTitle = QStringLiteral("Import Full Mailbox");

namespace {

constexpr int kPadding = 32;
constexpr int kTextWidth = 460;
constexpr int kCardsWidth = 480;


// One option card: symbol, title and text, then the trailing item.
QWidget *optionCard(const QString &objectName, const QString &symbol, const QString &title, QLabel *text,
                    QWidget *trailing, QWidget *parent)
{
    auto *card = new RoundedPanel(10, [] { return Color::softSurface(0.03); }, [] { return Color::softBorder(0.06); },
                                  parent);
    card->setObjectName(objectName);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto *icon = new SymbolView(symbol, Typo::bodyLarge, Color::secondaryLabel, card);
    icon->setFixedWidth(22);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(title, Typo::bodyLarge, [] { return Color::primary; }, card, QFont::Medium));
    text->setParent(card);
    texts->addWidget(text);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    row->addWidget(trailing, 0, Qt::AlignVCenter);
    return card;
}

template<typename Window>
QComboBox *windowPicker(const QString &accessibleName, const QList<Window> &windows, QWidget *parent)
{
    auto *picker = new QComboBox(parent);
    picker->setAccessibleName(accessibleName);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (Window window : windows)
        picker->addItem(label(window), toRaw(window));
    return picker;
}

void selectRaw(QComboBox *picker, const QString &raw)
{
    const QSignalBlocker blocker(picker);
    picker->setCurrentIndex(picker->findData(raw));
}

} // namespace

ImportSetupView::ImportSetupView(AppState &state, bool showsStartButton, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_showsStartButton(showsStartButton)
    , m_startImport([](AppState &importing) { return InitialImport::start(importing); })
{
    setObjectName(QStringLiteral("import-setup"));
    m_layouts = new QStackedLayout(this);
    buildOptions();
    buildProgress();

    auto redraw = [this] { refresh(); };
    MailSyncStatusState &sync = m_state.mailSyncStatus();
    sync.isSyncing.onChanged(this, redraw);
    sync.syncDetail.onChanged(this, redraw);
    sync.storedTotal.onChanged(this, redraw);
    sync.recentTotal.onChanged(this, redraw);
    m_state.accountConnection().status.onChanged(this, redraw);
    m_state.accountConnection().username.onChanged(this, redraw);
    AssistantConsentState &consent = m_state.assistantConsent();
    consent.aiProcessingApproved.onChanged(this, redraw);
    consent.aiWindow.onChanged(this, redraw);
    AssistantSettingsState &settings = m_state.assistantSettings();
    settings.aiEndpointProvider.onChanged(this, redraw);
    settings.aiBaseURL.onChanged(this, redraw);
    settings.aiModel.onChanged(this, redraw);
    settings.localAIModelID.onChanged(this, redraw);
    m_state.accountSession().archiveOwnerMailbox.onChanged(this, redraw);
    m_state.taskView().taskPlanningWindow.onChanged(this, redraw);
    DesignWidget::followTheme(this, redraw);
    refresh();
}

ImportSetupView::~ImportSetupView() = default;

bool ImportSetupView::showsProgress() const
{
    return m_layouts->currentWidget() == m_progress;
}

void ImportSetupView::buildOptions()
{
    m_options = new QWidget(this);
    m_options->setObjectName(QStringLiteral("import-setup-options"));
    auto *stack = new QVBoxLayout(m_options);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(16);
    stack->addStretch(1);

    auto *title = textLabel(localized(QStringLiteral("Keep every email searchable")), Typo::titleLarge,
                            [] { return Color::primary; }, m_options, QFont::Bold);
    title->setAlignment(Qt::AlignHCenter);
    stack->addWidget(title, 0, Qt::AlignHCenter);

    auto *description = textLabel(
        localized(QStringLiteral("Quorvex Lab stores a local copy of your whole mailbox on this computer. Older mail "
                                 "remains available in lists and keyword search without being sent through AI.")),
        Typo::body, Color::secondaryLabel, m_options);
    description->setAlignment(Qt::AlignHCenter);
    description->setMaximumWidth(kTextWidth);
    stack->addWidget(description, 0, Qt::AlignHCenter);

    auto *cards = new QWidget(m_options);
    cards->setMaximumWidth(kCardsWidth);
    auto *cardStack = new QVBoxLayout(cards);
    cardStack->setContentsMargins(0, 0, 0, 0);
    cardStack->setSpacing(8);

    cardStack->addWidget(optionCard(
        QStringLiteral("import-card-mailbox"), QStringLiteral("externaldrive"),
        localized(QStringLiteral("Stored and keyword-searchable")),
        textLabel(localized(QStringLiteral("Inbox, Sent, and mail subfolders")), Typo::body, Color::secondaryLabel, cards),
        textLabel(localized(QStringLiteral("Whole mailbox")), Typo::body, Color::secondaryLabel, cards, QFont::Normal, false),
        cards));

    m_aiCardText = textLabel(QString(), Typo::body, Color::secondaryLabel, cards);
    m_aiCardText->setObjectName(QStringLiteral("import-ai-card-text"));
    auto *aiTrailing = new QWidget(cards);
    auto *aiTrailingLayout = new QHBoxLayout(aiTrailing);
    aiTrailingLayout->setContentsMargins(0, 0, 0, 0);
    QComboBox *aiPicker = windowPicker(localized(QStringLiteral("AI processing window")), allAIProcessingWindows(),
                                       aiTrailing);
    aiPicker->setObjectName(QStringLiteral("import-ai-window"));
    connect(aiPicker, &QComboBox::activated, this, [this, aiPicker](int index) {
        if (const auto window = fromRaw<AIProcessingWindow>(aiPicker->itemData(index).toString()))
            m_state.assistantConsent().aiWindow.set(*window);
    });
    m_aiPicker = aiPicker;
    m_aiOff = textLabel(localized(QStringLiteral("Off")), Typo::body, Color::secondaryLabel, aiTrailing, QFont::Normal, false);
    m_aiOff->setObjectName(QStringLiteral("import-ai-off"));
    aiTrailingLayout->addWidget(m_aiPicker);
    aiTrailingLayout->addWidget(m_aiOff);
    cardStack->addWidget(optionCard(QStringLiteral("import-card-ai"), QStringLiteral("lightbulb"),
                                    localized(QStringLiteral("AI processing and assistant context")), m_aiCardText,
                                    aiTrailing, cards));

    QComboBox *taskPicker = windowPicker(localized(QStringLiteral("Task planning window")), allTaskPlanningWindows(),
                                         cards);
    taskPicker->setObjectName(QStringLiteral("import-task-window"));
    connect(taskPicker, &QComboBox::activated, this, [this, taskPicker](int index) {
        if (const auto window = fromRaw<TaskPlanningWindow>(taskPicker->itemData(index).toString()))
            m_state.taskView().taskPlanningWindow.set(*window);
    });
    m_taskCard = optionCard(
        QStringLiteral("import-card-tasks"), QStringLiteral("checkmark.circle"),
        localized(QStringLiteral("Tasks in your plan")),
        textLabel(localized(QStringLiteral("Tasks found in older mail are set aside instead of added to your plan")),
                  Typo::body, Color::secondaryLabel, cards),
        taskPicker, cards);
    cardStack->addWidget(m_taskCard);
    stack->addWidget(cards, 0, Qt::AlignHCenter);

    if (m_showsStartButton) {
        auto *button = new InkButton(localized(importButtonTitle), m_options);
        button->setObjectName(QStringLiteral("import-start"));
        button->setMinimumWidth(140);
        button->setDefault(true);
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this, &ImportSetupView::startImport);
        stack->addWidget(button, 0, Qt::AlignHCenter);
    }

    auto *footnote = textLabel(localized(QStringLiteral(
                                   "Message text is copied for local search. Attachment files stay on Exchange unless "
                                   "you explicitly save them. You can delete the local copy anytime in Settings.")),
                               Typo::meta, Color::tertiaryLabel, m_options);
    footnote->setAlignment(Qt::AlignHCenter);
    footnote->setMaximumWidth(kTextWidth);
    stack->addWidget(footnote, 0, Qt::AlignHCenter);

    m_notice = new RoundedPanel(8, [] { return Color::fillQuaternary(); }, [] { return Color::hairline(); }, m_options);
    m_notice->setObjectName(QStringLiteral("import-notice"));
    m_notice->setMaximumWidth(kTextWidth);
    auto *noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(12, 12, 12, 12);
    noticeRow->setSpacing(8);
    noticeRow->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), Typo::body,
                                        [] { return Color::textSecondary(); }, m_notice),
                         0, Qt::AlignTop);
    // The message is the server's or the store's own text: shown literally
    // and selectable so that it can be copied into a support request.
    m_noticeText = textLabel(QString(), Typo::body, [] {
        return DesignWidget::isHighContrast() ? Color::textPrimary() : Color::primary.withOpacity(0.8);
    }, m_notice);
    m_noticeText->setObjectName(QStringLiteral("import-notice-text"));
    m_noticeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    noticeRow->addWidget(m_noticeText, 1);
    stack->addWidget(m_notice, 0, Qt::AlignHCenter);
    stack->addStretch(1);

    m_layouts->addWidget(m_options);
}

void ImportSetupView::buildProgress()
{
    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("import-setup-progress"));
    auto *stack = new QVBoxLayout(m_progress);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(14);
    stack->addStretch(1);

    stack->addWidget(new QuorvexProgressView(QuorvexProgressView::ControlSize::large, m_progress), 0,
                     Qt::AlignHCenter);
    auto *heading = textLabel(localized(QStringLiteral("Importing Mailbox…")), Typo::title,
                              [] { return Color::primary; }, m_progress, QFont::DemiBold, false);
    heading->setObjectName(QStringLiteral("import-progress-heading"));
    stack->addWidget(heading, 0, Qt::AlignHCenter);

    m_syncDetail = textLabel(QString(), Typo::body, Color::secondaryLabel, m_progress, QFont::Normal, false);
    m_syncDetail->setObjectName(QStringLiteral("import-progress-detail"));
    stack->addWidget(m_syncDetail, 0, Qt::AlignHCenter);
    m_storedLine = textLabel(QString(), Typo::meta, Color::tertiaryLabel, m_progress, QFont::Normal, false);
    m_storedLine->setObjectName(QStringLiteral("import-progress-stored"));
    stack->addWidget(m_storedLine, 0, Qt::AlignHCenter);
    m_eligibleLine = textLabel(QString(), Typo::meta, Color::tertiaryLabel, m_progress, QFont::Normal, false);
    m_eligibleLine->setObjectName(QStringLiteral("import-progress-eligible"));
    stack->addWidget(m_eligibleLine, 0, Qt::AlignHCenter);
    auto *closing = textLabel(localized(QStringLiteral("You can keep using your computer while the local import finishes.")),
                              Typo::meta, Color::tertiaryLabel, m_progress, QFont::Normal, false);
    closing->setObjectName(QStringLiteral("import-progress-closing"));
    stack->addWidget(closing, 0, Qt::AlignHCenter);
    stack->addStretch(1);

    m_layouts->addWidget(m_progress);
}

void ImportSetupView::refresh()
{
    const MailSyncStatusState &sync = m_state.mailSyncStatus();
    const bool aiEnabled = m_state.assistantConsent().isAIEnabled();
    const AIProcessingWindow aiWindow = m_state.assistantConsent().aiWindow();

    m_layouts->setCurrentWidget(sync.isSyncing() ? m_progress : m_options);

    // Options.
    m_aiCardText->setText(aiEnabled ? localized(QStringLiteral("Older mail stays local and is not sent to AI"))
                                    : localized(QStringLiteral("AI is off and can be enabled later")));
    m_aiPicker->setVisible(aiEnabled);
    m_aiOff->setVisible(!aiEnabled);
    selectRaw(static_cast<QComboBox *>(m_aiPicker), toRaw(aiWindow));
    m_taskCard->setVisible(aiEnabled);
    selectRaw(m_taskCard->findChild<QComboBox *>(QStringLiteral("import-task-window")),
              toRaw(m_state.taskView().taskPlanningWindow()));
    const ConnectionStatus &status = m_state.accountConnection().status();
    const bool failed = status.kind() == ConnectionStatus::Kind::failed;
    m_notice->setVisible(failed);
    m_noticeText->setText(failed ? status.text() : QString());

    // Progress.
    const std::optional<QString> &detail = sync.syncDetail();
    m_syncDetail->setVisible(detail.has_value());
    m_syncDetail->setText(detail.value_or(QString()));
    const qint64 stored = sync.storedTotal();
    m_storedLine->setVisible(stored >= 1);
    m_storedLine->setText(localizedFormat(QStringLiteral("Saved locally: %@ emails so far"), {QString::number(stored)}));
    const qint64 recent = sync.recentTotal();
    m_eligibleLine->setVisible(aiEnabled && recent > 0);
    m_eligibleLine->setText(localizedFormat(QStringLiteral("Eligible for AI: %@ emails so far · %@"),
                                            {QString::number(recent), label(aiWindow)}));
}

void ImportSetupView::startImport()
{
    // The view keeps no handle on the import: it follows isSyncing like any
    // other synchronisation, and the import ends on its own.
    if (m_startImport)
        m_startImport(m_state);
}
