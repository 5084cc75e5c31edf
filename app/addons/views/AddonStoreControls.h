#pragma once

#include "addons/AddonDescriptor.h"
#include "design/DesignColor.h"
#include "design/Typo.h"

#include <QFrame>
#include <QWidget>

class QLabel;
class QPushButton;

// The small controls the add-on store, its detail page and the add-on
// workspaces share. Every text that comes from outside the program's own
// string table is shown as plain text.

// The title, symbol and description of a scope (the description is the
// badge's help tag and opens the detail page's privacy section).
QString scopeTitle(AddonScope scope);
QString scopeSymbol(AddonScope scope);
QString scopeDescription(AddonScope scope);
// "Desktop" or "Web" with its symbol.
QString platformTitle(AddonPlatform platform);
QString platformSymbol(AddonPlatform platform);
QString locationSymbol(AddonDataLocation location);

// A symbol followed by a text in one colour; the text wraps when `wraps`.
class AddonSymbolLabel : public QWidget
{
    Q_OBJECT
public:
    AddonSymbolLabel(const QString &symbol, const QString &text, Typo typo, DynamicColor colour, bool wraps = false,
                     QWidget *parent = nullptr);
    QString text() const;
    QLabel *textLabel() const { return m_text; }

private:
    void applyTheme();

    QString m_symbol;
    Typo m_typo;
    DynamicColor m_colour;
    QLabel *m_icon;
    QLabel *m_text;
};

// The system symbol in a rounded square on a faint surface.
class AddonStoreIcon : public QWidget
{
    Q_OBJECT
public:
    AddonStoreIcon(const QString &name, int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(m_size, m_size); }
    QString name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    int m_size;
};

// "Included" for an included add-on, "Installed" with a check mark for an
// installed optional one, nothing otherwise.
class AddonInstallationBadge : public AddonSymbolLabel
{
    Q_OBJECT
public:
    AddonInstallationBadge(AddonAvailability availability, bool installed, QWidget *parent = nullptr);
    // Whether the badge shows anything.
    static bool isShown(AddonAvailability availability, bool installed);
};

class AddonScopeBadge : public AddonSymbolLabel
{
    Q_OBJECT
public:
    explicit AddonScopeBadge(AddonScope scope, QWidget *parent = nullptr);
};

// One label per supported platform: "Web · v1.1".
class AddonPlatformBadges : public QWidget
{
    Q_OBJECT
public:
    explicit AddonPlatformBadges(const AddonDescriptor &descriptor, QWidget *parent = nullptr);
    QStringList texts() const;
};

// An add-on error in the high-priority text colour on a faint rounded surface.
class AddonErrorNotice : public QFrame
{
    Q_OBJECT
public:
    explicit AddonErrorNotice(const QString &message, QWidget *parent = nullptr);
    QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AddonSymbolLabel *m_label;
};

namespace AddonActionButtonStyle {
// The platform's bordered button, semibold when `primary`.
void apply(QPushButton *button, bool primary);
} // namespace AddonActionButtonStyle
