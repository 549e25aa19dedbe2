// HTTP(S) through the net against cpp-httplib servers on loopback: answers, failures,
// requests in flight together, owners and cancels, the engine's frame and reset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "NetPeers.h"
#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "support/LogCapture.h"

using namespace nettest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// What the routes share with the test; handlers run on the server's threads.
struct ServerState {
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    int running = 0, maxRunning = 0;
    int hanging = 0, maxHanging = 0;
    std::vector<std::string> hangSeen;  // the "n" of each /hang request, in arrival order
};

template <typename ServerT>
void AddRoutes(LoopbackServer<ServerT>& s, ServerState& st) {
    auto& srv = s.server;
    srv.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Answer", "42");
        res.set_content("GET " + req.get_param_value("q") + " " + req.get_header_value("X-Test"), "text/plain");
    });
    srv.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("POST " + req.get_header_value("Content-Type") + " " + req.body, "text/plain");
    });
    srv.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        res.set_content("status " + std::string(req.matches[1]), "text/plain");
    });
    srv.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo?q=moved"); });
    // Sends the request on to "u" with the status "code" (302 when none).
    auto to = [](const httplib::Request& req, httplib::Response& res) {
        int code = req.has_param("code") ? std::stoi(req.get_param_value("code")) : 302;
        res.set_redirect(req.get_param_value("u"), code);
    };
    srv.Get("/to", to);
    srv.Post("/to", to);
    srv.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    srv.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(1 << 20, 'x'), "text/plain");
    });
    // Answers after a while; counts how many are answered at once.
    srv.Get("/slow", [&st](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(st.mutex);
        st.maxRunning = std::max(st.maxRunning, ++st.running);
        st.cv.wait_for(lock, std::chrono::milliseconds(150), [&] { return st.release; });
        --st.running;
        res.set_content("slow", "text/plain");
    });
    // Never answers until the server stops (bounded, so a stuck test ends).
    srv.Get("/hang", [&st](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(st.mutex);
        ++st.hanging;
        st.maxHanging = std::max(st.maxHanging, st.hanging);
        st.hangSeen.push_back(req.get_param_value("n"));
        st.cv.wait_for(lock, std::chrono::seconds(20), [&] { return st.release; });
        --st.hanging;
        res.set_content("late", "text/plain");
    });
    s.onStop = [&st] {
        std::lock_guard lock(st.mutex);
        st.release = true;
        st.cv.notify_all();
    };
}

class Owner : public Behaviour<Owner> {
public:
    int answers = 0;
};

class NetHttpTest : public ::testing::Test {
protected:
    ServerState state;
    LoopbackServer<httplib::Server> http;

    void SetUp() override {
        Engine::Reset();
        Settings::Clear();
        AddRoutes(http, state);
        ASSERT_TRUE(http.Start());
    }
    void TearDown() override {
        Net::CancelAll();
        http.Stop();
        Settings::Clear();
        Engine::Reset();
    }

