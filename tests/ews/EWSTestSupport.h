#pragma once

#include "domain/EWSError.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <future>

// A response of tests/fixtures/ews as the server sends it.
inline QByteArray ewsFixture(const char *name)
{
    QFile file(QStringLiteral(QUORVEX_EWS_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

// Runs `work` on a worker thread, as the application runs every client
// operation, and hands back its result or rethrows its exception. (A
// QFuture's result() may run a task that has not started on the waiting
// thread itself.)
template<typename Work>
auto onEWSWorker(Work work)
{
    return std::async(std::launch::async, std::move(work)).get();
}

// Runs `work` here and returns the EWSError it throws; fails the test when it
// throws nothing.
inline EWSError thrownEWSError(const std::function<void()> &work)
{
    try {
        work();
    } catch (const EWSError &error) {
        return error;
    }
    ADD_FAILURE() << "expected an EWSError";
    return EWSError::notConfigured();
}

// The EWSError that `work`, run on a worker, throws.
inline EWSError ewsFailure(const std::function<void()> &work)
{
    return thrownEWSError([&] { onEWSWorker(work); });
}
