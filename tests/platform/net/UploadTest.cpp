// FTP upload through the net against a pyftpdlib server on loopback: the file arrives,
// progress climbs 0..100 on the main thread, TLS is taken when offered or demanded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "NetPeers.h"
#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "support/LogCapture.h"

using namespace nettest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr const char* kUser = "brintoimg";
constexpr const char* kPassword = "Zx9-Pl0k-Mn7";

// Set-up for the FTP tests: a 3 MiB file to send, an empty root folder for the server to store
// into, and a Peer that a test starts through StartServer.
class NetUploadTest : public ::testing::Test {
protected:
    fs::path dir, root, file;
    std::string content;
    Peer peer;

    void SetUp() override {
        Engine::Reset();
        Settings::Clear();
        ASSERT_EQ(Certs().error, "");
        dir = MakeTempDir("parrox-net-ftp");
        ASSERT_FALSE(dir.empty());
        root = dir / "root";
        fs::create_directories(root);
        // The space puts a local path with a blank in it through every upload.
        file = dir / "run 01.gif";
        content.resize(3 << 20);
        // The low byte of i * 131 / 8, so byte 100 is 13100 / 8 = 1637, or 101 after the cast. As
        // 131 is odd, every stretch of 2048 bytes goes through all byte values, line ends and
        // zeros included, and a transfer that altered line ends would show.
        for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131) >> 3);
        std::ofstream(file, std::ios::binary) << content;
    }
    void TearDown() override {
        // Cancelled first, because callbacks of unfinished requests refer to locals of a test or
        // of Upload that are gone by now.
        Net::CancelAll();
        peer.Stop();
        fs::remove_all(dir);
        Settings::Clear();
        Engine::Reset();
    }
    void StartServer(bool tls) {
        std::vector<std::string> args = {"--root", root.string(), "--out", (dir / "events.jsonl").string(),
                                         "--user", kUser, "--password", kPassword};
        if (tls) args.insert(args.end(), {"--cert", Certs().certFile.string(), "--key", Certs().keyFile.string()});
        ASSERT_TRUE(peer.Start(ScriptDir() / "ftp_peer.py", args, dir / "ftp.log")) << peer.error;
    }
    // One entry for each line the server logged, none if the file is missing. A malformed line
    // throws and so fails the test.
    std::vector<nlohmann::json> Received() {
        std::vector<nlohmann::json> out;
        std::istringstream in(ReadAll(dir / "events.jsonl"));
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    UploadRequest Request(std::string password = kPassword, bool requireTls = false) {
        UploadRequest u;
        // Takes the port at the moment of the call, so StartServer has to come first unless the
        // test puts in its own address.
        u.url = "ftp://127.0.0.1:" + std::to_string(peer.port) + "/up.gif";
        u.user = kUser;
        u.password = std::move(password);
        u.file = file;
        u.requireTls = requireTls;
        return u;
    }
    // Runs frames until the upload is done; progress reports are checked to come before it.
    std::optional<NetResult> Upload(UploadRequest u, std::vector<int>* progress = nullptr) {
        std::optional<NetResult> out;
        // The thread that starts the upload also runs the frames, and progress has to be reported
        // on that same one.
        auto thread = std::this_thread::get_id();
        Net::Upload(
            std::move(u), [&](const NetResult& r) { out = r; },
            [&, thread](int percent) {
                EXPECT_FALSE(out) << "progress after the completion";
                EXPECT_EQ(std::this_thread::get_id(), thread);
                if (progress) progress->push_back(percent);
            });
        // Neither the completion nor a progress report may come from inside Net::Upload; both wait
        // for the frames run below.
        EXPECT_FALSE(out);
        EXPECT_TRUE(progress == nullptr || progress->empty()) << "progress inside the call";
        Engine::RunUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return out.has_value();
            },
            20000);
        return out;
    }
};

// Someone waits behind an upload (the share's input lock): it never waits its turn behind
// requests of silent servers.
TEST_F(NetUploadTest, AnUploadStartsWhileEveryTurnIsTaken) {
    StartServer(false);
    SilentListener silent;
    ASSERT_GT(silent.port, 0);
    // One turn for three requests: the first to start keeps it, since the listener never answers,
    // and the others queue behind it.
    Settings::SetInt("net.max_transfers", 1);
    // The requests are still open when the test returns and refer to this variable; the CancelAll
    // in TearDown comes before any further frame.
    int silentEnds = 0;
    for (int i = 0; i < 3; ++i)
        Net::Get("http://127.0.0.1:" + std::to_string(silent.port) + "/", [&](const NetResult&) { ++silentEnds; });
    auto r = Upload(Request());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok) << r->error;
    // Still zero, so the upload did not simply start after one of the requests had ended.
    EXPECT_EQ(silentEnds, 0);
}

