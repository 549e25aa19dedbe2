#include "platform/net/Net.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cctype>
#include <deque>
#include <optional>
#include <unordered_map>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/engine/Engine.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int kMaxRedirects = 5;

enum class Kind { Http, Mail, Upload };

struct Transfer {
    uint64_t id = 0;
    Kind kind = Kind::Http;
    CURL* easy = nullptr;
    bool inMulti = false;
    NetCompletion done;
    NetProgress progress;
    std::weak_ptr<const void> owner;
    bool hasOwner = false;
    bool cancelled = false;
    bool capped = false;      // a one-off HTTP request: takes a turn in the queue
    std::string reportKey;    // a report: one lane a key
    std::string logUrl;       // scrubbed
    SteadyClock::time_point deadline = SteadyClock::time_point::max();  // from the call; max: no total limit

    // HTTP: where the request stands now, for redirects.
    std::string url;
    bool post = false;
    bool sameHostRedirects = false;
    int redirects = 0;
    NetError refusedKind = NetError::None;  // set when a redirect was refused
    std::string refusal;

    // Answer.
    std::string body;
    size_t maxBody = 0;
    bool tooLarge = false;
    std::vector<std::pair<std::string, std::string>> headers;
    char errbuf[CURL_ERROR_SIZE] = {};
    NetResult result;

    // What we send: a POST body, a mail text or a file.
    std::string outgoing;
    size_t sent = 0;
    FILE* file = nullptr;
    curl_off_t fileSize = 0;
    curl_slist* headerList = nullptr;
    curl_slist* recipients = nullptr;

    // Upload progress: curl's latest, the latest queued for the main thread, the latest told.
    int queuedPercent = -1, enqueuedPercent = -1, deliveredPercent = -1;

    bool Abandoned() const { return cancelled || (hasOwner && owner.expired()); }

    ~Transfer() { ReleaseCurl(); }
    void ReleaseCurl();
};

// What Poll hands to the main thread, in order: progress reports, then the completion.
struct Delivery {
    std::shared_ptr<Transfer> t;
    int percent = -1;  // -1: the completion
};

struct State {
    CURLM* multi = nullptr;
    std::unordered_map<uint64_t, std::shared_ptr<Transfer>> live;  // started, not yet delivered
    std::deque<Delivery> ready;
    std::vector<std::shared_ptr<Transfer>> failedAtStart;  // delivered by the next Poll, never inside the call
    std::deque<std::shared_ptr<Transfer>> waiting;         // one-off requests waiting for their turn
    int inMulti = 0;                                       // transfers curl runs now
    int cappedInMulti = 0;                                 // of which one-off requests
    // A report key's lane: the one on its way and the newest one waiting behind it.
    struct Lane {
        std::shared_ptr<Transfer> onTheWay, next;
    };
    std::unordered_map<std::string, Lane> reports;
    // The two limits, read once a Poll: a burst of requests would look them up one by one.
    int maxTransfers = 0, maxWaiting = 0;
    bool limitsRead = false;
    uint64_t nextId = 0;
    uint64_t generation = 0;  // bumped by CancelAll: deliveries of an older world stop
    bool engineHooked = false;
};

// Never destroyed: completions may still be held when static objects go.
State& S() {
    static State* s = new State;
    return *s;
}

void Transfer::ReleaseCurl() {
    if (easy) {
        if (inMulti) {
            curl_multi_remove_handle(S().multi, easy);
            inMulti = false;
            --S().inMulti;
            if (capped) --S().cappedInMulti;
        }
        curl_easy_cleanup(easy);
        easy = nullptr;
    }
    if (headerList) curl_slist_free_all(headerList);
    if (recipients) curl_slist_free_all(recipients);
    headerList = recipients = nullptr;
    if (file) std::fclose(file);
    file = nullptr;
}

bool IsEmpty(const std::weak_ptr<const void>& w) {
    std::weak_ptr<const void> none;
    return !w.owner_before(none) && !none.owner_before(w);
}

void HookEngine() {
    State& s = S();
    if (s.engineHooked) return;
    s.engineHooked = true;
    Engine::AddFrameHook(FrameSlot::Tween, [](float, float) { Net::Poll(); }, HookLife::Persistent);
    // The old world's owners and callbacks go with it.
    Engine::OnReset().Subscribe([] { Net::CancelAll(); });
}

