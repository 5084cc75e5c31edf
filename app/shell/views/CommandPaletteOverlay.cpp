#include "shell/views/CommandPaletteOverlay.h"

#include "design/AppAppearance.h"
#include "design/ColorTokens.h"
#include "design/views/DesignWidget.h"
#include "design/views/Hairline.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"
#include "shell/core/CommandPaletteCatalog.h"
#include "shell/core/CommandPaletteRanking.h"
#include "shell/core/CommandPaletteRecents.h"
#include "shell/core/ShellCommands.h"
#include "state/AppState.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr int kPanelWidth = 560;
constexpr int kPanelTop = 110;
constexpr int kInputHeight = 44;
constexpr int kListMaxHeight = 320;
constexpr int kListInset = 6;

QColor promptColour()
{
    if (DesignWidget::isHighContrast())
        return Theme::color(Color::textTertiary());
    QColor colour = Theme::color(Color::primary);
    colour.setAlphaF(colour.alphaF() * 0.4);
    return colour;
}

// One entry: symbol, title, optional subtitle and shortcut. A click runs it;
// hovering does not move the highlight.
class PaletteRow : public QAbstractButton
{
public:
    PaletteRow(const PaletteEntry &entry, QWidget *parent)
        : QAbstractButton(parent)
        , m_entry(entry)
    {
        setObjectName(entry.id);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(entry.title);
    }

    void setHighlighted(bool highlighted)
    {
        if (m_highlighted != highlighted) {
            m_highlighted = highlighted;
            update();
        }
    }
    bool isHighlighted() const { return m_highlighted; }
    const PaletteEntry &entry() const { return m_entry; }
    // Keeps the row, with the entry's current action.
    void setEntry(const PaletteEntry &entry) { m_entry = entry; }
    // What a row shows for an entry: equal lists draw the same row.
    static QStringList drawnAs(const PaletteEntry &entry)
    {
        return QStringList{entry.id, entry.title, entry.subtitle, entry.symbol, entry.shortcut.value_or(QString())};
    }
    QStringList drawnAs() const { return drawnAs(m_entry); }

    QSize sizeHint() const override
    {
        const QFontMetrics title(Theme::font(Typo::body, QFont::Medium));
        int height = 7 + title.height() + 7;
        if (!m_entry.subtitle.isEmpty())
            height += 1 + QFontMetrics(Theme::font(Typo::meta)).height();
        return QSize(kPanelWidth - 2 * kListInset, height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_highlighted) {
            QPainterPath background;
            background.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(background, Theme::color(Color::fillSecondary()));
        }
        const QRect content = rect().adjusted(10, 7, -10, -7);

        DynamicColor glyph = Color::primary;
        glyph.light.alpha *= 0.55;
        glyph.dark.alpha *= 0.55;
        const DynamicColor glyphColour = Color::interactiveGlyph(glyph);
        const int symbolSide = points(Typo::body);
        const QRectF symbolRect(content.left() + (20 - symbolSide) / 2.0,
                                content.center().y() - symbolSide / 2.0, symbolSide, symbolSide);
        SymbolIcons::paint(painter, symbolRect, m_entry.symbol, Theme::color(glyphColour));

        int right = content.right();
        if (m_entry.shortcut) {
            const QFont font = Theme::font(Typo::micro, QFont::Normal, Theme::FontDesign::monospaced);
            painter.setFont(font);
            painter.setPen(Theme::color(Color::textTertiary()));
            const int width = QFontMetrics(font).horizontalAdvance(*m_entry.shortcut);
            painter.drawText(QRect(right - width, content.top(), width, content.height()),
                             Qt::AlignVCenter | Qt::AlignRight, *m_entry.shortcut);
            right -= width + 8;
        }

        const int textLeft = content.left() + 20 + 10;
        const int textWidth = std::max(0, right - textLeft);
        const QFont titleFont = Theme::font(Typo::body, QFont::Medium);
        const QFontMetrics titleMetrics(titleFont);
        painter.setFont(titleFont);
        painter.setPen(Theme::color(Color::textPrimary()));
        int y = content.top();
        painter.drawText(QRect(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(m_entry.title, Qt::ElideRight, textWidth));
        if (!m_entry.subtitle.isEmpty()) {
            y += titleMetrics.height() + 1;
            const QFont subtitleFont = Theme::font(Typo::meta);
            const QFontMetrics subtitleMetrics(subtitleFont);
            painter.setFont(subtitleFont);
            painter.setPen(Theme::color(Color::textSecondary()));
            painter.drawText(QRect(textLeft, y, textWidth, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             subtitleMetrics.elidedText(m_entry.subtitle, Qt::ElideRight, textWidth));
        }
    }

private:
    PaletteEntry m_entry;
    bool m_highlighted = false;
};

} // namespace

CommandPaletteOverlay::CommandPaletteOverlay(AppState &state, QWidget *parent)
    : DimmedOverlay(12, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("commandPalette"));
    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *inputRow = new QWidget(card());
    inputRow->setFixedHeight(kInputHeight);
    auto *inputLayout = new QHBoxLayout(inputRow);
    inputLayout->setContentsMargins(14, 0, 14, 0);
    inputLayout->setSpacing(8);
    m_symbol = new QLabel(inputRow);
    inputLayout->addWidget(m_symbol);
    m_field = new QLineEdit(inputRow);
    m_field->setObjectName(QStringLiteral("commandPaletteField"));
    m_field->setFrame(false);
    // The hint names the search key only while there is a search to open.
    m_field->setPlaceholderText(ShellCommands::canOpenGlobalSearch(state)
                                    ? localized(QStringLiteral("Type a command\u2026 (Ctrl+F searches content)"))
                                    : localized(QStringLiteral("Type a command\u2026")));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->installEventFilter(this);
    inputLayout->addWidget(m_field, 1);
    layout->addWidget(inputRow);
    layout->addWidget(new Hairline(Hairline::Axis::horizontal, card()));

