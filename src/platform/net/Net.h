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
// the system's certificate store), "net.max_transfers" (6) and "net.max_waiting" (256).
//
// The queue: one-off HTTP requests run at most "net.max_transfers" at once; the rest wait
// their turn, at most "net.max_waiting" of them; one more fails (NetError::Busy) at the
// next Poll. A request's time limit counts from the call, its wait included. Reports (a
// HttpRequest with a reportKey) never take a turn in that queue: each key has at most one
// on the way and one waiting, a newer one replacing the waiting one (whose completion
// hears NetError::Replaced). Mail and uploads start at once and never wait. The two
// limits are read once a Poll.
//
// Redirects (301, 302, 303, 307, 308) are followed up to 5 times; an https request only to
// https, and a request with sameHostRedirects only to its own scheme, host and port.
// Certificates are always verified; connections are not kept between requests.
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
    Redirect,      // a redirect the request may not follow (out of TLS, to another host, too many)
    Busy,          // refused: the queue of waiting requests is full
    Replaced,      // a newer report of the same key took its place before it was sent
    Other,
};

struct NetResult {
    bool ok = false;
    NetError errorKind = NetError::None;
    std::string error;  // why it failed, after the request's address (without its login); empty on success
    std::string reason;  // why it failed, without the address (which may carry what the log must not show)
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
    // Names a report sent again and again (the play-time report); empty: a one-off request.
    std::string reportKey;
    // The address carries what only its own server may see: no redirect to another host.
    bool sameHostRedirects = false;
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
