#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/base/Paths.h"
#include "platform/format/Format.h"
#include "platform/sheets/Csv.h"
#include "screens/ScriptLocalization.h"
#include "support/LogCapture.h"

namespace {

class ScriptLocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::SetStreamingAssetsDir(PARROX_BINARY_DIR "/assets");
        ASSERT_TRUE(Localization::LoadTable(Paths::StreamingAssetsDir() / "locale" / "terms.csv"));
        Localization::SetCurrentLanguage("Simplified Chinese");
    }
    void TearDown() override { Localization::SetCurrentLanguage("Simplified Chinese"); }
};

std::set<int> Placeholders(const std::string& text) {
    std::set<int> out;
    static const std::regex item(R"(\{(\d+)\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it)
        out.insert(std::stoi((*it)[1]));
    return out;
}

struct Term {
    const char* name;
    std::function<std::string()> read;
    int arguments;  // the placeholders {0}..{n-1} every translation must carry
};

const std::vector<Term>& Terms() {
    static const std::vector<Term> terms = {
        {"MAX", ScriptLocalization::MAX, 0},
        {"PER_HOUR", ScriptLocalization::PER_HOUR, 1},
        {"TovikLimitedLength", ScriptLocalization::TovikLimitedLength, 1},
        {"UIEpic", ScriptLocalization::UIEpic, 0},
        {"UIRare", ScriptLocalization::UIRare, 0},
        {"TovikModeBtn", ScriptLocalization::TovikModeBtn, 0},
        {"GameOver_TovikLimitedHeight", ScriptLocalization::GameOver_TovikLimitedHeight, 2},
        {"tovikTimeLimitedBtnMaxHeight", ScriptLocalization::tovikTimeLimitedBtnMaxHeight, 1},
        {"GameOver_TovikLimitedNewRecord", ScriptLocalization::GameOver_TovikLimitedNewRecord, 1},
        {"TovikKeepingTime", ScriptLocalization::TovikKeepingTime, 2},
        {"GameOver_TovikKeeptime", ScriptLocalization::GameOver_TovikKeeptime, 3},
        {"UITovikClear", ScriptLocalization::UITovikClear, 0},
        {"UIStageClear", ScriptLocalization::UIStageClear, 0},
        {"UITovikCleartimekeeping", ScriptLocalization::UITovikCleartimekeeping, 2},
        {"TovikBestTime", ScriptLocalization::TovikBestTime, 2},
    };
    return terms;
}

TEST_F(ScriptLocalizationTest, EveryAccessorReadsItsOwnTermWithItsPlaceholdersInBothLanguages) {
    for (const char* language : {"Simplified Chinese", "English"}) {
        Localization::SetCurrentLanguage(language);
        for (const Term& t : Terms()) {
            SCOPED_TRACE(std::string(language) + " " + t.name);
            const std::optional<std::string> stored = Localization::Translate(t.name);
            ASSERT_TRUE(stored.has_value()) << "untranslated";
            EXPECT_EQ(t.read(), *stored);  // the term spelled as the accessor, lower-case start included
            std::set<int> want;
            for (int i = 0; i < t.arguments; ++i) want.insert(i);
            EXPECT_EQ(Placeholders(*stored), want);
        }
    }
}

TEST_F(ScriptLocalizationTest, ALanguageChangeShowsOnTheNextRead) {
    const std::string chinese = ScriptLocalization::UIStageClear();
    Localization::SetCurrentLanguage("English");
    EXPECT_EQ(ScriptLocalization::UIStageClear(), "STAGE CLEAR");
    Localization::SetCurrentLanguage("Simplified Chinese");
    EXPECT_EQ(ScriptLocalization::UIStageClear(), chinese);
    EXPECT_EQ(chinese, "关卡完成");
}

TEST_F(ScriptLocalizationTest, ATranslationWithMorePlaceholdersThanArgumentsComesBackWhole) {
    // A translator's slip must not take the screen down: the pattern shows as written.
    LogCapture capture;
    const std::string pattern = ScriptLocalization::GameOver_TovikKeeptime();
    EXPECT_EQ(Format::Composite(pattern, "01", "15"), pattern);
    EXPECT_EQ(capture.At(LogLevel::Error).size(), 1u);
}

TEST_F(ScriptLocalizationTest, EveryShippedTermHasItsChineseText) {
    // The game shows Chinese; a row without it would show the term's name on screen.
    std::ifstream in(Paths::StreamingAssetsDir() / "locale" / "terms.csv", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    Result<CsvTable> table = ParseCsv(ss.str());
    ASSERT_TRUE(table);
    ASSERT_GE(table->header.size(), 2u);
    ASSERT_EQ(table->header[1], "Simplified Chinese");
    ASSERT_FALSE(table->rows.empty());
    for (const auto& row : table->rows) {
        ASSERT_FALSE(row.empty());
        EXPECT_TRUE(row.size() > 1 && !row[1].empty()) << row[0];
    }
}

}  // namespace
