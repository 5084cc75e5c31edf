#pragma once

#include "domain/EWSFolderInfo.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <exception>

class AppState;

// The mail connection test of the onboarding screen, the settings pages and
// the sidebar's retry: reads the Inbox's information from the server with
// the current settings and reports in the status line and the test line
// (both set to the same value at each stage).
//
// A rejected sign-in (signInExpired, authenticationFailed, HTTP 401) sets
// authBlocked, so that makeClient refuses until a test passes or the
// password or server address changes, and stops automatic synchronisation.
class MailConnectionTest : public QObject
{
    Q_OBJECT
public:
    explicit MailConnectionTest(AppState &state);
    ~MailConnectionTest() override;

    // The Exchange test builds a client of its own from a snapshot of the
    // settings and drops its result when a setting changed meanwhile; the
    // Microsoft 365 test uses the account's client. The future finishes when
    // the result has been applied (or dropped).
    QFuture<void> testMailConnection();

    // "Mail connection OK - Inbox: 12 messages, 3 unread".
    static QString successText(const EWSFolderInfo &info);
    // The server rejected the credentials.
    static bool isAuthenticationFailure(std::exception_ptr failure);
    // The user-facing sentence of a failure of a mail client or the sign-in.
    static QString describe(std::exception_ptr failure);

    static const QString demoAccountSentence;

private:
    QFuture<void> testGraphConnection();
    void applySuccess(const EWSFolderInfo &info, bool setInboxInfo);
    void applyFailure(std::exception_ptr failure);

    AppState &m_state;
};