    m_scroll = new QScrollArea(card());
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rowsHost = new QWidget(m_scroll);
    m_rowsHost->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(kListInset, kListInset, kListInset, kListInset);
    m_rowsLayout->setSpacing(1);
    m_scroll->setWidget(m_rowsHost);
    // setWidget() turns the fill on; the card shows through instead.
    m_rowsHost->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    connect(m_field, &QLineEdit::textChanged, this, [this] {
        rebuildRows();
        setHighlighted(0);
    });
    connect(this, &DimmedOverlay::backdropClicked, this, &CommandPaletteOverlay::close);

    // Rows follow the account state while the palette is open.
    const auto rebuildOnChange = [this](auto &property) { property.onChanged(this, [this] { rebuildRows(); }); };
    rebuildOnChange(state.addons().enabledAddonIDs);
    rebuildOnChange(state.addons().addonProjectionGeneration);
    rebuildOnChange(state.assistantPresentation().showAIChat);
    rebuildOnChange(state.mailView().selectedEmailID);
    rebuildOnChange(state.mailView().emails);
    rebuildOnChange(state.navigation().mode);
    rebuildOnChange(state.keyboardSettings().keyBindings);
    rebuildOnChange(state.sidebarLayout().sidebarModeOrder);
    rebuildOnChange(state.collaborationAccess().teamChatEnabled);

    DesignWidget::followTheme(this, [this] { applyTheme(); });
    applyTheme();
    rebuildRows();
    setFocusProxy(m_field);
}

QRect CommandPaletteOverlay::cardGeometry(const QRect &area) const
{
    const int listHeight = std::min(m_rowsHost->sizeHint().height(), kListMaxHeight);
    const int height = kInputHeight + 1 + listHeight;
    return QRect(area.left() + (area.width() - kPanelWidth) / 2, area.top() + kPanelTop, kPanelWidth, height);
}

void CommandPaletteOverlay::applyTheme()
{
    const QColor prompt = promptColour();
    m_field->setFont(Theme::font(Typo::section));
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::PlaceholderText, prompt);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::color(Color::textPrimary()));
    m_field->setPalette(palette);
    static_cast<QLabel *>(m_symbol)->setPixmap(
        SymbolIcons::pixmap(QStringLiteral("command"), points(Typo::body), prompt, devicePixelRatioF()));
    for (QWidget *row : std::as_const(m_rows))
        row->update();
}

