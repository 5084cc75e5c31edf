#pragma once

#include "addons/AddonDescriptor.h"

#include <QWidget>

class QLabel;
class QBoxLayout;

// One declared data use of the detail page: its title with the operation
// badges (beside it when both fit, else below), the purpose, the location
// and when it happens. Read by accessibility as one element.
class AddonDataUseRow : public QWidget
{
    Q_OBJECT
public:
    explicit AddonDataUseRow(const AddonDataUse &use, QWidget *parent = nullptr);

    const AddonDataUse &use() const { return m_use; }
    QLabel *title() const { return m_title; }
    QWidget *operations() const { return m_operations; }
    // Whether the badges sit below the title (they did not fit beside it).
    bool badgesBelowTitle() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    AddonDataUse m_use;
    QLabel *m_title;
    QWidget *m_operations;
    QBoxLayout *m_header;
};