CURLM* Multi() {
    State& s = S();
    if (!s.multi) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        s.multi = curl_multi_init();
    }
    return s.multi;
}

// --- curl callbacks: they only record; nothing of the caller's runs inside curl.

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->maxBody && t->body.size() + n > t->maxBody) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        t->headers.clear();  // a new answer (after a redirect or a 100 Continue)
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        t->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return n;
}

size_t OnReadText(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = std::min(size * count, t->outgoing.size() - t->sent);
    std::copy_n(t->outgoing.data() + t->sent, n, buffer);
    t->sent += n;
    return n;
}

size_t OnReadFile(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = std::fread(buffer, 1, size * count, t->file);
    if (n == 0 && std::ferror(t->file)) return CURL_READFUNC_ABORT;
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    if (t->fileSize > 0) {
        // 100 is kept for the finished upload: the last byte sent is not the server's yes.
        int percent = static_cast<int>(std::min<curl_off_t>(99, ulnow * 100 / t->fileSize));
        t->queuedPercent = std::max(t->queuedPercent, percent);
    }
    return 0;
}

// --- starting

struct Timeouts {
    long connectMs, totalMs;
};

Timeouts ReadTimeouts(float totalOverride, bool defaultTotal) {
    float connect = Settings::GetFloat("net.connect_timeout_s", 10.0f);
    float total = totalOverride > 0 ? totalOverride : defaultTotal ? Settings::GetFloat("net.timeout_s", 30.0f) : 0;
    return {static_cast<long>(std::max(0.0f, connect) * 1000), static_cast<long>(std::max(0.0f, total) * 1000)};
}

std::shared_ptr<Transfer> NewTransfer(Kind kind, std::string_view url, NetCompletion done,
                                      std::weak_ptr<const void> owner) {
    // Also for a request refused at once: its completion still needs the frame, and the
    // engine's reset must still drop it.
    HookEngine();
    auto t = std::make_shared<Transfer>();
    t->id = ++S().nextId;
    t->kind = kind;
    t->done = std::move(done);
    t->hasOwner = !IsEmpty(owner);
    t->owner = std::move(owner);
    t->logUrl = Net::ScrubUrl(url);
    return t;
}

void SetFailure(Transfer& t, NetError kind, std::string why) {
    t.result.ok = false;
    t.result.errorKind = kind;
    t.result.error = t.logUrl.empty() ? why : t.logUrl + ": " + why;
    t.result.reason = std::move(why);
}

// Delivered by the next Poll, never inside the call that made the request.
NetRequest FailAtStart(std::shared_ptr<Transfer> t, NetError kind, std::string why) {
    t->ReleaseCurl();
    SetFailure(*t, kind, std::move(why));
    State& s = S();
    s.live[t->id] = t;
    s.failedAtStart.push_back(t);
    return NetRequest(t->id);
}

// The options every transfer shares; false when curl cannot make a handle.
bool Prepare(Transfer& t, const std::string& url, const char* protocols, Timeouts to) {
    t.easy = curl_easy_init();
    if (!t.easy) return false;
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, to.connectMs);
    // The time limit runs from the call: what is left of it is set when curl takes it.
    if (to.totalMs > 0) t.deadline = SteadyClock::now() + std::chrono::milliseconds(to.totalMs);
    // The game's requests are minutes apart: an idle connection kept between them only
    // holds a server worker (and dies in the phone's NAT anyway).
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string caFile = Settings::GetString("net.ca_file", "");
    if (!caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
    return true;
}

// Each answer costs the frame its connect, read and close: a cap on the transfers curl
// runs at once caps what one Poll can meet. The rest wait their turn, in a bounded queue.
void ReadLimits() {
    State& s = S();
    if (s.limitsRead) return;
    s.maxTransfers = std::max(1, Settings::GetInt("net.max_transfers", 6));
    s.maxWaiting = std::max(0, Settings::GetInt("net.max_waiting", 256));
    s.limitsRead = true;
}
int MaxTransfers() {
    ReadLimits();
    return S().maxTransfers;
}
int MaxWaiting() {
    ReadLimits();
    return S().maxWaiting;
}

