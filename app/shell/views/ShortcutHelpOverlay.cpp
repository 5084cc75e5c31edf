#include "shell/views/ShortcutHelpOverlay.h"

#include "design/AppAppearance.h"
#include "design/ColorTokens.h"
#include "design/views/DesignWidget.h"
#include "design/views/SectionHeader.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "design/views/ThemeToggle.h"
#include "domain/Localized.h"
#include "platform/CaptureKeyCodes.h"
#include "shell/core/ShellCommands.h"
#include "shell/views/ShortcutChip.h"
#include "state/AppState.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

using Kind = GlobalHotKeys::Kind;

constexpr int kCardWidth = 480;
constexpr int kCardMaxHeight = 620;
constexpr int kCardPadding = 24;
constexpr int kChipFrameWidth = 120;

QString targetName(const ShortcutHelpOverlay::RecordingTarget &target)
{
    if (const auto *action = std::get_if<BindableAction>(&target))
        return toRaw(*action);
    return std::get<Kind>(target) == Kind::log ? QStringLiteral("capture-log") : QStringLiteral("capture-ask");
}

QString kindName(Kind kind)
{
    return kind == Kind::log ? localized(QStringLiteral("Log")) : localized(QStringLiteral("Ask"));
}

GlobalCaptureBinding defaultCapture(Kind kind)
{
    return kind == Kind::log ? GlobalCaptureBinding::defaultLog() : GlobalCaptureBinding::defaultAsk();
}

QLabel *plainLabel(const QString &text, Typo style, const DynamicColor &colour, QWidget *parent,
                   Theme::FontDesign design = Theme::FontDesign::standard)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(style, QFont::Normal, design));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(colour));
    label->setPalette(palette);
    return label;
}

DynamicColor withOpacity(const DynamicColor &colour, double opacity)
{
    DynamicColor result = colour;
    result.light.alpha *= opacity;
    result.dark.alpha *= opacity;
    return result;
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

// Command Ctrl, control Meta, option Alt, shift Shift; keypad and group
// switch flags count for nothing.
qint64 bindingModifiers(Qt::KeyboardModifiers modifiers)
{
    qint64 result = 0;
    if (modifiers & Qt::ControlModifier)
        result |= KeyBinding::kCommand;
    if (modifiers & Qt::MetaModifier)
        result |= KeyBinding::kControl;
    if (modifiers & Qt::AltModifier)
        result |= KeyBinding::kOption;
    if (modifiers & Qt::ShiftModifier)
        result |= KeyBinding::kShift;
    return result;
}

int modifierCount(qint64 modifiers)
{
    int count = 0;
    for (const qint64 bit : {KeyBinding::kCommand, KeyBinding::kControl, KeyBinding::kOption, KeyBinding::kShift})
        count += (modifiers & bit) ? 1 : 0;
    return count;
}

// The key's character as typed with Shift alone, lower-cased: Qt names a key
// by its (upper-case) character, and Shift already chose the symbol. Tab and
// Return count as their white space; keys without a character give none.
std::optional<QString> keyCharacter(const QKeyEvent &event)
{
    const int key = event.key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return QStringLiteral("\t");
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QStringLiteral("\r");
    if (key >= Qt::Key_Space && key < Qt::Key_Escape) {
        const char32_t codePoint = static_cast<char32_t>(key);
        return QString::fromUcs4(&codePoint, 1).toLower();
    }
    return std::nullopt;
}

bool isUnusableCharacter(const std::optional<QString> &character)
{
    if (!character || character->isEmpty())
        return true;
    const QChar first = character->at(0);
    return first.isSpace() && first != QLatin1Char(' ');
}

QToolButton *symbolButton(const QString &symbol, Typo style, const DynamicColor &colour, const QString &help,
                          QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    const int side = points(style) + 4;
    button->setIcon(SymbolIcons::icon(symbol, side, Theme::color(colour)));
    button->setIconSize(QSize(side, side));
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    return button;
}

} // namespace

