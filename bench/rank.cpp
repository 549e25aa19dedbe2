// What the ranking client adds to a frame's main-thread work: 200 board queries kept in
// flight against a loopback publisher server while engine frames run (2 ms of "rest of
// the frame" between them, so the server answers meanwhile). Each iteration is one frame
// (manual time); the baseline frames, without queries, are measured first in the same
// run. Counters: the mean and worst frame, and their growth over the baseline. Target:
// growth no more than 0.5 ms.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "services/DorvoSDK.h"
#include "services/RankManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// A board of 20 rows, the leaderboard's usual length.
std::string BoardReply() {
    std::string rows;
    for (int i = 1; i <= 20; ++i) {
        if (i > 1) rows += ",";
        rows += R"({"rank":)" + std::to_string(i) + R"(,"username":"骑士)" + std::to_string(i) +
                R"(","recordvalue":")" + std::to_string(1000 - i) + "\"}";
    }
    return R"({"errno":0,"errstr":"SUCCESS","info":{"recordid":0,"recordarray":[)" + rows + "]}}";
}

struct Server {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    Server() {
        server.new_task_queue = [] { return new httplib::ThreadPool(32); };
        std::string board = BoardReply();
        server.Get(R"(/api/rank/.*)", [board](const httplib::Request&, httplib::Response& res) {
            res.set_content(board, "application/json");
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

struct Counts {
    int inFlight = 0, answered = 0, failed = 0;
};

void TopUp(Counts& c, int target) {
    while (c.inFlight < target) {
        ++c.inFlight;
        RankManager::QueryRank(0, c.inFlight % 2 == 0, [&c](bool ok, const LonvarSDK::ResponseQueryRank& b) {
            --c.inFlight;
            ok && b.recordarray.size() == 20 ? ++c.answered : ++c.failed;
        }, 20, OrderBy::DESC);
    }
}

double TimedFrame() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the rest of the frame
    auto t0 = Clock::now();
    Engine::Frame(1.0f / 60);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_FrameWithRankQueriesInFlight(benchmark::State& state) {
    Server server;
    Engine::Reset();
    Settings::Clear();
    Settings::SetString("publisher.base_url", "http://127.0.0.1:" + std::to_string(server.port));
    Settings::SetString("AndroidBuild.gameId", "bench");
    DorvoSDK::ResetStaticStateForTests();
    RankManager::ResetStaticStateForTests();
    const int target = static_cast<int>(state.range(0));

    double baseTotal = 0, baseWorst = 0;
    const int baseFrames = 300;
    for (int i = 0; i < baseFrames; ++i) {
        double s = TimedFrame();
        baseTotal += s;
        baseWorst = std::max(baseWorst, s);
    }

    Counts c;
    double total = 0, worst = 0;
    int frames = 0;
    std::vector<double> times;
    for (auto _ : state) {
        TopUp(c, target);  // the queries are sent between frames, as a panel would
        double s = TimedFrame();
        state.SetIterationTime(s);
        total += s;
        worst = std::max(worst, s);
        times.push_back(s);
        ++frames;
    }
    Net::CancelAll();
    std::sort(times.begin(), times.end());
    state.counters["p99_ms"] = times[times.size() * 99 / 100] * 1e3;
    const double baseMean = baseTotal / baseFrames;
    const double mean = total / frames;
    state.counters["base_mean_ms"] = baseMean * 1e3;
    state.counters["base_worst_ms"] = baseWorst * 1e3;
    state.counters["mean_ms"] = mean * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["growth_mean_ms"] = (mean - baseMean) * 1e3;
    state.counters["growth_worst_ms"] = (worst - baseWorst) * 1e3;
    state.counters["answers_per_frame"] = static_cast<double>(c.answered) / frames;
    state.counters["failed"] = c.failed;
}
BENCHMARK(BM_FrameWithRankQueriesInFlight)
    ->ArgName("queries")
    ->Arg(200)
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Sending 200 board queries at once: what the frame that asks for them pays.
void BM_Send200Queries(benchmark::State& state) {
    Server server;
    Engine::Reset();
    Settings::Clear();
    Settings::SetString("publisher.base_url", "http://127.0.0.1:" + std::to_string(server.port));
    RankManager::ResetStaticStateForTests();
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i)
            RankManager::QueryRank(0, false, [](bool, const LonvarSDK::ResponseQueryRank&) {}, 20, OrderBy::DESC);
        state.PauseTiming();
        Net::CancelAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Send200Queries)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
