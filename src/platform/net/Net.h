#pragma once
// The net: HTTP GET and POST, SMTP mail and FTP upload over one transfer engine that the
// engine's frame drives. Nothing here blocks a frame: a request starts at once and its
// completion (and any progress report) runs later on the main thread, inside a Poll: the
// frame's own (a persistent hook in the Tween slot) or a test's.
//
//   Net::Get(url, [this](const NetResult& r) { if (r.ok) Parse(r.body); }, LifeToken());
//
// Main thread only. A completion tied to an owner's LifeToken() is dropped when the owner
// is gone; every request still running is dropped (its completion never called) when the
// engine resets.
// Settings: "net.connect_timeout_s" (10), "net.timeout_s" (30), "net.ca_file" (empty:
// the system's certificate store) and "net.max_transfers" (6): requests beyond that many
// wait their turn, and their timeouts count from their turn. Certificates are always
// verified; connections are not kept between requests.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class NetError {
    None,
    Timeout,       // connect or total time spent
    Connect,       // refused, unreachable, name not found
    Tls,           // handshake, certificate, or TLS required and not offered
    Login,         // the server refused the account
    Http,          // an answer with a status outside 200..299
    TooLarge,      // the answer is larger than the request allows
    File,          // the file to upload cannot be read
    Other,
};

struct NetResult {
    bool ok = false;
    NetError errorKind = NetError::None;
    std::string error;  // why it failed; empty on success
    long status = 0;    // the protocol's last answer code (HTTP status, SMTP/FTP reply); 0 when none
    std::string body;   // HTTP: the answer's body, also for a non-2xx status
    std::vector<std::pair<std::string, std::string>> headers;  // HTTP answer headers, as sent
};

using NetCompletion = std::function<void(const NetResult&)>;
using NetProgress = std::function<void(int percent)>;  // 0..100, ascending, each at most once

// Names one request in flight; a copy names the same one. Holding it does not keep the
// request alive and dropping it does not cancel it.
class NetRequest {
public:
    NetRequest() = default;
    explicit NetRequest(uint64_t id) : m_id(id) {}
    uint64_t id() const { return m_id; }
    bool active() const;  // started and neither finished, cancelled nor dropped
    // The completion and progress reports are never called after this. Idempotent.
    void Cancel();

private:
    uint64_t m_id = 0;
};

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;             // http:// or https://
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;      // POST only
    size_t maxBodyBytes = 0;  // 0: no limit
    float timeoutS = 0;       // 0: the "net.timeout_s" setting
};

struct MailRequest {
    std::string url;  // "smtp://host:587"; TLS is always required (STARTTLS on smtp://)
    std::string user, password;  // the login; never logged
    std::string from;
    std::vector<std::string> to;
    std::string subject;  // UTF-8
    std::string body;     // UTF-8 plain text
    float timeoutS = 0;
};

struct UploadRequest {
    std::string url;  // "ftp://host:port/dir/name" (or ftps:// for TLS from the first byte)
    std::string user, password;  // never logged
    std::filesystem::path file;
    bool requireTls = false;  // otherwise TLS is used when the server offers it
    float timeoutS = 0;       // 0: no total limit (files may be large); a stall still ends it
};

namespace Net {

NetRequest Send(HttpRequest request, NetCompletion done, std::weak_ptr<const void> owner = {});
NetRequest Get(std::string url, NetCompletion done, std::weak_ptr<const void> owner = {});
NetRequest Post(std::string url, std::string body, std::string contentType, NetCompletion done,
                std::weak_ptr<const void> owner = {});
NetRequest SendMail(MailRequest request, NetCompletion done, std::weak_ptr<const void> owner = {});
NetRequest Upload(UploadRequest request, NetCompletion done, NetProgress progress = {},
                  std::weak_ptr<const void> owner = {});

// Moves every transfer on and runs the completions that are due. The frame calls it; a
// completion may start, cancel or wait for requests, destroy its owner or reset the engine.
void Poll();
// Polls until nothing is in flight or the seconds are spent; true when all finished.
bool WaitAll(float timeoutS);
// Drops every request (no completion runs); what the engine's reset does.
void CancelAll();
int InFlight();

// Percent-encodes the UTF-8 bytes of a URL value; RFC 3986's unreserved characters stay.
std::string UrlEncode(std::string_view text);
// The URL without any user or password in it, for logs.
std::string ScrubUrl(std::string_view url);

}  // namespace Net
