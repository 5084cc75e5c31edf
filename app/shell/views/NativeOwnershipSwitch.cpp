#include "shell/views/NativeOwnershipSwitch.h"

#include "design/ColorTokens.h"
#include "design/Typo.h"
#include "design/views/DesignWidget.h"
#include "design/views/LiteralMenuText.h"
#include "design/views/SymbolIcons.h"
#include "design/views/Theme.h"
#include "domain/Localized.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

NativeOwnershipSwitch::NativeOwnershipSwitch(const QString &labTitle, const QString &caption, bool isLab,
                                             QWidget *parent)
    : QWidget(parent)
    , m_isLab(isLab)
    , m_private(new QToolButton(this))
    , m_lab(new QToolButton(this))
    , m_caption(new QLabel(caption, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(12);

    auto *picker = new QWidget(this);
    picker->setAccessibleName(localized(QStringLiteral("Ownership")));
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto *group = new QButtonGroup(picker);
    group->setExclusive(true);
    m_private->setText(localized(QStringLiteral("Private")));
    m_lab->setText(literalMenuText(labTitle));
    for (QToolButton *segment : {m_private, m_lab}) {
        segment->setParent(picker);
        segment->setCheckable(true);
        segment->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        segments->addWidget(segment);
    }
    group->addButton(m_private, 0);
    group->addButton(m_lab, 1);
    m_private->setChecked(!isLab);
    m_lab->setChecked(isLab);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        const bool lab = id == 1;
        if (lab == m_isLab)
            return;
        m_isLab = lab;
        emit isLabChanged(lab);
    });

    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(false);
    row->addWidget(picker);
    row->addWidget(m_caption);
    row->addStretch(1);

    applyTheme();
    DesignWidget::followTheme(this, [this] { applyTheme(); });
}

void NativeOwnershipSwitch::setIsLab(bool isLab)
{
    m_isLab = isLab;
    m_private->setChecked(!isLab);
    m_lab->setChecked(isLab);
}

void NativeOwnershipSwitch::applyTheme()
{
    const QColor glyph = Theme::color(Color::textPrimary());
    m_private->setIcon(SymbolIcons::icon(QStringLiteral("lock"), 14, glyph));
    m_lab->setIcon(SymbolIcons::icon(QStringLiteral("person.3"), 14, glyph));
    m_caption->setFont(Theme::font(Typo::body));
    QPalette colours = m_caption->palette();
    colours.setColor(QPalette::WindowText, Theme::color(Color::textSecondary()));
    m_caption->setPalette(colours);
}