// Hands a transfer to curl with what is left of its time; a failure goes to the ready list.
void Launch(State& s, const std::shared_ptr<Transfer>& t) {
    if (t->deadline != SteadyClock::time_point::max()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t->deadline - SteadyClock::now()).count();
        if (left <= 0) {
            t->ReleaseCurl();
            SetFailure(*t, NetError::Timeout, "no turn came within the time limit");
            s.ready.push_back({t, -1});
            return;
        }
        curl_easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
    }
    CURLMcode mc = curl_multi_add_handle(Multi(), t->easy);
    if (mc != CURLM_OK) {
        t->ReleaseCurl();
        SetFailure(*t, NetError::Other, curl_multi_strerror(mc));
        s.ready.push_back({t, -1});
        return;
    }
    t->inMulti = true;
    ++s.inMulti;
    if (t->capped) ++s.cappedInMulti;
}

bool Waits(const std::shared_ptr<Transfer>& t) { return t && !t->cancelled && t->easy && !t->inMulti; }
bool OnTheWay(const std::shared_ptr<Transfer>& t) { return t && !t->cancelled && t->inMulti; }

// Moves the queue and the report lanes on: waiting ones whose time ran out fail, the rest
// go to curl while there is room.
void Pump(State& s) {
    if (!s.waiting.empty()) {
        auto now = SteadyClock::now();
        for (auto it = s.waiting.begin(); it != s.waiting.end();) {
            auto& t = *it;
            if (!Waits(t)) {
                it = s.waiting.erase(it);
            } else if (t->deadline <= now) {
                t->ReleaseCurl();
                SetFailure(*t, NetError::Timeout, "no turn came within the time limit");
                s.ready.push_back({t, -1});
                it = s.waiting.erase(it);
            } else {
                ++it;
            }
        }
        int cap = MaxTransfers();
        while (s.cappedInMulti < cap && !s.waiting.empty()) {
            auto t = std::move(s.waiting.front());
            s.waiting.pop_front();
            Launch(s, t);
        }
    }
    for (auto it = s.reports.begin(); it != s.reports.end();) {
        State::Lane& lane = it->second;
        if (!OnTheWay(lane.onTheWay)) {
            lane.onTheWay = nullptr;
            if (Waits(lane.next)) {
                lane.onTheWay = std::move(lane.next);
                Launch(s, lane.onTheWay);
            }
            lane.next = nullptr;
        }
        if (!lane.onTheWay && !lane.next) it = s.reports.erase(it);
        else ++it;
    }
}

NetRequest Start(std::shared_ptr<Transfer> t) {
    State& s = S();
    Multi();
    if (t->kind != Kind::Http) {
        // A mail or an upload is one at a time and someone waits for it: it never waits its turn.
        s.live[t->id] = t;
        Launch(s, t);
        return NetRequest(t->id);
    }
    if (!t->reportKey.empty()) {
        State::Lane& lane = s.reports[t->reportKey];
        if (Waits(lane.next)) {
            auto old = std::move(lane.next);
            old->ReleaseCurl();
            SetFailure(*old, NetError::Replaced, "a newer report took its place");
            s.ready.push_back({old, -1});
        }
        s.live[t->id] = t;
        if (OnTheWay(lane.onTheWay)) {
            lane.next = t;
        } else {
            lane.onTheWay = t;
            Launch(s, t);
        }
        return NetRequest(t->id);
    }
    t->capped = true;
    if (static_cast<int>(s.waiting.size()) >= MaxWaiting() && s.cappedInMulti >= MaxTransfers())
        return FailAtStart(std::move(t), NetError::Busy,
                           "too many requests wait already (net.max_waiting " + std::to_string(MaxWaiting()) + ")");
    s.live[t->id] = t;
    // A turn free now is taken now; the queue is only walked by Poll.
    if (s.waiting.empty() && s.cappedInMulti < MaxTransfers()) Launch(s, t);
    else s.waiting.push_back(t);
    return NetRequest(t->id);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string Base64(std::string_view in) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        for (int k = 18; k >= 0; k -= 6) out += abc[(v >> k) & 63];
    }
    if (size_t rest = in.size() - i) {
        uint32_t v = uint8_t(in[i]) << 16;
        if (rest == 2) v |= uint8_t(in[i + 1]) << 8;
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += rest == 2 ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Quoted-printable keeps every line within SMTP's 998 bytes: a crash log is one long
// JSON line, and UTF-8 text passes servers that are not 8-bit clean.
std::string QuotedPrintable(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t col = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            bool last = i + 1 == line.size();
            bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
            std::string piece = literal ? std::string(1, char(c)) : std::string{'=', hex[c >> 4], hex[c & 15]};
            if (col + piece.size() > 75) {
                out += "=\r\n";
                col = 0;
            }
            out += piece;
            col += piece.size();
        }
        out += "\r\n";
        if (end == text.size()) break;
        start = end + 1;
    }
    return out;
}

