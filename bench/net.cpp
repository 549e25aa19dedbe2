// The net's cost on the main thread: 200 GETs kept in flight against a loopback server
// while frames run. Each iteration is one frame's Poll (manual time); the counters give the
// mean and the worst frame, and how many answers a frame handled. Target: no frame's Poll
// above 0.5 ms.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Server {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    Server() {
        server.new_task_queue = [] { return new httplib::ThreadPool(32); };
        server.Get("/rank", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"errno":0,"errstr":"SUCCESS","info":"knight"})", "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        server.stop();
        thread.join();
    }
};

void TopUp(const std::string& url, int inFlight, int& completed) {
    while (Net::InFlight() < inFlight) Net::Get(url, [&completed](const NetResult& r) { completed += r.ok; });
}

// 200 requests sent at once; frames (2 ms apart) poll until every answer is in. Each
// iteration is one frame's Poll.
void BM_PollPerFrame(benchmark::State& state) {
    Server server;
    const int burst = static_cast<int>(state.range(0));
    Settings::SetInt("net.max_transfers", static_cast<int>(state.range(1)));
    std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/rank";
    int completed = 0, bursts = 0;
    double worst = 0, total = 0;
    int frames = 0;
    for (auto _ : state) {
        if (Net::InFlight() == 0) {
            TopUp(url, burst, completed);
            ++bursts;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the rest of the frame
        auto t0 = Clock::now();
        Net::Poll();
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        worst = std::max(worst, s);
        total += s;
        ++frames;
    }
    Net::CancelAll();
    state.counters["mean_ms"] = total / frames * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["answers_per_frame"] = static_cast<double>(completed) / frames;
    state.counters["frames_per_burst"] = static_cast<double>(frames) / std::max(1, bursts);
}
BENCHMARK(BM_PollPerFrame)
    ->ArgNames({"requests", "transfers"})
    ->Args({0, 8})
    ->Args({200, 4})
    ->Args({200, 6})
    ->Args({200, 8})
    ->Args({200, 16})
    ->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The whole engine frame with the net's hook in it, 200 in flight.
void BM_EngineFrameWith200InFlight(benchmark::State& state) {
    Server server;
    std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/rank";
    Engine::Reset();
    Settings::Clear();  // the default number of transfers at once
    int completed = 0;
    double worst = 0;
    for (auto _ : state) {
        if (Net::InFlight() == 0) TopUp(url, 200, completed);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        auto t0 = Clock::now();
        Engine::Frame(1.0f / 60);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        worst = std::max(worst, s);
    }
    Net::CancelAll();
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["answers"] = completed;
}
BENCHMARK(BM_EngineFrameWith200InFlight)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A port whose connections the kernel takes and nobody ever answers.
struct SilentPort {
    int fd = -1, port = 0;
    SilentPort() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
        listen(fd, 64);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~SilentPort() { close(fd); }
};

// The queue's own share of a Poll: the default 6 turns held by a silent server, with
// "waiting" more requests behind them. Against 0 waiting, the difference is what walking
// the queue costs a frame.
void BM_PollWithWaiting(benchmark::State& state) {
    SilentPort silent;
    Engine::Reset();
    Settings::Clear();
    std::string url = "http://127.0.0.1:" + std::to_string(silent.port) + "/";
    for (int i = 0; i < 6 + state.range(0); ++i) Net::Get(url, [](const NetResult&) {});
    for (int i = 0; i < 20; ++i) Net::Poll();  // the six connect and send
    for (auto _ : state) {
        auto t0 = Clock::now();
        Net::Poll();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.counters["in_flight"] = Net::InFlight();
    Net::CancelAll();
}
BENCHMARK(BM_PollWithWaiting)->ArgName("waiting")->Arg(0)->Arg(194)->Iterations(20000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Starting 200 requests at once: what a frame pays when it sends them.
void BM_Start200(benchmark::State& state) {
    Server server;
    std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/rank";
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) Net::Get(url, [](const NetResult&) {});
        state.PauseTiming();
        Net::CancelAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Start200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