    // Polls as the frame would until the predicate holds (bounded); completions must run inside Poll.
    bool PollUntil(const std::function<bool()>& done, int ms = 10000) {
        for (int i = 0; i < ms / 2 && !done(); ++i) {
            m_inPoll = true;
            Net::Poll();
            m_inPoll = false;
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Runs one request to its end; the completion is checked to run on this thread inside Poll.
    std::optional<NetResult> Run(const std::function<NetRequest(NetCompletion)>& start) {
        std::optional<NetResult> out;
        auto thread = std::this_thread::get_id();
        start([&, thread](const NetResult& r) {
            EXPECT_TRUE(m_inPoll) << "a completion ran outside Poll";
            EXPECT_EQ(std::this_thread::get_id(), thread);
            EXPECT_FALSE(out) << "a completion ran twice";
            out = r;
        });
        EXPECT_FALSE(out) << "a completion ran inside the call that started it";
        PollUntil([&] { return out.has_value(); });
        return out;
    }
    std::string DeadUrl() {
        LoopbackServer<httplib::Server> gone;  // a port that was just free and is closed again
        gone.Start();
        return gone.Url("/echo");
    }
    bool m_inPoll = false;
};

TEST_F(NetHttpTest, AnswersAndStatuses) {
    struct Case {
        const char* what;
        HttpRequest request;
        bool ok;
        long status;
        std::string body;
        NetError kind;
    } cases[] = {
        {"GET with a header", {"GET", http.Url("/echo?q=hi"), {{"X-Test", "t1"}}, "", 0, 0, "", false}, true, 200, "GET hi t1",
         NetError::None},
        {"POST with a body", {"POST", http.Url("/echo"), {{"Content-Type", "application/json"}}, "{\"a\":1}", 0, 0, "", false},
         true, 200, "POST application/json {\"a\":1}", NetError::None},
        {"empty POST", {"POST", http.Url("/echo"), {}, "", 0, 0, "", false}, true, 200, "POST application/x-www-form-urlencoded ",
         NetError::None},
        {"no content", {"GET", http.Url("/status/204"), {}, "", 0, 0, "", false}, true, 204, "", NetError::None},
        {"not found keeps its body", {"GET", http.Url("/status/404"), {}, "", 0, 0, "", false}, false, 404, "status 404",
         NetError::Http},
        {"server error", {"GET", http.Url("/status/503"), {}, "", 0, 0, "", false}, false, 503, "status 503", NetError::Http},
        {"redirect followed", {"GET", http.Url("/redirect"), {}, "", 0, 0, "", false}, true, 200, "GET moved ", NetError::None},
        {"answer over the limit", {"GET", http.Url("/big"), {}, "", 1000, 0, "", false}, false, 200, "", NetError::TooLarge},
        {"answer within the limit", {"GET", http.Url("/status/200"), {}, "", 1000, 0, "", false}, true, 200, "status 200",
         NetError::None},
        {"unknown method", {"PUT", http.Url("/echo"), {}, "", 0, 0, "", false}, false, 0, "", NetError::Other},
        {"header injection", {"GET", http.Url("/echo"), {{"X-Test", "a\r\nX-Evil: 1"}}, "", 0, 0, "", false}, false, 0, "",
         NetError::Other},
        {"not an http address", {"GET", "file:///etc/passwd", {}, "", 0, 0, "", false}, false, 0, "", NetError::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Run([&](NetCompletion done) { return Net::Send(c.request, done); });
        ASSERT_TRUE(r);
        EXPECT_EQ(r->ok, c.ok);
        EXPECT_EQ(r->errorKind, c.kind);
        EXPECT_EQ(r->status, c.status);
        if (c.kind != NetError::TooLarge) {
            EXPECT_EQ(r->body, c.body);
        }
        EXPECT_EQ(r->error.empty(), c.ok) << r->error;
    }
}

TEST_F(NetHttpTest, AnswerHeadersAndShortcuts) {
    auto r = Run([&](NetCompletion done) { return Net::Get(http.Url("/echo?q=" + Net::UrlEncode("骑 士")), done); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "GET 骑 士 ");
    EXPECT_THAT(r->headers, ::testing::Contains(std::pair<std::string, std::string>("X-Answer", "42")));

    r = Run([&](NetCompletion done) { return Net::Post(http.Url("/echo"), "a=1", "text/plain", done); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "POST text/plain a=1");
}

TEST_F(NetHttpTest, ServerThatNeverAnswersTimesOut) {
    Settings::SetInt("net.timeout_s", 1);
    Settings::SetInt("net.connect_timeout_s", 1);
    auto r = Run([&](NetCompletion done) { return Net::Get(http.Url("/hang"), done); });
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->errorKind, NetError::Timeout);
    EXPECT_THAT(r->error, HasSubstr("/hang"));
}

TEST_F(NetHttpTest, RefusedConnectionIsAnError) {
    auto r = Run([&](NetCompletion done) { return Net::Get(DeadUrl(), done); });
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->errorKind, NetError::Connect);
    EXPECT_FALSE(r->error.empty());
}

TEST_F(NetHttpTest, ManyInFlightAllCompleteOnTheMainThreadDuringPoll) {
    constexpr int kCount = 12;
    int answered = 0;
    auto thread = std::this_thread::get_id();
    for (int i = 0; i < kCount; ++i)
        Net::Get(http.Url("/slow"), [&](const NetResult& r) {
            EXPECT_TRUE(m_inPoll);
            EXPECT_EQ(std::this_thread::get_id(), thread);
            EXPECT_TRUE(r.ok) << r.error;
            ++answered;
        });
    EXPECT_EQ(Net::InFlight(), kCount);
    EXPECT_EQ(answered, 0);
    ASSERT_TRUE(PollUntil([&] { return answered == kCount; }));
    EXPECT_EQ(Net::InFlight(), 0);
    std::lock_guard lock(state.mutex);
    EXPECT_GT(state.maxRunning, 1) << "the requests ran one after another";
}

// Beyond the cap requests wait their turn; a waiting one can be cancelled like any other.
TEST_F(NetHttpTest, TransfersBeyondTheCapWaitTheirTurn) {
    Settings::SetInt("net.max_transfers", 2);
    int answered = 0, cancelledCalls = 0;
    for (int i = 0; i < 6; ++i)
        Net::Get(http.Url("/slow"), [&](const NetResult& r) {
            EXPECT_TRUE(r.ok) << r.error;
            ++answered;
        });
    NetRequest waiting = Net::Get(http.Url("/slow"), [&](const NetResult&) { ++cancelledCalls; });
    Net::Poll();
    EXPECT_TRUE(waiting.active());
    waiting.Cancel();
    EXPECT_EQ(Net::InFlight(), 6);
    ASSERT_TRUE(PollUntil([&] { return answered == 6; }));
    EXPECT_EQ(cancelledCalls, 0);
    std::lock_guard lock(state.mutex);
    EXPECT_EQ(state.maxRunning, 2);
}

// Against a silent service, a report made every second never piles up: one on its way,
// the newest one waiting, and nothing else waits behind them.
TEST_F(NetHttpTest, AReportAgainstASilentServiceNeverPilesUpNorHoldsOthers) {
    Settings::SetInt("net.max_transfers", 1);
    std::vector<NetError> reportEnds;
    auto report = [&](int n) {
        HttpRequest r;
        r.url = http.Url("/hang?n=" + std::to_string(n));
        r.reportKey = "play-time";
        return Net::Send(r, [&](const NetResult& res) { reportEnds.push_back(res.errorKind); });
    };
    for (int n = 1; n <= 20; ++n) {
        report(n);
        Net::Poll();
    }
    EXPECT_EQ(Net::InFlight(), 2) << "one on its way, one waiting";
    // Every report but the first and the last was replaced, and said so.
    ASSERT_TRUE(PollUntil([&] { return reportEnds.size() == 18; }));
    for (NetError e : reportEnds) EXPECT_EQ(e, NetError::Replaced);

    // One-off requests take no turn behind the reports, even with a single turn.
    std::optional<NetResult> answer = Run([&](NetCompletion done) { return Net::Get(http.Url("/echo?q=first"), done); });
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok) << answer->error;
    {
        std::lock_guard lock(state.mutex);
        EXPECT_EQ(state.maxHanging, 1);
        EXPECT_THAT(state.hangSeen, ::testing::ElementsAre("1"));
    }
    // When the one on its way ends, the newest goes.
    http.Stop();
    ASSERT_TRUE(PollUntil([&] { return Net::InFlight() == 0; }));
    EXPECT_EQ(reportEnds.size(), 20u);
}

TEST_F(NetHttpTest, ReportsOfOneKeyGoOneAfterAnotherAndEveryKeyHasItsOwnLane) {
    int answered = 0;
    auto report = [&](const std::string& key, const std::string& q) {
        HttpRequest r;
        r.url = http.Url("/slow?q=" + q);
        r.reportKey = key;
        Net::Send(r, [&](const NetResult& res) {
            EXPECT_TRUE(res.ok) << res.error;
            ++answered;
        });
    };
    report("a", "1");
    Net::Poll();
    report("a", "2");
    report("b", "1");
    ASSERT_TRUE(PollUntil([&] { return answered == 3; }));
    std::lock_guard lock(state.mutex);
    EXPECT_EQ(state.maxRunning, 2) << "key b ran beside key a, a's second after its first";
}

// Hostile orders on a lane: a completion that sends the next report, and the one on its
// way cancelled while another waits behind it.
TEST_F(NetHttpTest, AReportLaneSurvivesItsOwnCompletionsAndCancels) {
    auto report = [&](const std::string& path, NetCompletion done) {
        HttpRequest r;
        r.url = http.Url(path);
        r.reportKey = "k";
        return Net::Send(r, std::move(done));
    };
    int chained = 0;
    std::function<void(const NetResult&)> next = [&](const NetResult& r) {
        EXPECT_TRUE(r.ok) << r.error;
        if (++chained < 5) report("/echo?q=" + std::to_string(chained), next);
    };
    report("/echo?q=0", next);
    ASSERT_TRUE(PollUntil([&] { return chained == 5; }));
    ASSERT_TRUE(PollUntil([&] { return Net::InFlight() == 0; }));

    int hangEnds = 0;
    std::optional<NetResult> behind;
    NetRequest onItsWay = report("/hang", [&](const NetResult&) { ++hangEnds; });
    Net::Poll();
    report("/echo?q=behind", [&](const NetResult& r) { behind = r; });
    onItsWay.Cancel();
    ASSERT_TRUE(PollUntil([&] { return behind.has_value(); }, 3000)) << "the waiting one never went";
    EXPECT_TRUE(behind->ok) << behind->error;
    EXPECT_EQ(behind->body, "GET behind ");
    EXPECT_EQ(hangEnds, 0);
}

// A full queue refuses at once (at the next Poll, never inside the call) and says why.
TEST_F(NetHttpTest, AFullQueueRefusesWithTheCallback) {
    Settings::SetInt("net.max_transfers", 1);
    Settings::SetInt("net.max_waiting", 2);
    std::vector<NetError> ends;
    auto ask = [&] { return Net::Get(http.Url("/hang"), [&](const NetResult& r) { ends.push_back(r.errorKind); }); };
    ask();  // its turn
    ask();
    ask();  // two waiting
    NetRequest refused = ask();
    EXPECT_TRUE(ends.empty());
    Net::Poll();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], NetError::Busy);
    EXPECT_FALSE(refused.active());
    EXPECT_EQ(Net::InFlight(), 3);
}