std::string MailText(const MailRequest& m) {
    char date[64];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::snprintf(date, sizeof date, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    bool ascii = std::all_of(m.subject.begin(), m.subject.end(), [](char c) { return (unsigned char)c < 128; });
    std::string to;
    for (const auto& r : m.to) to += (to.empty() ? "" : ", ") + r;
    std::string text;
    text += std::string("Date: ") + date + "\r\n";
    text += "From: " + m.from + "\r\n";
    text += "To: " + to + "\r\n";
    text += "Subject: " + (ascii ? m.subject : "=?UTF-8?B?" + Base64(m.subject) + "?=") + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    text += QuotedPrintable(m.body);
    return text;
}

NetError KindOf(CURLcode rc) {
    switch (rc) {
        case CURLE_OPERATION_TIMEDOUT: return NetError::Timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return NetError::Connect;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM: return NetError::Tls;
        case CURLE_LOGIN_DENIED: return NetError::Login;
        case CURLE_READ_ERROR: return NetError::File;
        default: return NetError::Other;
    }
}

struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin&) const = default;
};

std::optional<Origin> OriginOf(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<Origin> out;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            Origin o{scheme, host, port};
            for (std::string* part : {&o.scheme, &o.host})
                std::transform(part->begin(), part->end(), part->begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            out = std::move(o);
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return out;
}

// An answer that sends the request elsewhere: follows it when the request may go there
// (true), or records why not. Redirects are ours to judge, so curl never follows one.
bool FollowRedirect(State& s, Transfer& t, CURLcode rc) {
    if (rc != CURLE_OK || t.kind != Kind::Http) return false;
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    if (code != 301 && code != 302 && code != 303 && code != 307 && code != 308) return false;
    char* location = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    if (!location || !*location) return false;
    std::string target = location;
    auto refuse = [&](std::string why) {
        t.refusedKind = NetError::Redirect;
        t.refusal = "a redirect (HTTP status " + std::to_string(code) + ") " + why + "; not followed";
        return false;
    };
    std::optional<Origin> from = OriginOf(t.url), to = OriginOf(target);
    if (!from || !to) return refuse("leads to an address that cannot be read");
    if (to->scheme != "http" && to->scheme != "https") return refuse("leads out of HTTP");
    // What went out under TLS never comes back in the clear.
    if (from->scheme == "https" && to->scheme != "https") return refuse("leaves TLS");
    if (t.sameHostRedirects && !(*to == *from)) return refuse("leads to another host");
    if (++t.redirects > kMaxRedirects) return refuse("is one too many");

    curl_multi_remove_handle(s.multi, t.easy);
    t.inMulti = false;
    --s.inMulti;
    if (t.capped) --s.cappedInMulti;
    t.url = target;
    curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
    // As browsers do: 303 always, and 301 and 302 after a POST, go on as a GET.
    if (t.post && (code == 301 || code == 302 || code == 303)) {
        t.post = false;
        curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
    }
    t.body.clear();
    t.headers.clear();
    t.tooLarge = false;
    t.errbuf[0] = 0;
    Launch(s, s.live.at(t.id));
    return true;
}

// Turns a finished curl transfer into its result and lets go of the curl handle.
void Finish(Transfer& t, CURLcode rc) {
    NetResult& r = t.result;
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    r.status = code;
    if (t.refusedKind != NetError::None) {
        SetFailure(t, t.refusedKind, t.refusal);
    } else if (rc != CURLE_OK) {
        // curl's text may quote what a server said.
        std::string why = t.tooLarge ? "the answer is larger than allowed"
                          : *t.errbuf ? Log::Escape(t.errbuf)
                                      : std::string(curl_easy_strerror(rc));
        SetFailure(t, t.tooLarge ? NetError::TooLarge : KindOf(rc), std::move(why));
    } else if (t.kind == Kind::Http && (code < 200 || code >= 300)) {
        SetFailure(t, NetError::Http, "HTTP status " + std::to_string(code));
    } else {
        r.ok = true;
    }
    r.body = std::move(t.body);
    r.headers = std::move(t.headers);
    t.ReleaseCurl();
}

// A request nobody waits for still tells its failure; a replaced report failed at nothing.
void Deliver(Transfer& t) {
    if (t.done) {
        t.done(t.result);
    } else if (!t.result.ok && t.result.errorKind != NetError::Replaced) {
        Log::Warning("Net: {}", t.result.error);
    }
}

}  // namespace

