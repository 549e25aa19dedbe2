/*
 * Gives the net tests something real to connect to. Certs makes its files on first use and keeps
 * them until the process ends; callers pass the paths on to a script run by Peer or to a server of
 * their own. Peer and LoopbackServer have a usable port once Start has returned true, while
 * SilentListener has one straight after construction, or 0 if that failed. The destructors stop
 * what was started, so a test that returns early leaves no process, thread or socket behind.
 */
#pragma once
// Peers on loopback for the net tests: a test CA with a server certificate (made by the
// openssl tool), python peers (SMTP, FTP) run as child processes, an HTTP(S) server.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

// POSIX leaves it to the program to declare this; Peer::Start passes it on so that the child
// inherits the environment.
extern char** environ;

namespace nettest {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error. Peer::Failed and the event
// readers of the tests rely on that.
inline std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A CA and a server certificate for 127.0.0.1 only (no DNS name), made once a process.
struct TestCerts {
    fs::path dir, caFile, certFile, keyFile;
    std::string error;  // empty when made
    ~TestCerts() {
        if (!dir.empty()) fs::remove_all(dir);
    }
};

// The first call does the work and later calls return the same object, a failure included: nothing
// is tried again. Callers check error before they use the paths.
inline const TestCerts& Certs() {
    static TestCerts certs = [] {
        TestCerts c;
        c.dir = MakeTempDir("parrox-net-ca");
        if (c.dir.empty()) {
            c.error = "cannot make a temporary folder";
            return c;
        }
        c.caFile = c.dir / "ca.pem";
        c.certFile = c.dir / "server.pem";
        c.keyFile = c.dir / "server.key";
        std::ofstream(c.dir / "ext.cnf") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                            "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n";
        std::string d = c.dir.string();
        std::string log = " >>" + d + "/openssl.log 2>&1";
        // The order matters: the last step signs the request from the second with the key and
        // certificate from the first. The loop below therefore stops at the first failure.
        std::vector<std::string> steps = {
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=Parrox Test CA'"
            " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
            " -keyout " + d + "/ca.key -out " + d + "/ca.pem",
            "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=127.0.0.1'"
            " -keyout " + d + "/server.key -out " + d + "/server.csr",
            "openssl x509 -req -days 2 -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
                "/ca.key -CAcreateserial -extfile " + d + "/ext.cnf -out " + d + "/server.pem",
        };
        for (const auto& step : steps)
            if (std::system((step + log).c_str()) != 0) {
                c.error = "openssl failed: " + ReadAll(c.dir / "openssl.log");
                break;
            }
        return c;
    }();
    return certs;
}

// A child process that prints its port on its first line of output; killed when it goes.
class Peer {
public:
    Peer() = default;
    // A copy would hold the same process id, and both destructors would try to end that process.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    ~Peer() { Stop(); }

    // Runs /usr/bin/python3 script args... with stderr into logFile; waits (bounded) for the port.
    bool Start(const fs::path& script, const std::vector<std::string>& args, const fs::path& logFile) {
        // Stored before anything can fail, since Failed quotes this log.
        m_log = logFile;
        int out[2];
        if (pipe(out) != 0) return Failed("pipe failed");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        posix_spawn_file_actions_addopen(&fa, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> all = {"/usr/bin/python3", script.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv points into the strings of all, so that vector must not change between here and the
        // spawn.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&m_pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // The parent's copy of the write end has to go. While it stays open, read never reports
        // the end of output, and a child that died at once would be waited for until the deadline.
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            // After a failed spawn the id has no defined value, and Failed calls Stop, which would
            // send a signal to it.
            m_pid = -1;
            return Failed("cannot run /usr/bin/python3");
        }
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            // Polling for 100 ms at a time lets the loop look at its 20 second deadline even when
            // the child prints nothing.
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[64];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            // The line may come in pieces: "54" and then "321\n" join up to port 54321.
            line.append(buf, static_cast<size_t>(n));
        }
        // Nothing reads the child's standard output after this, so a script should print its port
        // there and send the rest to stderr.
        close(out[0]);
        // atoi stops at the line end and gives 0 for empty or non-numeric text, which the next
        // check treats as failure.
        port = std::atoi(line.c_str());
        if (port <= 0) return Failed("the peer gave no port");
        return true;
    }

    // Asks politely first and allows 300 waits of 10 ms, about 3 seconds, before it kills. Either
    // way the child is reaped, and a second call does nothing.
    void Stop() {
        // Also keeps kill away from 0 and -1, which address whole groups of processes.
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    int port = 0;
    std::string error;

private:
    bool Failed(std::string why) {
        // The child is ended first, so the log read below holds everything it wrote.
        Stop();
        error = why + "; peer log:\n" + ReadAll(m_log);
        return false;
    }
    pid_t m_pid = -1;
    fs::path m_log;
};

// A port that accepts connections (the kernel does) and never says a word.
class SilentListener {
public:
    SilentListener() {
        m_sock = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_sock < 0 || bind(m_sock, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(m_sock, 4) != 0) return;
        // The address was bound with port 0, which lets the kernel choose a free one; this asks
        // which it took.
        getsockname(m_sock, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~SilentListener() {
        if (m_sock >= 0) close(m_sock);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port = 0;

private:
    int m_sock = -1;
};

inline fs::path ScriptDir() { return fs::path(PARROX_SOURCE_DIR) / "tests/platform/net"; }

// An HTTP or HTTPS server on loopback, routes set up by the caller before Start.
template <typename ServerT>
class LoopbackServer {
public:
    template <typename... Args>
    explicit LoopbackServer(Args&&... args) : server(std::forward<Args>(args)...) {}
    ~LoopbackServer() { Stop(); }

    bool Start() {
        // An HTTPS server whose certificate or key did not load is not valid, so that shows up
        // here.
        if (!server.is_valid()) return false;
        // Binding happens on the caller's thread, so the port is known before the accept loop
        // starts.
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) return false;
        m_thread = std::thread([this] { server.listen_after_bind(); });
        // A stop() before the accept loop has started would be lost and the join would hang.
        for (int i = 0; i < 5000 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return server.is_running();
    }
    void Stop() {
        // Runs before the join, because a handler still waiting would keep the server thread from
        // finishing. It is called on every Stop, the destructor's included, so it has to bear
        // being called more than once.
        if (onStop) onStop();
        if (m_thread.joinable()) {
            server.stop();
            m_thread.join();
        }
    }
    std::string Url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port) + path;
    }

    ServerT server;
    int port = 0;
    std::function<void()> onStop;  // releases handlers that wait

private:
    std::thread m_thread;
};

}  // namespace nettest
