/*
 * Sends events through the analytics calls and reads the written file back, checking the fields,
 * the default path, its permissions and what happens with bad text or an unusable path. Each test
 * gets its own temporary folder and a clock fixed at one instant, so timestamps can be compared
 * exactly. The clock provider and the output path are global, so TearDown clears both before it
 * deletes the folder.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "platform/analytics/Analytics.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = MakeTempDir("parrox-analytics");
        // A fatal failure in SetUp skips the test body. With an empty path the tests would
        // otherwise write relative to the working directory.
        ASSERT_FALSE(dir.empty());
        // 2024-05-01 12:34:56.789 UTC
        Clock::SetProvider([] {
            return Clock::TimePoint(std::chrono::milliseconds(1714566896789LL));
        });
    }
    void TearDown() override {
        Clock::SetProvider({});
        Analytics::SetFile({});
        fs::remove_all(dir);
    }
    // Blank lines are not skipped: parsing empty text throws, so the number of results is the
    // number of lines in the file.
    static std::vector<Json> Lines(const fs::path& file) {
        std::vector<Json> out;
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) out.push_back(Json::parse(line));  // throws if a line is not JSON
        return out;
    }
};

TEST_F(AnalyticsTest, EachEventIsOneJsonLine) {
    // The nested folder does not exist yet, so writing has to create it.
    fs::path file = dir / "nested" / "events.jsonl";
    Analytics::SetFile(file);
    Analytics::LevelStart("Stage_normal_0003", 12);
    Analytics::LevelFail("Stage_normal_0003", 12);
    Analytics::LevelComplete("关卡", 13);
    // One value of each kind: string, integer, float, bool and double. 0.25 and 1.5 are exact in
    // binary, so they come back unchanged.
    Analytics::CustomEvent("Pattern-3", {{"Pattern", "Stage_tuto_0001"}, {"step", 3}, {"ratio", 0.25f},
                                         {"fever", true}, {"height", 1.5}});
    Analytics::CustomEvent("Upgrade");
    Analytics::RewardedAdStart("revive");
    Analytics::RewardedAdComplete("revive");
    Analytics::SocialShare("stage-clear");

    auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 8u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"level_start", "Stage_normal_0003"}, {"level_fail", "Stage_normal_0003"}, {"level_complete", "关卡"},
        {"custom", "Pattern-3"}, {"custom", "Upgrade"}, {"rewarded_ad_start", "revive"},
        {"rewarded_ad_complete", "revive"}, {"social_share", "stage-clear"}};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["kind"], expected[i].first) << i;
        EXPECT_EQ(lines[i]["name"], expected[i].second) << i;
        EXPECT_EQ(lines[i]["time"], "2024-05-01T12:34:56.789Z") << i;
        // Params is an object even for events sent without parameters, such as Upgrade.
        EXPECT_TRUE(lines[i]["params"].is_object()) << i;
    }
    EXPECT_EQ(lines[0]["params"], Json({{"index", 12}}));
    EXPECT_EQ(lines[2]["params"], Json({{"index", 13}}));
    const Json& p = lines[3]["params"];
    EXPECT_EQ(p["Pattern"], "Stage_tuto_0001");
    // The type is checked separately because the library treats 3 and 3.0 as equal, so the
    // comparison below would not notice a float.
    EXPECT_TRUE(p["step"].is_number_integer());
    EXPECT_EQ(p["step"], 3);
    EXPECT_FLOAT_EQ(p["ratio"].get<float>(), 0.25f);
    EXPECT_EQ(p["fever"], true);
    EXPECT_FLOAT_EQ(p["height"].get<float>(), 1.5f);
    EXPECT_TRUE(lines[4]["params"].empty());

    // Parameters are written in the order given.
    std::ifstream in(file);
    std::string line;
    // The fourth line is the Pattern-3 event. Its raw text is searched because the parsed object
    // sorts its keys and so loses the written order.
    for (int i = 0; i < 4; ++i) std::getline(in, line);
    EXPECT_LT(line.find("\"Pattern\""), line.find("\"step\""));
    // Sorted keys would put fever before ratio, so this pair fails if the order given is not kept.
    EXPECT_LT(line.find("\"ratio\""), line.find("\"fever\""));
}

TEST_F(AnalyticsTest, DefaultFileIsInTheDataFolderAndAppends) {
    Paths::SetDataDir(dir / "data");  // not there yet
    // An empty path selects the default file, which is looked up under the data folder set just
    // before.
    Analytics::SetFile({});
    EXPECT_EQ(Analytics::File(), dir / "data" / "analytics.jsonl");
    Analytics::SocialShare("rank-share");
    Analytics::SocialShare("failed-gif");
    auto lines = Lines(dir / "data" / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["name"], "failed-gif");
    // The player's own: others on the machine cannot read what was played.
    namespace fs = std::filesystem;
    // The mask leaves only the read, write and execute bits, which must match exactly: 0700 for
    // the folder and 0600 for the file.
    EXPECT_EQ(fs::status(dir / "data").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(dir / "data" / "analytics.jsonl").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AnalyticsTest, TextThatIsNotUtf8StillGivesAJsonLine) {
    Analytics::SetFile(dir / "e.jsonl");
    // The byte FF never occurs in UTF-8, and C3 opens a two-byte character that is then missing
    // its second byte. By default the JSON library throws when it writes such text, so the writer
    // has to handle it. Only the kind is compared, not how the bad bytes come out.
    Analytics::CustomEvent(std::string("bad\xFF name"), {{"v", std::string("\xC3")}});
    auto lines = Lines(dir / "e.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "custom");
}

TEST_F(AnalyticsTest, WriteFailureWarnsOnceAndCarriesOn) {
    fs::create_directories(dir / "taken");
    Analytics::SetFile(dir / "taken");  // a folder: cannot be opened for writing
    int warnings = 0;
    // Filtering by level and path keeps unrelated messages out of the count. The callback holds a
    // reference to a local, so it must be unsubscribed before the test ends.
    int id = Log::Subscribe([&](const LogMessage& m) {
        if (m.level == LogLevel::Warning && m.message.find("taken") != std::string::npos) ++warnings;
    });
    Analytics::LevelStart("Stage_tuto_0001", 1);
    Analytics::LevelFail("Stage_tuto_0001", 1);
    Log::Unsubscribe(id);
    EXPECT_EQ(warnings, 1);

    // A working file afterwards gets its events.
    Analytics::SetFile(dir / "ok.jsonl");
    Analytics::LevelComplete("Stage_tuto_0001", 1);
    // One line, not three: the two events that failed earlier are not kept and written later.
    EXPECT_EQ(Lines(dir / "ok.jsonl").size(), 1u);
}

}  // namespace
