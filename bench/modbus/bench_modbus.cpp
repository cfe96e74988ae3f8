// Throughput and latency of the Modbus server against a libmodbus reference server, with the
// same libmodbus client, in the same run. Each benchmark of ours reports `ratio`: its mean time
// per request divided by the reference's at the same number of clients (below 1 is faster),
// and `p99_ratio` the same for the 99th percentile.
#include "referenceserver.h"
#include "remote/modbusserver.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <map>
#include <modbus.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Set by main to objects on its stack before any benchmark runs; every benchmark dereferences them
// without a check.
ModbusServer *ours = nullptr;
ReferenceServer *reference = nullptr;

// One client thread's request latencies in microseconds: the mean and the 99th percentile.
struct Figures
{
    double meanUs = 0;
    double p99Us = 0;
};
std::mutex figuresMutex;
// Filled by each thread of BM_ReferenceRead10 and read by BM_ServerRead10 at the same thread
// count, so the reference registration has to run first. All access goes through figuresMutex
// because the client threads run at once.
std::map<int, std::vector<Figures>> referenceFigures; // per client count, one per client

// Returns a connected client that addresses unit 1 and waits up to 5 s for a reply, or nullptr if
// the connection fails; the caller closes and frees it.
modbus_t *connectClient(int port)
{
    modbus_t *client = modbus_new_tcp("127.0.0.1", port);
    modbus_set_slave(client, 1);
    modbus_set_response_timeout(client, 5, 0);
    if (modbus_connect(client) != 0) {
        modbus_free(client);
        return nullptr;
    }
    return client;
}

// Each iteration reads 10 holding registers from address 0 and records its wall time. It returns
// zero figures on a failed connect or when no sample was taken, which BM_ServerRead10 treats as no
// data.
Figures measureReads(benchmark::State &state, int port)
{
    modbus_t *client = connectClient(port);
    if (!client) {
        state.SkipWithError("cannot connect");
        return {};
    }
    std::vector<double> latencies;
    // Reserving up front keeps push_back from reallocating inside the timed loop.
    latencies.reserve(state.max_iterations);
    uint16_t registers[10];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (modbus_read_registers(client, 0, 10, registers) != 10) {
            state.SkipWithError("read failed");
            break;
        }
        latencies.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                        .count());
    }
    modbus_close(client);
    modbus_free(client);
    if (latencies.empty())
        return {};
    Figures figures;
    for (double latency : latencies)
        figures.meanUs += latency;
    figures.meanUs /= double(latencies.size());
    std::sort(latencies.begin(), latencies.end());
    // size * 99 / 100 is always below size for a non-empty vector: 4000 samples give index 3960,
    // 1000 give 990.
    figures.p99Us = latencies[latencies.size() * 99 / 100];
    state.counters["p50_us"] =
            benchmark::Counter(latencies[latencies.size() / 2], benchmark::Counter::kAvgThreads);
    state.counters["p99_us"] = benchmark::Counter(figures.p99Us, benchmark::Counter::kAvgThreads);
    state.SetItemsProcessed(state.iterations());
    return figures;
}

// Each client thread adds its own figures. When thread 0 finds a full set already stored for this
// thread count, it clears the list first, so a repeated run starts a new set.
void BM_ReferenceRead10(benchmark::State &state)
{
    const Figures figures = measureReads(state, reference->port());
    std::lock_guard lock(figuresMutex);
    if (state.thread_index() == 0
        && referenceFigures[state.threads()].size() >= size_t(state.threads()))
        referenceFigures[state.threads()].clear();
    referenceFigures[state.threads()].push_back(figures);
}

