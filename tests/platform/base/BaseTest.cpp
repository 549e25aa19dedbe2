/*
 * Checks the seeded random source, the layering of two settings files and the escaping of text for
 * the log. The settings test clears the shared store around its loads, keeps its files in a
 * temporary folder named by process id, and removes that folder at the end. Log errors are counted
 * through a subscription that lives just for the failing load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Settings.h"

TEST(RandomTest, IntRangesExcludeTopFloatRangesIncludeBothEnds) {
    Random::InitState(7);
    std::set<int> ints;
    // With 20000 draws over four values, each value is practically certain to turn up, so the set
    // comparison below shows that 0 and 3 are reached and that 4 never came.
    for (int i = 0; i < 20000; ++i) {
        ints.insert(Random::Range(0, 4));
        float f = Random::Range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(ints, (std::set<int>{0, 1, 2, 3}));
    // Equal ends leave no value below the top to pick, and the shared end itself comes back.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(RandomTest, SeedRepeats) {
    Random::InitState(123);
    std::vector<int> a;
    for (int i = 0; i < 10; ++i) a.push_back(Random::Range(0, 1000));
    // Seeding again with the same number restarts the sequence, so the next ten draws must equal
    // the first ten.
    Random::InitState(123);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(0, 1000), a[i]);
}

TEST(SettingsTest, OverrideFileWinsAndBadFileIsSkippedWithError) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("px_settings_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "defaults.json") << R"({"net":{"host":"a.example","port":80},"flag":true})";
    // The override names net.host but not net.port, so reading port 80 below shows that groups are
    // merged key by key, not replaced whole.
    std::ofstream(dir / "override.json") << R"({"net":{"host":"b.example"},"ids":[{"n":"一"}]})";
    Settings::Clear();
    Settings::Load(dir / "defaults.json", dir / "override.json");
    EXPECT_EQ(Settings::GetString("net.host", ""), "b.example");
    EXPECT_EQ(Settings::GetInt("net.port", 0), 80);
    EXPECT_TRUE(Settings::GetBool("flag", false));
    EXPECT_EQ(Settings::GetInt("net.missing", 5), 5);
    EXPECT_EQ(Settings::GetInt("net.host", 5), 5);  // wrong type reads the fallback
    EXPECT_EQ(Settings::GetJsonText("ids"), R"([{"n":"一"}])");  // lists come whole, as JSON
    EXPECT_EQ(Settings::GetJsonText("net.port"), "80");
    EXPECT_EQ(Settings::GetJsonText("none"), "");

    std::ofstream(dir / "broken.json") << "{not json";
    int errors = 0;
    // The comparison adds 1 for an error and 0 for other levels.
    int id = Log::Subscribe([&](const LogMessage& m) { errors += m.level == LogLevel::Error; });
    Settings::Clear();
    Settings::Load(dir / "broken.json", dir / "none.json");
    // The callback holds a reference to the local counter, so it must be gone before the counter
    // is.
    Log::Unsubscribe(id);
    // The one error belongs to the broken file; the absent second file adds none.
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(Settings::Has("net"));
    Settings::Clear();
    fs::remove_all(dir);
}

TEST(LogTest, OutsideTextIsEscapedSoItCannotForgeLinesOrDriveTheTerminal) {
    struct Case {
        // Held as std::string so that the embedded nul survives: the case built with length 12
        // keeps its tab and delete characters too.
        std::string in, escaped;
    } cases[] = {
        {"plain 骑士 text", "plain 骑士 text"},
        {"two\nlines\r\n", "two\\nlines\\r\\n"},
        {"\x1b[2J\x1b[H", "\\x1B[2J\\x1B[H"},
        {std::string("nul\0tab\tdel\x7f", 12), "nul\\x00tab\\tdel\\x7F"},
        {"back\\slash \"quoted\"", "back\\\\slash \"quoted\""},
        {"c1 \xC2\x9B" "31m nbsp \xC2\xA0", "c1 \\u009B31m nbsp \xC2\xA0"},  // CSI is a control; no-break space is text
        {"cut \xE9\xAA", "cut \\xE9\\xAA"},                                // half a character
        {"overlong \xC0\xAF surrogate \xED\xA0\x80", "overlong \\xC0\\xAF surrogate \\xED\\xA0\\x80"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Log::Escape(c.in), c.escaped) << c.in;
    }
    // Quote also escapes the double quotes inside the text, which Escape leaves as they are.
    EXPECT_EQ(Log::Quote("say \"hi\"\n"), "\"say \\\"hi\\\"\\n\"");
    EXPECT_EQ(Log::Quote(""), "\"\"");
}