ShortcutHelpOverlay::ShortcutHelpOverlay(AppState &state, QWidget *parent)
    : DimmedOverlay(14, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("shortcutHelp"));
    setFocusPolicy(Qt::StrongFocus);
    m_notepadWasEnabled = notepadEnabled();

    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    layout->setSpacing(16);

    auto *header = new QHBoxLayout;
    auto *title = plainLabel(localized(QStringLiteral("Keyboard Shortcuts")), Typo::section, Color::textPrimary(), card());
    title->setFont(Theme::font(Typo::section, QFont::Bold));
    header->addWidget(title);
    header->addStretch(1);
    // The bundled symbols have the plain cross, not the filled circle.
    QToolButton *closeButton = symbolButton(QStringLiteral("xmark"), Typo::title, Color::secondaryLabel(),
                                            localized(QStringLiteral("Close (Esc)")), card());
    closeButton->setObjectName(QStringLiteral("closeShortcutHelp"));
    closeButton->setFocusPolicy(Qt::NoFocus);
    connect(closeButton, &QToolButton::clicked, this, &ShortcutHelpOverlay::close);
    header->addWidget(closeButton);
    layout->addLayout(header);

    m_scroll = new QScrollArea(card());
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    m_footer = new QWidget(card());
    auto *footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(0);
    m_errorLabel = plainLabel(QString(), Typo::meta, EditorColor::priHighText(), m_footer);
    m_errorLabel->setObjectName(QStringLiteral("bindingError"));
    m_errorLabel->setWordWrap(true);
    // At most two lines: a longer sentence is cut after the second.
    m_errorLabel->setMaximumHeight(2 * m_errorLabel->fontMetrics().lineSpacing());
    m_errorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    footer->addWidget(m_errorLabel, 1);
    footer->addSpacing(8);
    m_resetAll = new QPushButton(localized(QStringLiteral("Reset All to Defaults")), m_footer);
    m_resetAll->setObjectName(QStringLiteral("resetAllBindings"));
    m_resetAll->setFlat(true);
    m_resetAll->setCursor(Qt::PointingHandCursor);
    m_resetAll->setFont(Theme::font(Typo::meta));
    m_resetAll->setToolTip(localized(QStringLiteral("Remove every custom shortcut")));
    m_resetAll->setFocusPolicy(Qt::NoFocus);
    QPalette resetPalette = m_resetAll->palette();
    resetPalette.setColor(QPalette::ButtonText, Theme::color(Color::textTertiary()));
    m_resetAll->setPalette(resetPalette);
    connect(m_resetAll, &QPushButton::clicked, this, [this] {
        stopRecording();
        m_state.keyboardSettings().keyBindings.set(KeyBindingMap{});
        m_bindingError.reset();
        rebuild();
    });
    footer->addWidget(m_resetAll, 0, Qt::AlignRight);
    layout->addWidget(m_footer);

    connect(this, &DimmedOverlay::backdropClicked, this, &ShortcutHelpOverlay::close);

    KeyboardSettingsState &keyboard = state.keyboardSettings();
    keyboard.keyBindings.onChanged(this, [this] { rebuild(); });
    keyboard.globalCaptureBinding.onChanged(this, [this] { rebuild(); });
    keyboard.globalAskCaptureBinding.onChanged(this, [this] { rebuild(); });
    keyboard.globalCaptureAvailable.onChanged(this, [this] { rebuild(); });
    keyboard.globalAskCaptureAvailable.onChanged(this, [this] { rebuild(); });
    keyboard.globalCaptureEnabled.onChanged(this, [this] {
        stopRecording();
        rebuild();
    });
    state.addons().enabledAddonIDs.onChanged(this, [this] {
        if (notepadEnabled() != m_notepadWasEnabled) {
            m_notepadWasEnabled = notepadEnabled();
            stopRecording();
        }
        rebuild();
    });
    DesignWidget::followTheme(this, [this] { rebuild(); });

    rebuild();
}

ShortcutHelpOverlay::~ShortcutHelpOverlay()
{
    // Closing ends a recording: the key monitor goes with the sheet.
    if (m_monitorInstalled)
        qApp->removeEventFilter(this);
}

bool ShortcutHelpOverlay::notepadEnabled() const
{
    return ShellCommands::addonEnabled(m_state, ShellCommands::notepadAddonID);
}

QRect ShortcutHelpOverlay::cardGeometry(const QRect &area) const
{
    int contentHeight = m_content ? m_content->sizeHint().height() : 0;
    int height = 2 * kCardPadding + card()->layout()->itemAt(0)->sizeHint().height() + 16 + contentHeight;
    if (m_footer->isVisibleTo(card()))
        height += 16 + m_footer->sizeHint().height();
    height = std::min({height, kCardMaxHeight, std::max(area.height() - 2 * kCardPadding, 200)});
    return QRect(area.left() + (area.width() - kCardWidth) / 2, area.top() + (area.height() - height) / 2, kCardWidth,
                 height);
}

void ShortcutHelpOverlay::showEvent(QShowEvent *event)
{
    DimmedOverlay::showEvent(event);
    raise();
    setFocus(Qt::OtherFocusReason);
}

