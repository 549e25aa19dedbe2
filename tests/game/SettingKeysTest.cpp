// The one table of known settings against the code that reads them: a key read by name
// and missing from the table would be warned about as unknown in every operator's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/SettingKeys.h"

namespace {

TEST(SettingKeysTest, EverySettingReadByNameIsInTheTableOfKnownKeys) {
    std::set<std::string> known;
    for (const Settings::Key& k : KnownSettingKeys()) known.insert(std::string(k.name));
    // A whole literal name as the first argument: names built from parts are checked where
    // they are built.
    const std::regex read(R"re(Settings::Get[A-Za-z]*\(\s*"([^"]+)"\s*[,)])re");
    std::set<std::string> unknown;
    int reads = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(PARROX_SOURCE_DIR) / "src")) {
        if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), read), end; it != end; ++it) {
            ++reads;
            if (!known.count((*it)[1].str())) unknown.insert((*it)[1].str() + " (" + e.path().filename().string() + ")");
        }
    }
    EXPECT_GT(reads, 30) << "the scan found too few reads to be looking at the game's sources";
    EXPECT_TRUE(unknown.empty()) << ::testing::PrintToString(unknown);
}

}  // namespace
