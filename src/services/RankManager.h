#pragma once
// The client of the publisher's ranking server: record posts (fire-and-forget), the
// player's name on the server, and the all-time and daily boards. Plain HTTP GETs under
// "/api/rank/" of the publisher's address (setting "publisher.base_url"; empty: the
// ranking is off and every call answers as a failure at once).
//
// Callbacks run on the main thread, each once per awaited request. A caller that may go
// before the answer passes its LifeToken() as owner: the answer is then dropped.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/JsonDepth.h"

// The boards; the number is the record id sent to the server.
enum class ParroxRankType { STAGE = 0, COIN = 1, TOVIK_1 = 2, TOVIK_2 = 3, TOVIK_HELL_1 = 4, TOVIK_HELL_2 = 5 };
inline constexpr int kParroxRankTypeCount = 6;

// Always sent as its number.
enum class OrderBy { ASC = 0, DESC = 1 };

namespace LonvarSDK {

// The envelope of every reply of the publisher's servers.
struct NetJsonResponse {
    int errno_ = 0;  // "errno" on the wire; not interpreted
    std::string errstr;  // "SUCCESS" (exactly) or the error message
    // The payload: a text member as it is, a number as its decimal text, an object or
    // array as its JSON text; empty when absent or null.
    std::string info;

    bool IsSuccess() const { return errstr == "SUCCESS"; }
    // Nothing when the text is not a JSON object (or nests deeper than kMaxJsonDepth).
    static std::optional<NetJsonResponse> Parse(std::string_view text);
};

// Replies nest a few levels; deeper text is refused before parsing, so that nothing
// recursive ever walks it.
inline constexpr int kMaxJsonDepth = 64;

struct RankData {
    int rank = 0;
    std::string username;
    std::string recordvalue;
    friend bool operator==(const RankData&, const RankData&) = default;
};

// One board as the server sends it.
class ResponseQueryRank {
public:
    int recordid = 0;
    std::vector<RankData> recordarray;

    // From the object the board reply carries in "info"; nothing when it is no object or
    // a member has the wrong kind.
    static std::optional<ResponseQueryRank> FromJsonText(std::string_view text);
};

}  // namespace LonvarSDK

class RankManager {
public:
    using BoolResponse = std::function<void(bool)>;
    using RankResponse = std::function<void(bool, const LonvarSDK::ResponseQueryRank&)>;
    using RecordResponse = std::function<void(int)>;
    using Owner = std::weak_ptr<const void>;

    // The player's name on the server; empty until GetUserName or ModifyUserName succeeds.
    static const std::string& UserName();

    // Records go up with one order and the boards come down with the other.
    static OrderBy PostOrderOf(ParroxRankType type);
    static OrderBy QueryOrderOf(ParroxRankType type);

    // Sent and forgotten; nothing without a device id.
    static void SetBestRecord(int recordId, int recordValue, OrderBy orderBy);
    static void SetBestRecord(ParroxRankType type, int recordValue) {
        SetBestRecord(static_cast<int>(type), recordValue, PostOrderOf(type));
    }
    // Answers false at once without a device id.
    static void GetUserName(BoolResponse response, Owner owner = {});
    static void ModifyUserName(const std::string& n, BoolResponse response, Owner owner = {});
    // The board, empty unless the flag is true.
    static void QueryRank(int recordId, bool isDaily, RankResponse response, int count, OrderBy orderBy,
                          Owner owner = {});
    // The player's own record; 0 on any failure, an error reply included.
    static void QueryBestRecord(int recordId, bool isDaily, RecordResponse response, Owner owner = {});

    // Replies larger than this are a failure: a board of a few dozen rows is a few KB.
    static constexpr size_t kMaxReplyBytes = 1 << 20;

    // Process-wide state; tests that restart the engine clear it.
    static void ResetStaticStateForTests();
};
