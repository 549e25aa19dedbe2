// Mail through the net against an aiosmtpd server on loopback: STARTTLS is required, the
// certificate verified, the login checked, and nothing of the login reaches the log.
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
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr const char* kUser = "crash@parrox.test";
constexpr const char* kPassword = "Qw3rty-9zX!k";

// Shared set-up for the mail tests: a fresh folder, cleared settings and a Peer that stays stopped
// until a test calls StartServer. The peer appends what it saw to events.jsonl in that folder, and
// Events reads it back, so a test can check both the client's result and the server's view.
class NetMailTest : public ::testing::Test {
protected:
    fs::path dir;
    Peer peer;

    void SetUp() override {
        Engine::Reset();
        Settings::Clear();
        // A fatal failure in SetUp makes gtest skip the test body, so a missing openssl shows up
        // here and not as a puzzling TLS error later.
        ASSERT_EQ(Certs().error, "");
        dir = MakeTempDir("parrox-net-smtp");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        // Requests go before the server and the folder. A mail that outlasted the bounded wait in
        // Send still holds a callback that refers to locals of that finished call.
        Net::CancelAll();
        peer.Stop();
        fs::remove_all(dir);
        Settings::Clear();
        Engine::Reset();
    }
    void StartServer(bool tls) {
        std::vector<std::string> args = {"--out", (dir / "events.jsonl").string(), "--user", kUser, "--password",
                                         kPassword};
        if (tls) args.insert(args.end(), {"--cert", Certs().certFile.string(), "--key", Certs().keyFile.string()});
        ASSERT_TRUE(peer.Start(ScriptDir() / "smtp_peer.py", args, dir / "smtp.log")) << peer.error;
    }
    // Returns the logged events of one kind in file order. A file that does not exist reads as
    // empty text and so gives no events, which is what the refusal cases count on.
    std::vector<nlohmann::json> Events(const std::string& kind) {
        std::vector<nlohmann::json> out;
        std::istringstream in(ReadAll(dir / "events.jsonl"));
        for (std::string line; std::getline(in, line);) {
            // With exceptions turned off, a line that is not valid JSON comes back as discarded
            // and is skipped below.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j["kind"] == kind) out.push_back(j);
        }
        return out;
    }
    MailRequest Mail(int port, std::string password = kPassword) {
        MailRequest m;
        m.url = "smtp://127.0.0.1:" + std::to_string(port);
        m.user = kUser;
        m.password = std::move(password);
        m.from = kUser;
        m.to = {"dev@parrox.test", "qa@parrox.test"};
        m.subject = "Error Log: 2024-05-01T13:45:07+08:00";
        m.body = "{\"list\":[]}";
        return m;
    }
    // Runs frames (the way the game waits) until the mail is done; bounded.
    std::optional<NetResult> Send(MailRequest m, int* frames = nullptr) {
        std::optional<NetResult> out;
        Net::SendMail(std::move(m), [&](const NetResult& r) { out = r; });
        // The result must never arrive inside SendMail itself. This also holds for mail refused
        // before connecting, because BadMailIsRefusedBeforeConnecting comes through here too.
        EXPECT_FALSE(out);
        int n = 0;
        Engine::RunUntil(
            [&] {
                ++n;
                // The pause gives the transfer time between checks, so the wait does not burn
                // through its limit.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return out.has_value();
            },
            5000);
        if (frames) *frames = n;
        return out;
    }
};