void ShortcutHelpOverlay::close()
{
    stopRecording();
    m_state.navigation().showShortcutHelp.set(false);
}

void ShortcutHelpOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !m_recording) {
        close();
        return;
    }
    DimmedOverlay::keyPressEvent(event);
}

ShortcutChip *ShortcutHelpOverlay::chip(const RecordingTarget &target) const
{
    return m_content ? m_content->findChild<ShortcutChip *>(QStringLiteral("chip-") + targetName(target)) : nullptr;
}

// --- Recording ---

void ShortcutHelpOverlay::startRecording(const RecordingTarget &target)
{
    stopRecording();
    m_recording = target;
    m_bindingError.reset();
    // The application-wide key monitor: every key press goes to the recorder
    // (and is swallowed) until the recording ends.
    qApp->installEventFilter(this);
    m_monitorInstalled = true;
    rebuild();
}

void ShortcutHelpOverlay::stopRecording()
{
    if (m_monitorInstalled) {
        qApp->removeEventFilter(this);
        m_monitorInstalled = false;
    }
    if (m_recording) {
        m_recording.reset();
        if (m_content)
            rebuild();
    }
}

bool ShortcutHelpOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (m_monitorInstalled && m_recording) {
        if (event->type() == QEvent::ShortcutOverride) {
            // Claimed, so that no shortcut acts on the keys being recorded;
            // the key press then comes here.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            key->accept();
            // Modifier keys alone record nothing.
            if (!isModifierKey(key->key())) {
                const RecordingTarget target = *m_recording;
                handleRecordedKey(*key, target);
            }
            return true;
        }
    }
    return DimmedOverlay::eventFilter(watched, event);
}

void ShortcutHelpOverlay::handleRecordedKey(const QKeyEvent &event, const RecordingTarget &target)
{
    KeyboardSettingsState &keyboard = m_state.keyboardSettings();
    const auto *action = std::get_if<BindableAction>(&target);
    const auto *kind = std::get_if<Kind>(&target);
    std::optional<QString> message;

    if (event.key() == Qt::Key_Escape) {
        stopRecording();
        return;
    }
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete) {
        if (action) {
            keyboard.resetBinding(*action);
            stopRecording();
            return;
        }
        message = keyboard.commitGlobalCaptureBinding(std::nullopt, *kind);
    } else {
        const qint64 modifiers = bindingModifiers(event.modifiers());
        const std::optional<QString> character = keyCharacter(event);
        if (kind) {
            const std::optional<quint32> keyCode = CaptureKeyCodes::keyCode(static_cast<Qt::Key>(event.key()));
            if (modifierCount(modifiers) < 2) {
                message = localized(QStringLiteral("System-wide shortcuts need at least two modifier keys (for example "
                                                   "Meta+Alt). Use Settings \u2192 Shortcuts for Ctrl+L / Ctrl+A."));
            } else if (isUnusableCharacter(character) || !keyCode) {
                message = localized(QStringLiteral("Press a character key with the modifiers."));
            } else {
                const GlobalCaptureBinding binding{*keyCode, GlobalHotKeys::carbonModifiers(event.modifiers()),
                                                   KeyBinding{character->left(1), modifiers}.display()};
                message = keyboard.commitGlobalCaptureBinding(binding, *kind);
            }
        } else {
            if (isUnusableCharacter(character)) {
                stopRecording();
                return;
            }
            message = keyboard.setBinding(KeyBinding{character->left(1), modifiers}, *action);
        }
    }
    m_bindingError = message;
    // Ending the recording rebuilds the sheet, the message included.
    stopRecording();
}

// --- Building ---

void ShortcutHelpOverlay::rebuild()
{
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(16);
    layout->addWidget(commandsSection(content));
    layout->addWidget(globalCaptureSection(content));
    for (const ShortcutRegistry::FixedGroup &group : ShortcutRegistry::fixedGroups()) {
        if (group.title == localized(QStringLiteral("Notepad")) && !notepadEnabled())
            continue;
        layout->addWidget(fixedSection(group.title, group.rows, content));
    }
    if (ShellCommands::addonEnabled(m_state, ShellCommands::workTimeAddonID)) {
        const ShortcutRegistry::FixedGroup &workTime = ShortcutRegistry::workTimeShortcuts();
        layout->addWidget(fixedSection(workTime.title, workTime.rows, content));
    }
    layout->addStretch(1);

    // The previous content may hold the chip whose click is being handled.
    if (m_content) {
        QWidget *previous = m_scroll->takeWidget();
        previous->hide();
        previous->deleteLater();
    }
    m_content = content;
    m_scroll->setWidget(content);
    // setWidget() turns the fill on; the card shows through instead.
    content->setAutoFillBackground(false);
    m_scroll->verticalScrollBar()->setValue(scrolled);
    refreshFooter();
    placeCard();
}

