#include "design/views/ThemeController.h"
#include "shell/ApplicationLinkServer.h"
#include "shell/QuorvexMailApp.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorvexMail"));
    QApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvex Lab"));
    QApplication::setDesktopFileName(QStringLiteral("quorvex-mail"));

    // Links the desktop handed to this launch ("quorvex:…" URLs).
    QStringList links = QApplication::arguments().mid(1);
    links.removeIf([](const QString &argument) { return argument.startsWith(u'-'); });

    // One running instance per user: a later launch hands its links over and ends.
    ApplicationLinkServer instance;
    if (!instance.listen()) {
        if (ApplicationLinkServer::sendToRunning(instance.socketName(), links))
            return 0;
        qWarning("Quorvex Lab is already running but did not answer; starting anyway.");
    }

    // Palette and style sheet follow the stored appearance and the desktop's
    // light or dark look from here on, for every open window.
    ThemeController::shared().install();

    int status = 0;
    {
        QuorvexMailApp app(QuorvexMailApp::Services::live());
        QObject::connect(&instance, &ApplicationLinkServer::linkReceived, &app, &QuorvexMailApp::openLink);
        QObject::connect(&instance, &ApplicationLinkServer::activationRequested, &app, &QuorvexMailApp::show);
        app.show();
        for (const QString &link : std::as_const(links))
            app.openLink(link);
        status = QApplication::exec();
    }
    return status;
}
