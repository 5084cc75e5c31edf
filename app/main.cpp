#include "design/views/ThemeController.h"
#include "shell/PlaceholderWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorvexMail"));
    QApplication::setOrganizationName(QStringLiteral("Quorvex"));

    // Palette and style sheet follow the stored appearance and the desktop's
    // light or dark look from here on, for every open window.
    ThemeController::shared().install();

    PlaceholderWindow window;
    window.show();
    return QApplication::exec();
}