bool NetRequest::active() const { return m_id && S().live.count(m_id); }

void NetRequest::Cancel() {
    State& s = S();
    auto it = s.live.find(m_id);
    if (it == s.live.end()) return;
    auto t = it->second;
    s.live.erase(it);
    t->cancelled = true;
    t->ReleaseCurl();
}

namespace Net {

NetRequest Send(HttpRequest request, NetCompletion done, std::weak_ptr<const void> owner) {
    auto t = NewTransfer(Kind::Http, request.url, std::move(done), std::move(owner));
    bool post = request.method == "POST";
    if (!post && request.method != "GET")
        return FailAtStart(std::move(t), NetError::Other, "unsupported method " + request.method);
    if (!Prepare(*t, request.url, "http,https", ReadTimeouts(request.timeoutS, true)))
        return FailAtStart(std::move(t), NetError::Other, "cannot start an HTTP request");
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // FollowRedirect judges each one
    t->url = request.url;
    t->post = post;
    t->sameHostRedirects = request.sameHostRedirects;
    t->reportKey = std::move(request.reportKey);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    t->maxBody = request.maxBodyBytes;
    for (const auto& [name, value] : request.headers) {
        if (HasLineBreak(name) || HasLineBreak(value))
            return FailAtStart(std::move(t), NetError::Other, "a header holds a line break");
        t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
    }
    if (post) {
        // No "Expect: 100-continue" wait on larger bodies.
        t->headerList = curl_slist_append(t->headerList, "Expect:");
        t->outgoing = std::move(request.body);
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->outgoing.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->outgoing.size()));
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
    return Start(std::move(t));
}

NetRequest Get(std::string url, NetCompletion done, std::weak_ptr<const void> owner) {
    HttpRequest r;
    r.url = std::move(url);
    return Send(std::move(r), std::move(done), std::move(owner));
}

NetRequest Post(std::string url, std::string body, std::string contentType, NetCompletion done,
                std::weak_ptr<const void> owner) {
    HttpRequest r;
    r.method = "POST";
    r.url = std::move(url);
    r.body = std::move(body);
    if (!contentType.empty()) r.headers.emplace_back("Content-Type", std::move(contentType));
    return Send(std::move(r), std::move(done), std::move(owner));
}

NetRequest SendMail(MailRequest m, NetCompletion done, std::weak_ptr<const void> owner) {
    auto t = NewTransfer(Kind::Mail, m.url, std::move(done), std::move(owner));
    if (m.to.empty()) return FailAtStart(std::move(t), NetError::Other, "a mail needs a recipient");
    bool lineBreak = HasLineBreak(m.from) || HasLineBreak(m.subject);
    for (const auto& r : m.to) lineBreak = lineBreak || HasLineBreak(r);
    if (lineBreak) return FailAtStart(std::move(t), NetError::Other, "a mail address or subject holds a line break");
    if (!Prepare(*t, m.url, "smtp,smtps", ReadTimeouts(m.timeoutS, true)))
        return FailAtStart(std::move(t), NetError::Other, "cannot start a mail transfer");
    CURL* e = t->easy;
    // TLS or nothing: the login must never cross the network in the clear.
    curl_easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(e, CURLOPT_USERNAME, m.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, m.password.c_str());
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, ("<" + m.from + ">").c_str());
    for (const auto& r : m.to) t->recipients = curl_slist_append(t->recipients, ("<" + r + ">").c_str());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, t->recipients);
    t->outgoing = MailText(m);
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, OnReadText);
    curl_easy_setopt(e, CURLOPT_READDATA, t.get());
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(t->outgoing.size()));
    Log::Info("Net: sending mail through {}", t->logUrl);
    return Start(std::move(t));
}

