#include "shell/PlaceholderWindow.h"

#include <QLabel>

PlaceholderWindow::PlaceholderWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("QuorvexMail"));
    setMinimumSize(860, 520);
    auto *label = new QLabel(tr("Quorvex is starting up."), this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
}
