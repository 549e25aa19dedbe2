/*
 * Exercises Localization, whose terms and current language are static state shared by the tests.
 * Terms go in per language, from maps or from a CSV table, and come out for the current language:
 * a miss is nullopt from Translate and the term's own name from Get. The tests that switch
 * language go back to "Simplified Chinese" before they end, because the first expectation and the
 * table test count on it being current.
 */
#include <gtest/gtest.h>

#include "platform/locale/Localization.h"

#include <fstream>

#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

TEST(LocalizationTest, TranslatesInTheCurrentLanguage) {
    EXPECT_EQ(Localization::CurrentLanguage(), "Simplified Chinese");
    EXPECT_EQ(Localization::Translate("Lobby/Start"), std::nullopt);  // nothing loaded yet

    // The third load brings only Shop/Buy, yet Lobby/Start is still found below: loading merges
    // into the terms a language already has instead of replacing them.
    Localization::LoadTerms("Simplified Chinese", {{"Lobby/Start", "开始"}, {"Shop/Buy", "购买"}});
    Localization::LoadTerms("English", {{"Lobby/Start", "Start"}});
    Localization::LoadTerms("Simplified Chinese", {{"Shop/Buy", "买"}});  // a later load wins

    EXPECT_EQ(Localization::Translate("Lobby/Start"), "开始");
    EXPECT_EQ(Localization::Translate("Shop/Buy"), "买");
    // Term names are matched with their case.
    EXPECT_EQ(Localization::Translate("lobby/start"), std::nullopt);

    Localization::SetCurrentLanguage("English");
    EXPECT_EQ(Localization::CurrentLanguage(), "English");
    EXPECT_EQ(Localization::Translate("Lobby/Start"), "Start");
    EXPECT_EQ(Localization::Translate("Shop/Buy"), std::nullopt);  // no fallback to another language

    // A language without any loaded terms can be made current; its lookups just miss.
    Localization::SetCurrentLanguage("Korean");
    EXPECT_EQ(Localization::Translate("Lobby/Start"), std::nullopt);
    Localization::SetCurrentLanguage("Simplified Chinese");
}


// The stream is a temporary, closed at the end of the statement, so the file is complete before a
// test loads it. Binary mode keeps the line ends as written.
void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

TEST(LocalizationTest, TermTableFillsEveryLanguageAndSkipsNotesAndEmptyCells) {
    const auto dir = MakeTempDir("terms");
    const auto file = dir / "terms.csv";
    // The quotes in the T/Lines row keep a line break and a comma inside their cells, so its two
    // physical lines are one row.
    WriteFile(file,
              "Term,Simplified Chinese,English,Note\n"
              "T/Hello,你好,Hello,a greeting\n"
              "T/Only,只有中文,,no English yet\n"
              "T/Lines,\"第一行\n第二行\",\"one, two\",\n");
    ASSERT_TRUE(Localization::LoadTable(file));
    EXPECT_EQ(Localization::Get("T/Hello"), "你好");
    EXPECT_EQ(Localization::Get("T/Lines"), "第一行\n第二行");
    Localization::SetCurrentLanguage("English");
    EXPECT_EQ(Localization::Get("T/Lines"), "one, two");
    EXPECT_EQ(Localization::Translate("T/Only"), std::nullopt);  // an empty cell is no translation
    EXPECT_EQ(Localization::Get("T/Only"), "T/Only");
    Localization::SetCurrentLanguage("Note");
    EXPECT_EQ(Localization::Translate("T/Hello"), std::nullopt);  // the note column is no language
    Localization::SetCurrentLanguage("Simplified Chinese");
}

TEST(LocalizationTest, BadTablesAreRefusedWithTheirReason) {
    const auto dir = MakeTempDir("terms");
    // An empty text, unlike a null one, stands for a generated table: a 13-byte header and 17 MiB
    // of 'a', 17825805 bytes against the limit of 16777216.
    struct Case {
        const char* name;
        const char* text;  // null: no file at all
        const char* reason;
    } cases[] = {
        {"missing", nullptr, "Cannot read"},
        {"no term column", "Key,English\nA,a\n", "\"Term\""},
        {"broken quotes", "Term,English\nA,\"open\n", "line"},
        {"above 16 MiB", "", "too big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / (std::string(c.name) + ".csv");
        // A table too big to be one of ours is refused before it is read into memory.
        if (c.text) WriteFile(file, *c.text ? std::string(c.text) : "Term,English\n" + std::string(17u << 20, 'a'));
        Status st = Localization::LoadTable(file);
        ASSERT_FALSE(st);
        EXPECT_NE(st.error().find(c.reason), std::string::npos) << st.error();
        EXPECT_NE(st.error().find(file.string()), std::string::npos) << st.error();
    }
}

TEST(LocalizationTest, MissingTermShowsItsNameAndWarnsOnce) {
    LogCapture capture;
    EXPECT_EQ(Localization::Get("T/NeverWritten"), "T/NeverWritten");
    EXPECT_EQ(Localization::Get("T/NeverWritten"), "T/NeverWritten");
    // Both lookups miss, but one warning is logged. The name is used by no other test here, which
    // could otherwise have used up the warning.
    EXPECT_EQ(capture.Count(LogLevel::Warning, {"T/NeverWritten"}), 1);
}

}  // namespace