void ShortcutHelpOverlay::refreshFooter()
{
    const bool hasCustom = !m_state.keyboardSettings().keyBindings.get().isEmpty();
    m_errorLabel->setText(m_bindingError.value_or(QString()));
    m_errorLabel->setVisible(m_bindingError.has_value());
    m_resetAll->setVisible(hasCustom);
    m_footer->setVisible(m_bindingError.has_value() || hasCustom);
}

QWidget *ShortcutHelpOverlay::chipRow(const RecordingTarget &target, const QString &display, bool custom,
                                      const QString &defaultDisplay, QWidget *title,
                                      std::function<std::optional<QString>()> restore, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("row-") + targetName(target));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *chipFrame = new QWidget(row);
    chipFrame->setFixedWidth(kChipFrameWidth);
    auto *chipLayout = new QHBoxLayout(chipFrame);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    auto *chip = new ShortcutChip(chipFrame);
    chip->setObjectName(QStringLiteral("chip-") + targetName(target));
    chip->setDisplay(display);
    chip->setEmphasized(custom);
    const bool recordingThis = m_recording == target;
    chip->setRecording(recordingThis);
    chip->setToolTip(recordingThis
                         ? localized(QStringLiteral("Press the new keys \u2014 Esc cancels, Delete restores the default"))
                         : localizedFormat(QStringLiteral("Click, then press a new key combination \u2014 Delete "
                                                          "restores %@"),
                                           {defaultDisplay}));
    connect(chip, &ShortcutChip::clicked, this, [this, target] {
        if (m_recording == target)
            stopRecording();
        else
            startRecording(target);
    });
    chipLayout->addWidget(chip, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(chipFrame, 0, Qt::AlignTop);
    layout->addWidget(title, 0, Qt::AlignTop);
    layout->addStretch(1);
    if (custom) {
        QToolButton *reset = symbolButton(QStringLiteral("arrow.uturn.backward"), Typo::micro, Color::decorative(),
                                          localizedFormat(QStringLiteral("Restore %@"), {defaultDisplay}), row);
        reset->setObjectName(QStringLiteral("reset-") + targetName(target));
        connect(reset, &QToolButton::clicked, this, [this, restore] {
            stopRecording();
            m_bindingError = restore();
            rebuild();
        });
        layout->addWidget(reset, 0, Qt::AlignTop);
    }
    return row;
}

QWidget *ShortcutHelpOverlay::commandsSection(QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SectionHeader(QStringLiteral("Commands \u2014 click a shortcut to change it"),
                                        SectionHeader::Voice::card, std::nullopt, section));
    KeyboardSettingsState &keyboard = m_state.keyboardSettings();
    for (const BindableAction action : allBindableActions()) {
        if ((action == BindableAction::addToNotebook || action == BindableAction::logWork) && !notepadEnabled())
            continue;
        const bool custom = keyboard.keyBindings.get().contains(toRaw(action));
        QLabel *title = plainLabel(::title(action), Typo::body, Color::textSecondary(), section);
        layout->addWidget(chipRow(action, keyboard.binding(action).display(), custom,
                                  defaultBinding(action).display(), title,
                                  [this, action]() -> std::optional<QString> {
                                      m_state.keyboardSettings().resetBinding(action);
                                      return std::nullopt;
                                  },
                                  section));
    }
    return section;
}

