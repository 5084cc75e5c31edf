#pragma once

#include "platform/DelayScheduler.h"

#include <QAbstractButton>

#include <functional>
#include <memory>

// A small button that copies a text to the clipboard and confirms with a
// check mark for 1.2 seconds.
class CopyButton : public QAbstractButton
{
    Q_OBJECT
public:
    // `text` is called at the moment of the click. `help` is the tooltip.
    // `delays` times the end of the confirmation.
    CopyButton(std::function<QString()> text, const QString &help, double size,
               std::function<void()> onCopy = {}, QWidget *parent = nullptr,
               std::shared_ptr<DelayScheduler> delays = DelayScheduler::system());

    bool isShowingCopied() const { return m_copied; }
    QSize sizeHint() const override;

    static constexpr int kConfirmationMilliseconds = 1200;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }

private:
    void copy();
    void setCopied(bool copied);

    std::function<QString()> m_text;
    QString m_help;
    double m_size;
    std::function<void()> m_onCopy;
    std::shared_ptr<DelayScheduler> m_delays;
    bool m_copied = false;
};