TEST_F(NetMailTest, DeliveredOverStartTlsWithTheLogin) {
    StartServer(true);
    Settings::SetString("net.ca_file", Certs().caFile.string());
    MailRequest m = Mail(peer.port);
    // A crash log is one long JSON line; a lone dot must not end the mail early.
    std::string longLine(3000, 'j');
    m.subject = "错误日志 2024";
    m.body = "first line\r\n.\n" + longLine + "\nwith = sign and trailing space \n木盾";
    // Capturing starts before the mail is sent, so messages from connecting and logging in are
    // searched too.
    LogCapture log;
    auto r = Send(m);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok) << r->error;
    EXPECT_EQ(r->status, 250);

    auto auths = Events("auth");
    ASSERT_EQ(auths.size(), 1u);
    EXPECT_EQ(auths[0]["tls"], true);
    EXPECT_EQ(auths[0]["user"], kUser);
    auto mails = Events("mail");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["tls"], true);
    EXPECT_EQ(mails[0]["authenticated"], true);
    EXPECT_EQ(mails[0]["from"], kUser);
    EXPECT_THAT(mails[0]["to"].get<std::vector<std::string>>(), ElementsAre("dev@parrox.test", "qa@parrox.test"));
    EXPECT_EQ(mails[0]["subject"], "错误日志 2024");
    // The expected text differs from m.body in two places: the CRLF after the first line has
    // become a plain newline, and the end has gained one.
    EXPECT_EQ(mails[0]["body"], "first line\n.\n" + longLine + "\nwith = sign and trailing space \n木盾\n");

    for (const auto& line : log.messages()) EXPECT_THAT(line.message, ::testing::Not(HasSubstr(kPassword)));
}

TEST_F(NetMailTest, RefusedBeforeTheLoginReachesTheServer) {
    struct Case {
        const char* what;
        bool serverTls;
        std::string caFile;
        std::string password;
        NetError kind;
        // Number of auth events the peer must have written: 0 when the client gives up before the
        // login, 1 when the server itself turns the password down.
        int authAttempts;
    } cases[] = {
        // The server would take the login in the clear: it must never be sent.
        {"server without STARTTLS", false, Certs().caFile.string(), kPassword, NetError::Tls, 0},
        {"certificate not trusted", true, "", kPassword, NetError::Tls, 0},
        {"wrong password", true, Certs().caFile.string(), "not-the-password", NetError::Login, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The peer takes its TLS setting from its arguments at launch, so each case needs a new
        // process. The old events go as well, or the counts below would include the previous case.
        peer.Stop();
        fs::remove(dir / "events.jsonl");
        StartServer(c.serverTls);
        Settings::SetString("net.ca_file", c.caFile);
        // The port belongs to the peer just started, so the mail is built here and not once before
        // the loop.
        auto r = Send(Mail(peer.port, c.password));
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->errorKind, c.kind) << r->error;
        EXPECT_EQ(Events("auth").size(), static_cast<size_t>(c.authAttempts));
        EXPECT_TRUE(Events("mail").empty());
    }
}

TEST_F(NetMailTest, ServerThatNeverGreetsTimesOutWhileFramesRun) {
    SilentListener silent;
    // SilentListener has no error text; a port of 0 is its sign that the socket could not be set
    // up.
    ASSERT_GT(silent.port, 0);
    Settings::SetInt("net.timeout_s", 1);
    int frames = 0;
    auto r = Send(Mail(silent.port), &frames);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->errorKind, NetError::Timeout) << r->error;
    // The limit is one second and each round sleeps at least 2 ms, so there is room for up to
    // about 500 rounds. A SendMail that blocked would leave next to none.
    EXPECT_GT(frames, 10) << "the frames waited for the mail";
}

TEST_F(NetMailTest, BadMailIsRefusedBeforeConnecting) {
    struct Case {
        const char* what;
        // Breaks one thing in an otherwise complete mail, so the refusal can be put down to that
        // change.
        std::function<void(MailRequest&)> spoil;
    } cases[] = {
        {"no recipient", [](MailRequest& m) { m.to.clear(); }},
        {"line break in the subject", [](MailRequest& m) { m.subject = "a\r\nBcc: x@y.z"; }},
        {"line break in a recipient", [](MailRequest& m) { m.to.push_back("x@y.z>\r\nRCPT TO:<w@v.u"); }},
        {"not a mail address", [](MailRequest& m) { m.url = "http://127.0.0.1:1"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No peer runs in this test; port 1 merely completes the address.
        MailRequest m = Mail(1);
        c.spoil(m);
        auto r = Send(m);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->errorKind, NetError::Other) << r->error;
    }
}

}  // namespace