TEST_F(NetUploadTest, UploadArrivesWithProgressInOrder) {
    StartServer(false);
    std::vector<int> progress;
    LogCapture log;
    auto r = Upload(Request(), &progress);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok) << r->error;
    EXPECT_EQ(ReadAll(root / "up.gif"), content);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    // Looks for neighbours where the left is greater than or equal to the right. A run of 0, 40,
    // 40, 100 would be caught at the two 40s, so repeats fail as well as steps back.
    EXPECT_TRUE(std::adjacent_find(progress.begin(), progress.end(), std::greater_equal<int>()) == progress.end())
        << "not strictly ascending";
    for (const auto& line : log.messages()) EXPECT_THAT(line.message, Not(HasSubstr(kPassword)));
}

TEST_F(NetUploadTest, TlsWhenOfferedOrDemanded) {
    struct Case {
        const char* what;
        bool serverTls;
        bool requireTls;
        std::string caFile;
        NetError kind;
        bool tls;  // the file crossed under TLS
    } cases[] = {
        {"offered and taken", true, false, Certs().caFile.string(), NetError::None, true},
        {"demanded and offered", true, true, Certs().caFile.string(), NetError::None, true},
        {"not offered, not demanded", false, false, "", NetError::None, false},
        {"demanded, not offered", false, true, "", NetError::Tls, false},
        {"offered with an untrusted certificate", true, false, "", NetError::Tls, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TLS support is fixed when the peer starts, hence a new one for each case. The old events
        // and the old upload are removed so they cannot pass for this round's.
        peer.Stop();
        fs::remove(dir / "events.jsonl");
        fs::remove(root / "up.gif");
        StartServer(c.serverTls);
        // Set in every round, since the value from the case before would otherwise stay in force.
        Settings::SetString("net.ca_file", c.caFile);
        std::vector<int> progress;
        auto r = Upload(Request(kPassword, c.requireTls), &progress);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->errorKind, c.kind) << r->error;
        auto got = Received();
        if (c.kind == NetError::None) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0]["tls_control"], c.tls);
            // FTP sends the file over a connection of its own, so a protected login says nothing
            // yet about the file. Both are checked.
            EXPECT_EQ(got[0]["tls_data"], c.tls);
            EXPECT_EQ(progress.back(), 100);
        } else {
            EXPECT_TRUE(got.empty());
            // A caller may read 100 as done, so a refused upload must not report it.
            EXPECT_THAT(progress, Not(::testing::Contains(100)));
        }
    }
}

TEST_F(NetUploadTest, RefusedLoginOrMissingFileIsAnError) {
    StartServer(false);
    struct Case {
        const char* what;
        // The requests are built along with the table, after StartServer, because each carries the
        // port. Both cases share that one server.
        UploadRequest request;
        NetError kind;
    } cases[] = {
        {"wrong password", Request("wrong"), NetError::Login},
        {"no such file", [&] {
             UploadRequest u = Request();
             u.file = dir / "missing.gif";
             return u;
         }(),
         NetError::File},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto r = Upload(c.request);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->errorKind, c.kind) << r->error;
        // "wrong" is the password of the first case, and the error text must not quote it.
        EXPECT_THAT(r->error, Not(HasSubstr("wrong")));
        // Holds for the missing file too: the server must not be left with an empty up.gif.
        EXPECT_FALSE(fs::exists(root / "up.gif"));
    }
}

// Uploads have no total limit (a file may be large), yet a server that never answers must
// not hold the upload for ever.
TEST_F(NetUploadTest, ServerThatNeverGreetsEndsTheUpload) {
    SilentListener silent;
    ASSERT_GT(silent.port, 0);
    Settings::SetInt("net.timeout_s", 1);
    Settings::SetInt("net.connect_timeout_s", 60);  // longer than the wait below: the stall limit must end it
    UploadRequest u = Request();
    u.url = "ftp://127.0.0.1:" + std::to_string(silent.port) + "/up.gif";
    auto r = Upload(u);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->errorKind, NetError::Timeout) << r->error;
}

TEST_F(NetUploadTest, CancelledUploadStopsReporting) {
    StartServer(false);
    std::vector<int> progress;
    int completions = 0;
    // Declared before the upload so that the progress callback can capture it. By the time that
    // callback runs, the assignment below is done, since nothing is reported inside the call.
    NetRequest req;
    req = Net::Upload(
        Request(), [&](const NetResult&) { ++completions; },
        [&](int percent) {
            progress.push_back(percent);
            req.Cancel();  // from inside its own report
        });
    Engine::RunFrames(50);
    // Waits for the transfer itself to wind down, so a late completion would have had its chance
    // before the counts are read.
    EXPECT_TRUE(Net::WaitAll(5));
    EXPECT_EQ(completions, 0);
    // The first report is 0 and cancels; one more entry would mean that a report got through
    // afterwards.
    EXPECT_EQ(progress, std::vector<int>{0});
}

}  // namespace
