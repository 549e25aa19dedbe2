#pragma once
// Analytics events, one JSON object a line appended to "analytics.jsonl" in the
// data folder: {"time":"2024-05-01T12:00:00.000Z","kind":"level_start","name":"Stage_normal_0003","params":{"index":3}}
// Never throws and never stops the game: a failed write is logged once.
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct AnalyticsValue {
    std::variant<int, float, std::string, bool> value;
    AnalyticsValue(int v) : value(v) {}
    AnalyticsValue(float v) : value(v) {}
    AnalyticsValue(double v) : value(static_cast<float>(v)) {}
    AnalyticsValue(bool v) : value(v) {}
    AnalyticsValue(const char* v) : value(std::string(v)) {}
    AnalyticsValue(std::string v) : value(std::move(v)) {}
};

using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

namespace Analytics {

void LevelStart(std::string level, int index);
void LevelFail(std::string level, int index);
void LevelComplete(std::string level, int index);
// Parameters keep their order; a repeated name keeps its last value.
void CustomEvent(std::string name, const AnalyticsParams& params = {});
void RewardedAdStart(std::string placement);
void RewardedAdComplete(std::string placement);
void SocialShare(std::string name);

// Where the events go; an empty path restores the default (DataDir()/"analytics.jsonl").
void SetFile(std::filesystem::path path);
std::filesystem::path File();

}  // namespace Analytics
