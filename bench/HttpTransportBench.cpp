// What connection reuse saves: 1,000 small requests over TLS to the loopback
// test server, through one transport that keeps its connection alive, against
// a transport per request that opens a connection (and does a TLS handshake)
// for each, as the layer did before it kept its sessions.
#include "platform/HttpTransport.h"

#include "LoopbackHttpServer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int requestsPerRun = 1000;

struct TlsFixture
{
    TlsFixture()
        : certificate(TestCertificate::generate())
        , server(certificate)
    {
        server.answerAlways(ScriptedReply::text(200, "{\"ok\":true}", "application/json"));
        request.url = QUrl(QString::fromLatin1(server.url("/v1/ping")));
        request.acceptUntrustedCertificate = [fingerprint = certificate.sha256Fingerprint()](const QByteArray &seen) {
            return seen == fingerprint;
        };
    }

    TestCertificate certificate;
    LoopbackHttpServer server;
    HttpRequest request;
};

void reportRequests(benchmark::State &state, const TlsFixture &fixture, int handshakesBefore)
{
    state.SetItemsProcessed(state.iterations() * requestsPerRun);
    state.counters["handshakes"] = benchmark::Counter(fixture.server.tlsHandshakeCount() - handshakesBefore);
}

void tlsRequestsOnOneKeptConnection(benchmark::State &state)
{
    TlsFixture fixture;
    const int before = fixture.server.tlsHandshakeCount();
    for (auto _ : state) {
        const std::shared_ptr<HttpTransport> http = HttpTransport::network();
        for (int i = 0; i < requestsPerRun; ++i)
            benchmark::DoNotOptimize(http->send(fixture.request).status);
    }
    reportRequests(state, fixture, before);
}

void tlsRequestsWithATransportEach(benchmark::State &state)
{
    TlsFixture fixture;
    const int before = fixture.server.tlsHandshakeCount();
    for (auto _ : state) {
        for (int i = 0; i < requestsPerRun; ++i)
            benchmark::DoNotOptimize(HttpTransport::network()->send(fixture.request).status);
    }
    reportRequests(state, fixture, before);
}

} // namespace

// Requests per second of wall-clock time: the work is spread over the
// caller's, the network and the server's threads.
BENCHMARK(tlsRequestsOnOneKeptConnection)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(tlsRequestsWithATransportEach)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The network thread and the server's thread run event loops, which want the
// application object.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
