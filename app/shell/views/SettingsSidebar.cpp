#include "shell/views/SettingsSidebar.h"

#include "design/Typo.h"
#include "design/views/Hairline.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "settings/SettingsPage.h"
#include "state/AppState.h"

#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

struct PageGroup
{
    const char *title;
    QList<SettingsPage> pages;
};

QList<PageGroup> pageGroups()
{
    return {
        {QT_TRANSLATE_NOOP("NativeSidebar", "Accounts"),
         {SettingsPage::account, SettingsPage::calendar, SettingsPage::team, SettingsPage::labManagement}},
        {QT_TRANSLATE_NOOP("NativeSidebar", "Intelligence"), {SettingsPage::intelligence, SettingsPage::templates}},
        {QT_TRANSLATE_NOOP("NativeSidebar", "Organizing"),
         {SettingsPage::folders, SettingsPage::tags, SettingsPage::actionFilter, SettingsPage::spam,
          SettingsPage::blockedSenders}},
        {QT_TRANSLATE_NOOP("NativeSidebar", "General"),
         {SettingsPage::sidebar, SettingsPage::notifications, SettingsPage::shortcuts, SettingsPage::advanced}},
    };
}

constexpr int kPageRole = Qt::UserRole + 1;

} // namespace

SettingsSidebar::SettingsSidebar(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("settingsSidebar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_done = new QPushButton(SymbolIcons::icon(QStringLiteral("chevron.left"), 12,
                                               Theme::color(ColorToken::textSecondary)),
                             tr("Done"), this);
    m_done->setFlat(true);
    m_done->setFont(Theme::font(Typo::body, QFont::Medium));
    m_done->setToolTip(tr("Leave Settings (Esc)"));
    m_done->setStyleSheet(QStringLiteral("text-align: left; padding: 8px 14px;"));
    m_done->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_done, &QPushButton::clicked, this, [this] { m_state.navigation().showSettings.set(false); });
    layout->addWidget(m_done);

    // Escape leaves settings from anywhere in the window while this list is
    // shown (a hidden widget's shortcut is inactive).
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, m_done, &QPushButton::click);

    layout->addWidget(new Hairline(Hairline::Axis::horizontal, this));
    layout->addSpacing(2);

    m_pages = new QListWidget(this);
    m_pages->setFrameShape(QFrame::NoFrame);
    for (const PageGroup &group : pageGroups()) {
        auto *header = new QListWidgetItem(tr(group.title), m_pages);
        header->setFlags(Qt::NoItemFlags);
        header->setFont(Theme::font(Typo::meta, QFont::DemiBold));
        for (SettingsPage page : group.pages) {
            auto *item = new QListWidgetItem(toRaw(page), m_pages);
            item->setData(kPageRole, int(page));
        }
    }
    layout->addWidget(m_pages, 1);

    connect(m_pages, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item && item->data(kPageRole).isValid())
            m_state.navigation().settingsSelectedPage.set(SettingsPage(item->data(kPageRole).toInt()));
    });
    m_state.navigation().settingsSelectedPage.onChanged(this, [this] { showSelectedPage(); });
    showSelectedPage();
}

void SettingsSidebar::showSelectedPage()
{
    const int page = int(m_state.navigation().settingsSelectedPage());
    for (int i = 0; i < m_pages->count(); ++i) {
        QListWidgetItem *item = m_pages->item(i);
        if (item->data(kPageRole).isValid() && item->data(kPageRole).toInt() == page) {
            if (m_pages->currentItem() != item)
                m_pages->setCurrentItem(item);
            return;
        }
    }
}