NetRequest Upload(UploadRequest u, NetCompletion done, NetProgress progress, std::weak_ptr<const void> owner) {
    auto t = NewTransfer(Kind::Upload, u.url, std::move(done), std::move(owner));
    t->progress = std::move(progress);
    std::error_code ec;
    auto size = std::filesystem::file_size(u.file, ec);
    if (ec) return FailAtStart(std::move(t), NetError::File, "cannot read " + u.file.string() + ": " + ec.message());
    t->file = std::fopen(u.file.c_str(), "rb");
    if (!t->file) return FailAtStart(std::move(t), NetError::File, "cannot open " + u.file.string());
    t->fileSize = static_cast<curl_off_t>(size);
    if (!Prepare(*t, u.url, "ftp,ftps", ReadTimeouts(u.timeoutS, false)))
        return FailAtStart(std::move(t), NetError::Other, "cannot start an upload");
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(u.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // No total limit for a file of any size, but a server that stops answering or a
    // transfer that stalls ends after "net.timeout_s".
    long stallS = std::max(1L, static_cast<long>(Settings::GetFloat("net.timeout_s", 30.0f)));
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallS);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, stallS);
    curl_easy_setopt(e, CURLOPT_USERNAME, u.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, u.password.c_str());
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, OnReadFile);
    curl_easy_setopt(e, CURLOPT_READDATA, t.get());
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, t->fileSize);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    t->queuedPercent = t->enqueuedPercent = 0;  // the first report: the upload has begun
    Log::Info("Net: uploading {} to {}", u.file.filename().string(), t->logUrl);
    S().ready.push_back({t, 0});
    return Start(std::move(t));
}

void Poll() {
    State& s = S();
    s.limitsRead = false;
    for (auto& t : s.failedAtStart) s.ready.push_back({t, -1});
    s.failedAtStart.clear();

    Pump(s);
    if (s.multi && s.inMulti > 0) {
        int running = 0;
        CURLMcode mc = curl_multi_perform(s.multi, &running);
        if (mc != CURLM_OK) Log::Error("Net: the transfer engine failed: {}", curl_multi_strerror(mc));
        // Progress first, so that a report never follows its completion.
        for (auto& [id, t] : s.live) {
            if (!t->progress || !t->easy) continue;
            if (t->queuedPercent > t->enqueuedPercent) {
                t->enqueuedPercent = t->queuedPercent;
                s.ready.push_back({t, t->queuedPercent});
            }
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            CURLcode rc = msg->data.result;
            auto it = s.live.find(raw->id);
            if (it == s.live.end()) continue;
            auto t = it->second;
            if (FollowRedirect(s, *t, rc)) continue;
            Finish(*t, rc);
            if (t->kind == Kind::Upload && t->result.ok) s.ready.push_back({t, 100});
            s.ready.push_back({t, -1});
        }
        Pump(s);  // the turns and reports that just came free
    }

    // Callbacks may start, cancel or wait (a nested Poll takes from the same queue), destroy
    // owners or reset the engine (which bumps the generation and empties the queue).
    uint64_t generation = s.generation;
    while (!s.ready.empty() && s.generation == generation) {
        Delivery d = std::move(s.ready.front());
        s.ready.pop_front();
        Transfer& t = *d.t;
        if (d.percent >= 0) {
            // Each percentage once, ascending.
            if (t.Abandoned() || d.percent <= t.deliveredPercent) continue;
            t.deliveredPercent = d.percent;
            if (t.progress) t.progress(d.percent);
            continue;
        }
        if (t.cancelled) continue;
        s.live.erase(t.id);
        if (t.hasOwner && t.owner.expired()) continue;
        Deliver(t);
    }
}

bool WaitAll(float timeoutS) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::duration<float>(std::max(0.0f, timeoutS));
    State& s = S();
    for (;;) {
        Poll();
        if (s.live.empty()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        if (s.multi) curl_multi_poll(s.multi, nullptr, 0, static_cast<int>(std::min<long long>(left, 50)), nullptr);
    }
}

void CancelAll() {
    State& s = S();
    ++s.generation;
    auto live = std::move(s.live);
    s.live.clear();
    s.ready.clear();
    s.failedAtStart.clear();
    s.waiting.clear();
    s.reports.clear();
    s.limitsRead = false;
    for (auto& [id, t] : live) {
        t->cancelled = true;
        t->ReleaseCurl();
    }
}

int InFlight() { return static_cast<int>(S().live.size()); }

std::string UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string ScrubUrl(std::string_view url) {
    size_t scheme = url.find("://");
    size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == std::string_view::npos) hostEnd = url.size();
    size_t at = url.substr(hostStart, hostEnd - hostStart).rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, hostStart)) + std::string(url.substr(hostStart + at + 1));
}

}  // namespace Net
