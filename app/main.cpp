#include "accounts/MailAccountPaths.h"
#include "accounts/MailAccountRegistry.h"
#include "design/views/ThemeController.h"
#include "graph/GraphSignIn.h"
#include "platform/QuitSignals.h"
#include "platform/UserDefaults.h"
#include "shell/ApplicationLinkServer.h"
#include "shell/DesktopBrowser.h"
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

    // Links the desktop handed to this launch ("quorvex:…" and "quorvexmail:…" URLs).
    QStringList links = QApplication::arguments().mid(1);
    links.removeIf([](const QString &argument) { return argument.startsWith(u'-'); });

    // One running instance per user: a later launch hands its links over and
    // ends. Without a socket name of its own (see defaultSocketName) the
    // program runs alone rather than not at all.
    ApplicationLinkServer instance;
    if (!instance.listen() && !instance.socketName().isEmpty()) {
        if (ApplicationLinkServer::sendToRunning(instance.socketName(), links))
            return 0;
        qWarning("Quorvex Lab is already running but did not answer; starting anyway.");
    }

    // Settings and account folders that earlier versions left open to other
    // users become the user's alone before anything else reads them.
    tightenApplicationFolders(UserDefaults::defaultDirectory(), MailAccountRegistry::shared().applicationSupportRoot());

    // Palette and style sheet follow the stored appearance and the desktop's
    // light or dark look from here on, for every open window.
    ThemeController::shared().install();

    // The Microsoft 365 sign-in shows its page in the desktop's browser; the
    // answer comes back as a quorvexmail://auth link (see openLink).
    GraphSignIn::installBrowserOpener(&DesktopBrowser::open);

    int status = 0;
    {
        QuorvexMailApp app(QuorvexMailApp::Services::live());
        QObject::connect(&instance, &ApplicationLinkServer::linkReceived, &app, &QuorvexMailApp::openLink);
        QObject::connect(&instance, &ApplicationLinkServer::activationRequested, &app, &QuorvexMailApp::show);
        // The desktop's log-out (SIGTERM), Ctrl+C and a closed terminal quit
        // like the Quit command, so the quit-time writes happen.
        QuitSignals quitSignals;
        QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QuorvexMailApp::requestQuit);
        app.show();
        // Of several links only the last is acted on, as with a hand-over.
        if (!links.isEmpty())
            app.openLink(links.constLast());
        status = QApplication::exec();
    }
    return status;
}
