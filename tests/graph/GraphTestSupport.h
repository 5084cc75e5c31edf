#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <future>

// A response of tests/fixtures/graph as the service sends it.
inline QByteArray graphFixture(const char *name)
{
    QFile file(QStringLiteral(QUORVEX_GRAPH_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

// Runs `work` on a worker thread, as the application runs every client
// operation, and hands back its result or rethrows its exception.
template<typename Work>
auto onGraphWorker(Work work)
{
    return std::async(std::launch::async, std::move(work)).get();
}