void CommandPaletteOverlay::showEvent(QShowEvent *event)
{
    DimmedOverlay::showEvent(event);
    raise();
    m_field->setFocus(Qt::OtherFocusReason);
}

void CommandPaletteOverlay::rebuildRows()
{
    const QList<PaletteEntry> catalogue = CommandPaletteCatalog::commands(m_state);
    const QStringList recents = CommandPaletteRecents::read(m_state.accountDefaults());
    AppState *state = &m_state;
    std::function<PaletteEntry(const QString &)> handoff;
    if (ShellCommands::canOpenGlobalSearch(m_state))
        handoff = [state](const QString &query) { return CommandPaletteCatalog::searchHandoff(*state, query); };
    m_results = CommandPaletteRanking::results(catalogue, m_field->text(), recents, handoff);

    bool unchanged = m_rows.size() == m_results.size();
    for (qsizetype i = 0; unchanged && i < m_results.size(); ++i)
        unchanged = static_cast<PaletteRow *>(m_rows.at(i))->drawnAs() == PaletteRow::drawnAs(m_results.at(i));
    if (unchanged) {
        for (qsizetype i = 0; i < m_results.size(); ++i)
            static_cast<PaletteRow *>(m_rows.at(i))->setEntry(m_results.at(i));
        setHighlighted(m_highlighted);
        return;
    }

    // A row may be the one whose click is being handled: let it finish.
    for (QWidget *row : std::as_const(m_rows)) {
        row->hide();
        m_rowsLayout->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();
    for (const PaletteEntry &entry : std::as_const(m_results)) {
        auto *row = new PaletteRow(entry, m_rowsHost);
        connect(row, &QAbstractButton::clicked, this, [this, row] { run(row->entry()); });
        m_rowsLayout->addWidget(row);
        row->show();
        m_rows.append(row);
    }
    m_rowsLayout->addStretch(1);
    // Only the new rows: drop stretches left from earlier builds.
    for (int i = m_rowsLayout->count() - 2; i >= 0; --i) {
        QLayoutItem *item = m_rowsLayout->itemAt(i);
        if (item->spacerItem())
            delete m_rowsLayout->takeAt(i);
    }
    setHighlighted(m_highlighted);
    placeCard();
}

void CommandPaletteOverlay::setHighlighted(int index)
{
    m_highlighted = index;
    for (int i = 0; i < m_rows.size(); ++i)
        static_cast<PaletteRow *>(m_rows.at(i))->setHighlighted(i == index);
    if (index >= 0 && index < m_rows.size()) {
        m_rowsHost->adjustSize();
        m_scroll->ensureWidgetVisible(m_rows.at(index), 0, 0);
    }
}

void CommandPaletteOverlay::moveHighlight(int step)
{
    const int count = static_cast<int>(m_results.size());
    if (count == 0)
        return;
    const int last = count - 1;
    if (step > 0)
        setHighlighted(std::min(m_highlighted + 1, last));
    else
        setHighlighted(std::max(0, std::min(m_highlighted - 1, last)));
}

void CommandPaletteOverlay::runHighlighted()
{
    // The list is evaluated afresh for every key, like the rows drawn.
    rebuildRows();
    if (m_highlighted >= 0 && m_highlighted < m_results.size())
        run(m_results.at(m_highlighted));
}

void CommandPaletteOverlay::run(const PaletteEntry &entry)
{
    // Closing deletes this overlay (the root view reacts to the flag): keep
    // the entry and the state, touch nothing of this object afterwards.
    const PaletteEntry running = entry;
    CommandPaletteCatalog::run(m_state, running);
}

void CommandPaletteOverlay::close()
{
    m_state.navigation().showCommandPalette.set(false);
}

bool CommandPaletteOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            rebuildRows();
            moveHighlight(+1);
            return true;
        case Qt::Key_Up:
            rebuildRows();
            moveHighlight(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            runHighlighted();
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            break;
        }
    }
    return DimmedOverlay::eventFilter(watched, event);
}

void CommandPaletteOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    DimmedOverlay::keyPressEvent(event);
}
