#pragma once

// A private X server (Xvfb) for a test, with a second client that checks
// which keys the code under test holds. Tests of X11 key grabs use it.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>

class PrivateXServer
{
public:
    PrivateXServer() = default;
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    ~PrivateXServer()
    {
        if (m_other)
            xcb_disconnect(m_other);
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(10000);
        }
    }

    static bool isInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    // Starts the server on a free display and connects the checking client;
    // false (with `error` set) when either fails.
    bool start(QString &error)
    {
        m_server.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("640x480x24")});
        if (!m_server.waitForStarted(10000)) {
            error = QStringLiteral("Xvfb did not start");
            return false;
        }
        // The server writes its display number once it accepts clients.
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (!number.contains('\n')) {
            error = QStringLiteral("the X server reported no display");
            return false;
        }
        m_display = ":" + number.trimmed();
        m_other = connect();
        if (xcb_connection_has_error(m_other)) {
            error = QStringLiteral("the checking client could not connect");
            return false;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_other)).data->root;
        return true;
    }

    // A new client connection to the server; the caller disconnects it.
    xcb_connection_t *connect() const { return xcb_connect(m_display.constData(), nullptr); }
    // The checking client, for a grab of its own.
    xcb_connection_t *otherClient() const { return m_other; }
    xcb_window_t root() const { return m_root; }

    // Whether the checking client could grab the key with any modifiers; it
    // cannot while any grab of another client holds that key.
    bool otherClientCanGrab(xcb_keycode_t keycode) const
    {
        xcb_generic_error_t *error = xcb_request_check(
            m_other, xcb_grab_key_checked(m_other, 1, m_root, XCB_MOD_MASK_ANY, keycode, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC));
        if (error) {
            std::free(error);
            return false;
        }
        // Waited for, not only flushed: the server may otherwise take a grab
        // of another connection before it has carried out this release.
        if (xcb_generic_error_t *released
            = xcb_request_check(m_other, xcb_ungrab_key_checked(m_other, keycode, m_root, XCB_MOD_MASK_ANY)))
            std::free(released);
        return true;
    }

private:
    QProcess m_server;
    QByteArray m_display;
    xcb_connection_t *m_other = nullptr;
    xcb_window_t m_root = 0;
};
