#include "shell/views/LaunchLoadingView.h"

#include "design/ColorTokens.h"
#include "design/views/DesignWidget.h"
#include "design/views/InkButton.h"
#include "design/views/QuorvexMark.h"
#include "design/views/SecondaryButton.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "shell/core/LaunchDetail.h"
#include "shell/views/WindowBackground.h"
#include "state/AppState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

const QString LaunchLoadingView::restoreToolTip = QStringLiteral(
    "Preserves the failed database, restores the newest verified compatible snapshot, and does not change server "
    "mail.");

LaunchLoadingView::LaunchLoadingView(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_mark(new QuorvexMarkTile(56, true, QuorvexMarkMotion::makeWay, this, state.sharedClock()))
    , m_failure(new QWidget(this))
    , m_errorIcon(new QLabel(m_failure))
    , m_errorText(new QLabel(m_failure))
    , m_tryAgain(new InkButton(QStringLiteral("Try Again"), m_failure))
    , m_opening(new QWidget(this))
    , m_counter(new QLabel(m_opening))
    , m_detail(new QLabel(m_opening))
{
    auto *outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    outer->setSpacing(18);
    outer->addWidget(m_mark, 0, Qt::AlignHCenter);
    outer->addWidget(m_failure, 0, Qt::AlignHCenter);
    outer->addWidget(m_opening, 0, Qt::AlignHCenter);

    // Failure block: the error (selectable, centred, wrapping at 420) and the
    // recovery buttons.
    auto *failure = new QVBoxLayout(m_failure);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(12);
    auto *errorRow = new QHBoxLayout;
    errorRow->setSpacing(6);
    errorRow->addWidget(m_errorIcon, 0, Qt::AlignTop);
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignHCenter);
    m_errorText->setMaximumWidth(420);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    errorRow->addWidget(m_errorText);
    failure->addLayout(errorRow);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    buttons->addWidget(m_tryAgain);
    if (!m_state.isDemo()) {
        m_restore = new SecondaryButton(QStringLiteral("Restore Latest Backup"), Typo::body, m_failure);
        m_restore->setToolTip(restoreToolTip);
        buttons->addWidget(m_restore);
        connect(m_restore, &QPushButton::clicked, this,
                [this] { m_state.accountBootstrap().recoverLatestBackupAfterLaunchFailure(); });
    }
    buttons->addStretch();
    failure->addLayout(buttons);
    connect(m_tryAgain, &QPushButton::clicked, this, [this] { m_state.accountBootstrap().bootstrap(); });

    // Opening block: the counter and the detail line.
    auto *opening = new QVBoxLayout(m_opening);
    opening->setContentsMargins(0, 0, 0, 0);
    opening->setSpacing(10);
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->setAlignment(Qt::AlignHCenter);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setAlignment(Qt::AlignHCenter);
    opening->addWidget(m_counter, 0, Qt::AlignHCenter);
    opening->addWidget(m_detail, 0, Qt::AlignHCenter);

    const auto redraw = [this] { refresh(); };
    m_state.navigation().launchErrorMessage.onChanged(this, redraw);
    m_state.mailSyncStatus().storedTotal.onChanged(this, redraw);
    m_state.accountConnection().status.onChanged(this, redraw);
    m_state.accountBootstrap().isRestoringLocalBackup.onChanged(this, redraw);
    DesignWidget::followTheme(this, [this] { applyTheme(); });
    applyTheme();
    refresh();
}

bool LaunchLoadingView::showsFailure() const
{
    return m_state.navigation().launchErrorMessage().has_value();
}

void LaunchLoadingView::refresh()
{
    const std::optional<QString> &error = m_state.navigation().launchErrorMessage();
    m_mark->mark()->setBusy(!error);
    m_failure->setVisible(error.has_value());
    m_opening->setVisible(!error);
    if (error) {
        m_errorText->setText(*error);
        // A second restore over a running one could undo its work, and a
        // launch must not open the database while it is being replaced: both
        // buttons wait for the restore to end.
        const bool restoring = m_state.accountBootstrap().isRestoringLocalBackup();
        m_tryAgain->setEnabled(!restoring);
        if (m_restore)
            m_restore->setEnabled(!restoring);
        return;
    }
    const qint64 stored = m_state.mailSyncStatus().storedTotal();
    m_counter->setVisible(stored >= 1);
    m_counter->setText(LaunchDetail::counterText(stored));
    m_detail->setText(LaunchDetail::loadingDetail(stored, m_state.accountConnection().status()));
}

void LaunchLoadingView::applyTheme()
{
    const QColor errorColour = Theme::color(EditorColor::priHighText());
    QPalette errorPalette = m_errorText->palette();
    errorPalette.setColor(QPalette::WindowText, errorColour);
    m_errorText->setPalette(errorPalette);
    m_errorText->setFont(Theme::font(Typo::body));
    m_errorIcon->setPixmap(SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), points(Typo::body),
                                               errorColour, devicePixelRatioF()));
    m_counter->setFont(Theme::font(Typo::display, QFont::DemiBold, Theme::FontDesign::monospaced));
    m_detail->setFont(Theme::font(Typo::meta, QFont::Normal, Theme::FontDesign::monospaced));
    QPalette detailPalette = m_detail->palette();
    detailPalette.setColor(QPalette::WindowText, Theme::color(Color::textTertiary()));
    m_detail->setPalette(detailPalette);
    update();
}

void LaunchLoadingView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), WindowBackground::current());
}
