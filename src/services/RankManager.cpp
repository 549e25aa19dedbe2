/*
 * Builds GET addresses for the ranking server, sends them and turns the replies into callbacks or,
 * for a posted record, at most a warning. A call takes its address from PlayerUrl, or from BaseUrl
 * for the boards, and ends at once when there is none. A reply passes through ReadReply and
 * ParseEnvelope, and the caller's callback then runs unless its owner has gone. The player's name,
 * the two ids and the logged-once flag live in one process-wide RankState.
 */
#include "services/RankManager.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <utility>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/net/Net.h"
#include "services/DorvoSDK.h"

using nlohmann::json;
using namespace LonvarSDK;

namespace {

struct RankState {
    std::string userName;
    std::string deviceId;  // kept once non-empty
    std::string gameId;    // kept once non-empty
    bool offLogged = false;
};

// A function-local static is built on first use, so nothing here depends on the start-up order of
// globals. The references that DeviceId, GameId and UserName return point into it and see later
// changes.
RankState& State() {
    static RankState s;
    return s;
}

// The publisher's address without a trailing slash; nothing (logged once) when unset.
std::optional<std::string> BaseUrl() {
    std::string base = Settings::GetString("publisher.base_url", "");
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (!base.empty()) return base;
    if (!State().offLogged) {
        State().offLogged = true;
        Log::Info("RankManager: no publisher address is set (publisher.base_url); the ranking is off");
    }
    return std::nullopt;
}

// While the SDK returns an empty id it is asked again on each call; the first non-empty answer is
// kept until ResetStaticStateForTests.
const std::string& DeviceId() {
    std::string& id = State().deviceId;
    if (id.empty()) id = DorvoSDK::GetUnicode();
    return id;
}

const std::string& GameId() {
    std::string& id = State().gameId;
    if (id.empty()) id = DorvoSDK::GetGameId();
    return id;
}

// Text is escaped so that a "&" or "=" in a player's name cannot split the query; numbers need no
// escaping. OrderBy is a scoped enum that does not convert to int by itself, hence its own
// overload.
std::string Enc(std::string_view v) { return Net::UrlEncode(v); }
std::string Enc(int v) { return std::to_string(v); }
std::string Enc(OrderBy o) { return std::to_string(static_cast<int>(o)); }

// A request about this player: the address with the game and device ids, or nothing
// when the ranking is off or the device has no id yet (then nothing is sent).
std::optional<std::string> PlayerUrl(std::string_view path) {
    auto base = BaseUrl();
    if (!base) return std::nullopt;
    const std::string& idfa = DeviceId();
    if (idfa.empty()) return std::nullopt;
    // The query is already open after this, so callers add their own parameters with "&".
    return *base + std::string(path) + "?gameid=" + Enc(GameId()) + "&idfa=" + Enc(idfa);
}

// Whether a caller gave an owner; a default token and a token of a dead owner both read
// as expired, only the first has no owner at all.
struct OwnerRef {
    RankManager::Owner token;
    bool given = false;
    // Two weak pointers share an owner when neither orders before the other. Comparing with an
    // empty token therefore tells a real owner from none, even after that owner has died. The
    // member token is declared before given, so it is already set when given is worked out from
    // it.
    explicit OwnerRef(RankManager::Owner t)
        : token(std::move(t)), given(token.owner_before(RankManager::Owner{}) || RankManager::Owner{}.owner_before(token)) {}
    // Without an owner this stays false, so such a callback is not dropped.
    bool Gone() const { return given && token.expired(); }
};

// Takes the whole text or nothing: "+15" gives 15, while "", "12a", "1.5" and "3000000000" (beyond
// a 32-bit int) give nothing. from_chars stops at the first foreign character, so it is the check
// of end against last that refuses "12a".
std::optional<int> ParseDecimalInt(std::string_view text) {
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;  // from_chars takes '-' only
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

// A string comes back without the quotes that dump() would add. A record sent as 42 or as "42"
// thus gives the same text, and QueryBestRecord reads either.
std::string InfoText(const json& info) {
    if (info.is_null()) return {};
    if (info.is_string()) return info.get<std::string>();
    return info.dump();  // numbers as decimal text, objects and arrays as JSON text
}

struct Envelope {
    NetJsonResponse response;
    json body;
};

// An errno or errstr of the wrong kind is ignored and keeps its default. A reply without a text
// errstr therefore still gives an envelope, but one whose IsSuccess() is false.
std::optional<Envelope> ParseEnvelope(std::string_view text) {
    if (!JsonDepthWithin(text, kMaxJsonDepth)) return std::nullopt;
    // With exceptions off, malformed text gives a discarded value instead of a throw; the next
    // line tests for it.
    json body = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (body.is_discarded() || !body.is_object()) return std::nullopt;
    Envelope e;
    if (auto it = body.find("errno"); it != body.end() && it->is_number_integer()) e.response.errno_ = it->get<int>();
    if (auto it = body.find("errstr"); it != body.end() && it->is_string()) e.response.errstr = it->get<std::string>();
    // A board stays an object: writing it out as text only to read it again costs a frame.
    if (auto it = body.find("info"); it != body.end() && !it->is_structured()) e.response.info = InfoText(*it);
    // Moved last, because the lookups above still read body.
    e.body = std::move(body);
    return e;
}

// The request as the log shows it: without the device id, which names the player.
std::string ForLog(std::string_view url) {
    std::string out(url);
    for (std::string key : {"?idfa=", "&idfa="}) {
        size_t at = out.find(key);
        if (at == std::string::npos) continue;
        size_t end = out.find('&', at + 1);
        // After "?" the "?" must stay and the next "&" goes: "?idfa=x&a=1" becomes "?a=1". In the
        // other case the leading "&" goes and the next one stays: "?gameid=7&idfa=x&a=1" becomes
        // "?gameid=7&a=1".
        if (key[0] == '?') out.erase(at + 1, end == std::string::npos ? std::string::npos : end - at);
        else out.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return out;
}

// The envelope of a reply, or why there is none.
std::optional<Envelope> ReadReply(const NetResult& r, const std::string& logUrl, std::string& failure) {
    // The failure text is written just when nothing is returned, and callers log when it is not
    // empty. A refusal by the server is still an envelope, so callers must test IsSuccess()
    // themselves.
    if (!r.ok) {
        failure = "the request failed: " + logUrl + ": " + r.reason;
        return std::nullopt;
    }
    auto e = ParseEnvelope(r.body);
    if (!e) failure = "the reply is not a JSON object";
    return e;
}

// All or nothing: one row of the wrong kind rejects the whole board, so no caller gets part of
// one. Absent members keep their defaults, and an absent or null recordarray gives a valid board
// without rows.
std::optional<ResponseQueryRank> BoardFromJson(const json& info) {
    if (!info.is_object()) return std::nullopt;
    ResponseQueryRank board;
    if (auto it = info.find("recordid"); it != info.end()) {
        if (!it->is_number_integer()) return std::nullopt;
        board.recordid = it->get<int>();
    }
    auto rows = info.find("recordarray");
    if (rows == info.end() || rows->is_null()) return board;
    if (!rows->is_array()) return std::nullopt;
    board.recordarray.reserve(rows->size());
    for (const json& row : *rows) {
        if (!row.is_object()) return std::nullopt;
        RankData d;
        if (auto it = row.find("rank"); it != row.end()) {
            if (!it->is_number_integer()) return std::nullopt;
            d.rank = it->get<int>();
        }
        if (auto it = row.find("username"); it != row.end()) {
            if (!it->is_string()) return std::nullopt;
            d.username = it->get<std::string>();
        }
        if (auto it = row.find("recordvalue"); it != row.end()) {
            // A server may send the value as a number; the panel formats text either way.
            if (it->is_string()) d.recordvalue = it->get<std::string>();
            else if (it->is_number_integer()) d.recordvalue = it->dump();
            else return std::nullopt;
        }
        board.recordarray.push_back(std::move(d));
    }
    return board;
}

// The one way out for the requests here, so the reply size limit applies to each of them.
NetRequest Get(std::string url, NetCompletion done) {
    HttpRequest req;
    req.url = std::move(url);
    req.maxBodyBytes = RankManager::kMaxReplyBytes;
    return Net::Send(std::move(req), std::move(done));
}

}  // namespace

namespace LonvarSDK {

std::optional<NetJsonResponse> NetJsonResponse::Parse(std::string_view text) {
    auto e = ParseEnvelope(text);
    if (!e) return std::nullopt;
    // ParseEnvelope leaves an object or array out of info; it becomes text only here, while
    // QueryRank reads it straight from the body.
    if (auto it = e->body.find("info"); it != e->body.end() && it->is_structured()) e->response.info = it->dump();
    return std::move(e->response);
}

std::optional<ResponseQueryRank> ResponseQueryRank::FromJsonText(std::string_view text) {
    // This text does not come through ParseEnvelope, so its depth has to be checked here as well.
    if (!JsonDepthWithin(text, kMaxJsonDepth)) return std::nullopt;
    json info = json::parse(text, nullptr, false);
    if (info.is_discarded()) return std::nullopt;
    return BoardFromJson(info);
}

}  // namespace LonvarSDK

const std::string& RankManager::UserName() { return State().userName; }

OrderBy RankManager::PostOrderOf(ParroxRankType type) {
    // Times are posted high-first so that the server keeps the lowest one.
    return type == ParroxRankType::TOVIK_2 || type == ParroxRankType::TOVIK_HELL_2 ? OrderBy::DESC : OrderBy::ASC;
}

OrderBy RankManager::QueryOrderOf(ParroxRankType type) {
    // The reverse of the post order: TOVIK_2 is posted with DESC (1) and queried with ASC (0),
    // STAGE the other way round.
    return PostOrderOf(type) == OrderBy::ASC ? OrderBy::DESC : OrderBy::ASC;
}

void RankManager::SetBestRecord(int recordId, int recordValue, OrderBy orderBy) {
    auto player = PlayerUrl("/api/rank/set");
    if (!player) return;
    std::string url = *player + "&recordid=" + Enc(recordId) + "&recordvalue=" + Enc(recordValue) + "&orderby=" + Enc(orderBy);
    // Nobody waits for a post; a lost one is only worth a warning.
    std::string logUrl = ForLog(url);
    Get(std::move(url), [recordId, logUrl](const NetResult& r) {
        std::string failure;
        auto e = ReadReply(r, logUrl, failure);
        // A failed request, an unreadable reply and a refusal all end in the one warning below;
        // failure stays empty only on success.
        if (e && !e->response.IsSuccess()) failure = "the server answered " + Log::Quote(e->response.errstr);
        if (!failure.empty()) Log::Warning("RankManager.SetBestRecord {}: the record is lost: {}", recordId, failure);
    });
}

void RankManager::GetUserName(BoolResponse response, Owner owner) {
    auto url = PlayerUrl("/api/rank/checkuser");
    if (!url) {
        if (response) response(false);
        return;
    }
    // Made before the address is moved into the request, as it cannot be read afterwards.
    std::string logUrl = ForLog(*url);
    // The completion can run after this call has returned, so it holds the callback, the owner and
    // the log text by value.
    Get(std::move(*url), [logUrl, response = std::move(response), who = OwnerRef(std::move(owner))](const NetResult& r) {
        std::string failure;
        bool ok = false;
        if (auto e = ReadReply(r, logUrl, failure)) {
            if (e->response.IsSuccess()) {
                // Stored even when the owner has gone, and before the callback runs, so a caller
                // told true can already read the name from UserName().
                State().userName = e->response.info;
                ok = true;
            } else {
                Log::Error("RankManager.GetUserName: {}", Log::Quote(e->response.errstr));
            }
        }
        if (response && !who.Gone()) response(ok);
        if (!failure.empty()) Log::Error("RankManager.GetUserName: {}", failure);
    });
}

void RankManager::ModifyUserName(const std::string& n, BoolResponse response, Owner owner) {
    auto url = PlayerUrl("/api/rank/username");
    if (!url) {
        if (response) response(false);
        return;
    }
    *url += "&newname=" + Enc(n);
    std::string logUrl = ForLog(*url);
    Get(std::move(*url), [n, logUrl, response = std::move(response), who = OwnerRef(std::move(owner))](const NetResult& r) {
        std::string failure;
        bool ok = false;
        if (auto e = ReadReply(r, logUrl, failure)) {
            if (e->response.IsSuccess()) {
                // The name that was asked for is stored; the reply's info is not used.
                State().userName = n;
                ok = true;
            } else {
                Log::Error("RankManager.ModifyUserName: {}", Log::Quote(e->response.errstr));
            }
        }
        if (response && !who.Gone()) response(ok);
        if (!failure.empty()) Log::Error("RankManager.ModifyUserName: {}", failure);
    });
}

void RankManager::QueryRank(int recordId, bool isDaily, RankResponse response, int count, OrderBy orderBy,
                            Owner owner) {
    // Uses BaseUrl rather than PlayerUrl: a board is not about one player, so it can be queried
    // without a device id.
    auto base = BaseUrl();
    if (!base) {
        if (response) response(false, ResponseQueryRank{});
        return;
    }
    std::string url = *base + "/api/rank/" + (isDaily ? "querydailyrecord" : "queryrecord") +
                      "?gameid=" + Enc(GameId()) + "&recordid=" + Enc(recordId) + "&orderby=" + Enc(orderBy) +
                      "&count=" + Enc(count);
    std::string logUrl = ForLog(url);
    Get(std::move(url), [logUrl, response = std::move(response), who = OwnerRef(std::move(owner))](const NetResult& r) {
        std::string failure;
        bool ok = false;
        ResponseQueryRank board;
        if (auto e = ReadReply(r, logUrl, failure)) {
            if (e->response.IsSuccess()) {
                auto info = e->body.find("info");
                // A success reply without info counts as a failure, whereas an info object without
                // rows is an empty board and reported as true.
                auto read = info == e->body.end() ? std::nullopt : BoardFromJson(*info);
                if (read) {
                    board = std::move(*read);
                    ok = true;
                } else {
                    failure = "the board in the reply is not an object of the expected members";
                }
            } else {
                Log::Error("RankManager.QueryRank: {}", Log::Quote(e->response.errstr));
            }
        }
        // The board is a local of this completion, so a callback must copy the rows it wants to
        // keep.
        if (response && !who.Gone()) response(ok, board);
        if (!failure.empty()) Log::Error("RankManager.QueryRank: {}", failure);
    });
}

void RankManager::QueryBestRecord(int recordId, bool isDaily, RecordResponse response, Owner owner) {
    auto url = PlayerUrl(isDaily ? "/api/rank/queryselfdailyrecord" : "/api/rank/queryselfrecord");
    if (!url) {
        if (response) response(0);
        return;
    }
    *url += "&recordid=" + Enc(recordId);
    std::string logUrl = ForLog(*url);
    Get(std::move(*url), [logUrl, response = std::move(response), who = OwnerRef(std::move(owner))](const NetResult& r) {
        std::string failure;
        int value = 0;
        if (auto e = ReadReply(r, logUrl, failure)) {
            if (!e->response.IsSuccess()) {
                // An error reply may still carry a number; it is no record.
                Log::Error("RankManager.QueryBestRecord: {}", Log::Quote(e->response.errstr));
            } else if (auto v = ParseDecimalInt(e->response.info)) {
                value = *v;
            } else {
                // Cut to 40 characters, because info can be nearly as long as the largest accepted
                // reply.
                failure = "the record in the reply is not a whole number: " + Log::Quote(e->response.info.substr(0, 40));
            }
        }
        // A stored record of 0 and a failure look the same to the caller; only the log tells them
        // apart.
        if (response && !who.Gone()) response(value);
        if (!failure.empty()) Log::Error("RankManager.QueryBestRecord: {}", failure);
    });
}

// Also forgets the cached ids and the logged-once flag, so the next call asks the SDK again and
// may repeat the notice.
void RankManager::ResetStaticStateForTests() { State() = RankState{}; }