// The baseline is the average of the reference clients' figures. Example: means of 100 and 120 µs
// give 110, and our mean of 88 µs gives a ratio of 0.8. With no reference data, operator[] inserts
// an empty list, base stays 0 and no ratio is set.
void BM_ServerRead10(benchmark::State &state)
{
    const Figures figures = measureReads(state, ours->serverPort());
    std::lock_guard lock(figuresMutex);
    Figures base;
    const auto &measured = referenceFigures[state.threads()];
    for (const Figures &client : measured) {
        base.meanUs += client.meanUs / double(measured.size());
        base.p99Us += client.p99Us / double(measured.size());
    }
    if (base.meanUs > 0) {
        state.counters["ratio"] =
                benchmark::Counter(figures.meanUs / base.meanUs, benchmark::Counter::kAvgThreads);
        state.counters["p99_ratio"] =
                benchmark::Counter(figures.p99Us / base.p99Us, benchmark::Counter::kAvgThreads);
    }
}

// Counts the entries of /proc/self/fd; only the difference between two counts is used.
long openFileDescriptors()
{
    return long(QDir(QStringLiteral("/proc/self/fd"))
                        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                        .size());
}

// Scans /proc/self/status word by word and returns the number after "VmRSS:", which is in kB, or 0
// if the key is missing.
long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
    }
    return 0;
}

// Connects, reads once and closes, over and over: what the server holds must not grow.
void BM_ServerConnectClose(benchmark::State &state)
{
    const long filesBefore = openFileDescriptors();
    const long memoryBefore = residentKilobytes();
    uint16_t registers[1];
    for (auto _ : state) {
        modbus_t *client = connectClient(ours->serverPort());
        if (!client || modbus_read_registers(client, 0, 1, registers) != 1) {
            state.SkipWithError("connect-read-close failed");
            break;
        }
        modbus_close(client);
        modbus_free(client);
    }
    // Closed peers are released by the server thread shortly after the close.
    for (int wait = 0; wait < 100 && openFileDescriptors() > filesBefore; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    state.counters["fd_growth"] = double(openFileDescriptors() - filesBefore);
    state.counters["rss_growth_kb"] = double(residentKilobytes() - memoryBefore);
}

// Opens more connections than the cap allows and counts how many are served.
void BM_ServerConnectionCap(benchmark::State &state)
{
    // Every client stays open until all attempts are made, so all of them count against the cap
    // together. The 300 ms timeout lets an unserved connection fail quickly instead of waiting 5
    // s. served reports the last iteration only.
    const int attempts = int(state.range(0));
    int served = 0;
    for (auto _ : state) {
        std::vector<modbus_t *> clients;
        served = 0;
        uint16_t registers[1];
        for (int i = 0; i < attempts; ++i) {
            if (modbus_t *client = connectClient(ours->serverPort())) {
                modbus_set_response_timeout(client, 0, 300000);
                if (modbus_read_registers(client, 0, 1, registers) == 1)
                    ++served;
                clients.push_back(client);
            }
        }
        for (modbus_t *client : clients) {
            modbus_close(client);
            modbus_free(client);
        }
    }
    state.counters["served"] = served;
}

} // namespace

BENCHMARK(BM_ReferenceRead10)->Threads(1)->Iterations(4000)->UseRealTime();
BENCHMARK(BM_ServerRead10)->Threads(1)->Iterations(4000)->UseRealTime();
BENCHMARK(BM_ReferenceRead10)->Threads(16)->Iterations(1000)->UseRealTime();
BENCHMARK(BM_ServerRead10)->Threads(16)->Iterations(1000)->UseRealTime();
BENCHMARK(BM_ServerConnectClose)->Iterations(10000)->UseRealTime();
BENCHMARK(BM_ServerConnectionCap)->Arg(20)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    // As the monitor runs: with Qt's own event dispatcher.
    qputenv("QT_NO_GLIB", "1");
    // Created after qputenv because the event dispatcher is chosen when the application object is
    // built.
    QCoreApplication application(argc, argv);
    // One line per connection would drown the results.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    ModbusServer::Options options;
    options.address = QHostAddress::LocalHost;
    // Port 0 lets the system choose; the benchmarks ask serverPort() for the one in use.
    options.port = 0;
    ModbusServer server(options);
    ReferenceServer referenceServer;
    ours = &server;
    reference = &referenceServer;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