QWidget *ShortcutHelpOverlay::globalCaptureSection(QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(
        new SectionHeader(QStringLiteral("System-wide"), SectionHeader::Voice::card, std::nullopt, section));
    for (const Kind kind : {Kind::log, Kind::ask}) {
        if (kind == Kind::log && !notepadEnabled())
            continue;
        layout->addWidget(globalCaptureRow(kind, section));
    }

    auto *switchRow = new QWidget(section);
    auto *switchLayout = new QHBoxLayout(switchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->addWidget(
        plainLabel(localized(QStringLiteral("Available over other apps and while the main window is minimized")),
                   Typo::meta, Color::textTertiary(), switchRow));
    switchLayout->addStretch(1);
    const bool enabled = m_state.keyboardSettings().globalCaptureEnabled.get();
    // The label is for assistive technologies only; the row's text says it.
    auto *toggle = new ThemeToggle(QString(), ThemeToggle::Kind::switchControl, true, switchRow);
    toggle->setAccessibleName(localized(QStringLiteral("Global capture shortcut")));
    toggle->setObjectName(QStringLiteral("globalCaptureToggle"));
    toggle->setChecked(enabled);
    toggle->setToolTip(enabled ? localized(QStringLiteral("Turn the system-wide hotkey off"))
                               : localized(QStringLiteral("Turn the system-wide hotkey on")));
    connect(toggle, &ThemeToggle::toggled, this,
            [this](bool on) { m_state.keyboardSettings().globalCaptureEnabled.set(on); });
    switchLayout->addWidget(toggle);
    layout->addWidget(switchRow);
    return section;
}

QWidget *ShortcutHelpOverlay::globalCaptureRow(Kind kind, QWidget *parent)
{
    KeyboardSettingsState &keyboard = m_state.keyboardSettings();
    const GlobalCaptureBinding current = keyboard.effectiveGlobalCaptureBinding(kind);
    const bool custom = (kind == Kind::log ? keyboard.globalCaptureBinding.get()
                                           : keyboard.globalAskCaptureBinding.get())
                            .has_value();
    const bool captureOn = keyboard.globalCaptureEnabled.get();
    const bool available =
        kind == Kind::log ? keyboard.globalCaptureAvailable.get() : keyboard.globalAskCaptureAvailable.get();

    auto *titles = new QWidget(parent);
    auto *titlesLayout = new QVBoxLayout(titles);
    titlesLayout->setContentsMargins(0, 0, 0, 0);
    titlesLayout->setSpacing(1);
    titlesLayout->addWidget(plainLabel(localizedFormat(QStringLiteral("%@ quick capture \u2014 from any app"),
                                                       {kindName(kind)}),
                                       Typo::body, Color::textSecondary(), titles));
    if (captureOn && !available) {
        QLabel *unavailable = plainLabel(
            localizedFormat(QStringLiteral("Not available \u2014 another app may use %@."), {current.display}),
            Typo::meta, EditorColor::priHighText(), titles);
        unavailable->setObjectName(QStringLiteral("unavailable-") + targetName(kind));
        titlesLayout->addWidget(unavailable);
    }
    QWidget *row = chipRow(kind, current.display, custom, defaultCapture(kind).display, titles,
                           [this, kind] { return m_state.keyboardSettings().commitGlobalCaptureBinding(std::nullopt, kind); },
                           parent);
    // While capture is off only the chip is disabled (and faded).
    if (auto *chipWidget = row->findChild<ShortcutChip *>())
        chipWidget->setEnabled(captureOn);
    return row;
}

QWidget *ShortcutHelpOverlay::fixedSection(const QString &title, const QList<ShortcutRegistry::FixedShortcut> &rows,
                                           QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("fixed-") + title);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SectionHeader(title, SectionHeader::Voice::card, std::nullopt, section));
    const bool highContrast = DesignWidget::isHighContrast();
    const DynamicColor keysColour = highContrast ? Color::textPrimary() : withOpacity(Color::primary, 0.75);
    const DynamicColor lockColour = highContrast ? Color::textTertiary() : withOpacity(Color::primary, 0.25);
    for (const ShortcutRegistry::FixedShortcut &shortcut : rows) {
        auto *row = new QWidget(section);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(12);
        auto *keysFrame = new QWidget(row);
        keysFrame->setFixedWidth(kChipFrameWidth);
        auto *keysLayout = new QHBoxLayout(keysFrame);
        keysLayout->setContentsMargins(0, 0, 0, 0);
        keysLayout->setSpacing(4);
        keysLayout->addWidget(plainLabel(shortcut.keys, Typo::meta, keysColour, keysFrame, Theme::FontDesign::monospaced));
        auto *lock = new QLabel(keysFrame);
        const int lockSide = TextSizeScale::scaled(8, TextSizeScale::storedFactor());
        lock->setPixmap(SymbolIcons::pixmap(QStringLiteral("lock"), lockSide, Theme::color(lockColour),
                                            devicePixelRatioF()));
        lock->setToolTip(localized(QStringLiteral("Fixed \u2014 follows the desktop's conventions or plain typing")));
        keysLayout->addWidget(lock);
        keysLayout->addStretch(1);
        rowLayout->addWidget(keysFrame);
        rowLayout->addWidget(plainLabel(shortcut.action, Typo::body, Color::textSecondary(), row));
        rowLayout->addStretch(1);
        layout->addWidget(row);
    }
    return section;
}