// A request's time limit runs from the call: waiting for a turn is part of it.
TEST_F(NetHttpTest, TheTimeLimitCountsTheWaitForATurn) {
    Settings::SetInt("net.max_transfers", 1);
    HttpRequest slowOne;
    slowOne.url = http.Url("/hang");
    slowOne.timeoutS = 20;
    int firstEnds = 0;
    Net::Send(slowOne, [&](const NetResult&) { ++firstEnds; });
    HttpRequest queued;
    queued.url = http.Url("/echo");
    queued.timeoutS = 0.3f;
    auto started = std::chrono::steady_clock::now();
    auto r = Run([&](NetCompletion done) { return Net::Send(queued, done); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->errorKind, NetError::Timeout);
    EXPECT_THAT(r->error, HasSubstr("no turn"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(firstEnds, 0) << "the one on its way still runs";
}

TEST_F(NetHttpTest, RedirectsWithinTheRules) {
    LoopbackServer<httplib::Server> other;  // another port: another host as far as a redirect goes
    other.server.Get("/echo", [](const httplib::Request&, httplib::Response& res) { res.set_content("other", "text/plain"); });
    ASSERT_TRUE(other.Start());
    auto to = [&](const std::string& target, int code = 302) {
        return http.Url("/to?code=" + std::to_string(code) + "&u=" + Net::UrlEncode(target));
    };
    struct Case {
        const char* what;
        std::string method, url;
        bool sameHost;
        NetError kind;
        std::string body;
    } cases[] = {
        {"to another host", "GET", to(other.Url("/echo")), false, NetError::None, "other"},
        {"same host only: another port", "GET", to(other.Url("/echo")), true, NetError::Redirect, ""},
        {"same host only: its own host", "GET", to(http.Url("/echo?q=same")), true, NetError::None, "GET same "},
        {"a relative address", "GET", to("/echo?q=rel"), true, NetError::None, "GET rel "},
        {"a loop", "GET", http.Url("/loop"), false, NetError::Redirect, ""},
        {"out of HTTP", "GET", to("ftp://127.0.0.1/x"), false, NetError::Redirect, ""},
        {"303 after a POST goes on as a GET", "POST", to(http.Url("/echo?q=after"), 303), false, NetError::None,
         "GET after "},
        {"307 keeps the POST and its body", "POST", to(http.Url("/echo"), 307), false, NetError::None,
         "POST text/plain b=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpRequest req;
        req.method = c.method;
        req.url = c.url;
        req.sameHostRedirects = c.sameHost;
        if (c.method == "POST") {
            req.body = "b=1";
            req.headers = {{"Content-Type", "text/plain"}};
        }
        auto r = Run([&](NetCompletion done) { return Net::Send(req, done); });
        ASSERT_TRUE(r);
        EXPECT_EQ(r->errorKind, c.kind) << r->error;
        if (c.kind == NetError::None) {
            EXPECT_EQ(r->body, c.body);
        } else {
            EXPECT_THAT(r->reason, HasSubstr("not followed"));
        }
    }
}

TEST_F(NetHttpTest, TheEngineFrameDrivesTheRequests) {
    std::optional<NetResult> r;
    Net::Get(http.Url("/echo?q=frame"), [&](const NetResult& res) { r = res; });
    bool done = Engine::RunUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return r.has_value();
        },
        5000);
    ASSERT_TRUE(done);
    EXPECT_EQ(r->body, "GET frame ");
}

TEST_F(NetHttpTest, DestroyedOwnerNeverHearsItsAnswer) {
    Owner& owner = GameObject::Create("Asker").AddComponent<Owner>();
    Owner* keep = &owner;
    Owner& other = GameObject::Create("Other").AddComponent<Owner>();
    // The callback touches its owner: run on freed memory it would trip ASan.
    Net::Get(http.Url("/slow"), [keep](const NetResult&) { ++keep->answers; }, owner.LifeToken());
    Net::Get(http.Url("/slow"), [&other](const NetResult&) { ++other.answers; }, other.LifeToken());
    Object::Destroy(owner.gameObject());
    Engine::Frame(1.0f / 60);  // the destruction happens at the end of the frame
    EXPECT_TRUE(Net::WaitAll(10));
    EXPECT_EQ(other.answers, 1);
    EXPECT_EQ(Net::InFlight(), 0);
}

TEST_F(NetHttpTest, CancelledRequestNeverCompletes) {
    int calls = 0;
    NetRequest req = Net::Get(http.Url("/slow"), [&](const NetResult&) { ++calls; });
    EXPECT_TRUE(req.active());
    req.Cancel();
    req.Cancel();  // twice is harmless
    EXPECT_FALSE(req.active());
    EXPECT_EQ(Net::InFlight(), 0);
    NetRequest{}.Cancel();  // a handle that names nothing

    // Cancelling a request from its own completion, or a finished one, does nothing.
    NetRequest self;
    self = Net::Get(http.Url("/echo"), [&](const NetResult&) {
        ++calls;
        self.Cancel();
    });
    EXPECT_TRUE(Net::WaitAll(10));
    EXPECT_EQ(calls, 1);
    self.Cancel();
}

// Two requests whose completions run in the same Poll (both refused before they start):
// what the first does to the second must hold.
TEST_F(NetHttpTest, HostileCompletionsInOnePoll) {
    struct Case {
        const char* what;
        std::function<void(NetRequest& second, std::shared_ptr<int>& owner)> inFirst;
        int secondCalls;
    } cases[] = {
        {"first cancels the second", [](NetRequest& second, std::shared_ptr<int>&) { second.Cancel(); }, 0},
        {"first destroys the second's owner", [](NetRequest&, std::shared_ptr<int>& owner) { owner.reset(); }, 0},
        {"first resets the engine", [](NetRequest&, std::shared_ptr<int>&) { Engine::Reset(); }, 0},
        {"first polls again", [](NetRequest&, std::shared_ptr<int>&) { Net::Poll(); }, 1},
        {"first waits for all", [](NetRequest&, std::shared_ptr<int>&) { EXPECT_TRUE(Net::WaitAll(5)); }, 1},
        {"first does nothing", [](NetRequest&, std::shared_ptr<int>&) {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpRequest bad;
        bad.method = "PUT";
        bad.url = http.Url("/echo");
        auto owner = std::make_shared<int>(0);
        int firstCalls = 0, secondCalls = 0;
        NetRequest second;
        Net::Send(bad, [&](const NetResult&) {
            ++firstCalls;
            c.inFirst(second, owner);
        });
        second = Net::Send(bad, [&, raw = owner.get()](const NetResult&) { secondCalls += 1 + 0 * *raw; }, owner);
        Net::Poll();
        Net::Poll();
        EXPECT_EQ(firstCalls, 1);
        EXPECT_EQ(secondCalls, c.secondCalls);
        EXPECT_EQ(Net::InFlight(), 0);
    }
}

TEST_F(NetHttpTest, EngineResetDropsWhatIsInFlight) {
    int calls = 0;
    NetRequest req = Net::Get(http.Url("/slow"), [&](const NetResult&) { ++calls; });
    Engine::Reset();
    EXPECT_FALSE(req.active());
    EXPECT_EQ(Net::InFlight(), 0);
    EXPECT_TRUE(Net::WaitAll(1));
    // The net goes on working after the reset, through the new world's frames.
    std::optional<NetResult> r;
    Net::Get(http.Url("/echo?q=after"), [&](const NetResult& res) { r = res; });
    EXPECT_TRUE(Engine::RunUntil([&] { return r.has_value(); }, 100000));
    EXPECT_EQ(calls, 0);
}

TEST_F(NetHttpTest, UnheardFailureIsLoggedWithoutTheLogin) {
    std::string url = DeadUrl();
    url.insert(url.find("127."), "player:s3cret@");
    LogCapture log;
    Net::Get(url, {});
    EXPECT_TRUE(Net::WaitAll(10));
    auto warnings = log.At(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("127.0.0.1"));
    EXPECT_THAT(warnings[0], Not(HasSubstr("s3cret")));
    EXPECT_THAT(warnings[0], Not(HasSubstr("player")));
}

TEST(NetUrlTest, UrlEncodeKeepsOnlyUnreserved) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a b 骑士", "a%20b%20%E9%AA%91%E5%A3%AB"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"&=?/#+%:@", "%26%3D%3F%2F%23%2B%25%3A%40"},
        {"", ""},
        {std::string("\0\xff", 2), "%00%FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(Net::UrlEncode(c.in), c.out) << c.in;
}

TEST(NetUrlTest, ScrubUrlDropsTheLogin) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"ftp://user:pw@host:21/dir/a.gif", "ftp://host:21/dir/a.gif"},
        {"smtp://a%40b.c:p%40ss@mail.x:587", "smtp://mail.x:587"},
        {"http://host/path?mail=a@b.c", "http://host/path?mail=a@b.c"},  // an @ after the host is no login
        {"http://u:p@h", "http://h"},
        {"host:21", "host:21"},
    };
    for (const Case& c : cases) EXPECT_EQ(Net::ScrubUrl(c.in), c.out) << c.in;
}

// HTTPS against a server whose certificate our own test CA signed.
class NetHttpsTest : public NetHttpTest {
protected:
    void SetUp() override {
        Engine::Reset();
        Settings::Clear();
        ASSERT_EQ(Certs().error, "");
        https = std::make_unique<LoopbackServer<httplib::SSLServer>>(Certs().certFile.c_str(), Certs().keyFile.c_str());
        AddRoutes(*https, state);
        ASSERT_TRUE(https->Start());
    }
    void TearDown() override {
        Net::CancelAll();
        https.reset();
        NetHttpTest::TearDown();
    }
    std::unique_ptr<LoopbackServer<httplib::SSLServer>> https;
};

TEST_F(NetHttpsTest, CertificateIsVerified) {
    std::string ca = Certs().caFile.string();
    struct Case {
        const char* what;
        std::string caFile;
        std::string url;
        NetError kind;
    } cases[] = {
        {"trusted through the CA file", ca, https->Url("/echo?q=tls", "https"), NetError::None},
        {"no CA file: the system store does not know the CA", "", https->Url("/echo?q=tls", "https"), NetError::Tls},
        {"CA file missing", "/nonexistent/ca.pem", https->Url("/echo?q=tls", "https"), NetError::Tls},
        // The certificate names 127.0.0.1 only.
        {"name mismatch", ca, "https://localhost:" + std::to_string(https->port) + "/echo?q=tls", NetError::Tls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::SetString("net.ca_file", c.caFile);
        auto r = Run([&](NetCompletion done) { return Net::Get(c.url, done); });
        ASSERT_TRUE(r);
        EXPECT_EQ(r->errorKind, c.kind) << r->error;
        EXPECT_EQ(r->ok, c.kind == NetError::None);
        if (r->ok) {
            EXPECT_EQ(r->body, "GET tls ");
        }
    }
}

// What went out under TLS never comes back in the clear.
TEST_F(NetHttpsTest, AnHttpsRequestIsFollowedOnlyToHttps) {
    Settings::SetString("net.ca_file", Certs().caFile.string());
    LoopbackServer<httplib::Server> plain;
    plain.server.Get("/echo", [](const httplib::Request&, httplib::Response& res) { res.set_content("clear", "text/plain"); });
    plain.server.Get("/up", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(https->Url("/echo?q=up", "https"));
    });
    ASSERT_TRUE(plain.Start());
    auto to = [&](const std::string& target) {
        return https->Url("/to?u=" + Net::UrlEncode(target), "https");
    };
    auto r = Run([&](NetCompletion done) { return Net::Get(to(plain.Url("/echo")), done); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->errorKind, NetError::Redirect);
    EXPECT_THAT(r->error, HasSubstr("leaves TLS"));
    EXPECT_TRUE(r->body.empty());

    r = Run([&](NetCompletion done) { return Net::Get(to(https->Url("/echo?q=kept", "https")), done); });
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok) << r->error;
    EXPECT_EQ(r->body, "GET kept ");

    // From plain HTTP up to TLS is fine.
    r = Run([&](NetCompletion done) { return Net::Get(plain.Url("/up"), done); });
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok) << r->error;
    EXPECT_EQ(r->body, "GET up ");
}

}  // namespace
