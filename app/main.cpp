#include "shell/PlaceholderWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorvexMail"));
    QApplication::setOrganizationName(QStringLiteral("Quorvex"));

    PlaceholderWindow window;
    window.show();
    return QApplication::exec();
}
