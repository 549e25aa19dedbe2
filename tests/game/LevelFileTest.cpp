// Level files: the bytes the editor leaves, what readers accept and refuse, the label
// rule and the editor's load list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameTestFixture.h"
#include "platform/save/SaveFile.h"
#include "stage/AssetBundleManager.h"
#include "stage/LevelDataMgr.h"

namespace fs = std::filesystem;

namespace {

// The three-block level of the format's example: wall, wall with a moving ladder, the
// foothold; an archer firing after 1.5 s and 0.8 s.
const std::string kExampleBytes =
    R"({"listLabel":{"__type":"List<int32>","value":[0,3]},)"
    R"("listLadderCategory":{"__type":"List<LADDER_CATEGORY>","value":[0,1,0]},)"
    R"("listCastleCategory":{"__type":"List<CASTLE_CATEGORY>","value":[0,0,3]},)"
    R"("EnemyData":{"__type":"EnemyData","value":{"m_category":0,"m_listFirePattern":[1.5,0.8]}},)"
    R"("iTowerHeight":{"__type":"int32","value":3}})";

// Binary mode keeps line endings as they are on disk, so callers can compare bytes. A file that
// does not open gives an empty string and no error, so a comparison with expected text is what
// exposes a missing file.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole file and creates the folders above it, so a test can place a level before any
// save has made the level folder.
void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The stream is a temporary that dies at the end of this statement, which flushes and closes
    // the file. The manager can read the complete text as soon as the helper returns.
    std::ofstream(p, std::ios::binary) << text;
}

// Gives each test its own freshly fetched manager and a level folder below the fixture's data
// directory. The helpers build levels through the manager's editing calls, the same ones the tests
// exercise, while ReadText and WriteText go round the manager to see or plant the raw bytes.
class LevelFileTest : public GameTestFixture {
protected:
    // The base class goes first because the lines after it use m_dataDir. The asset path is set
    // before the managers are reset and fetched, so the instance under test starts with that path
    // in place. A failed assertion here makes gtest skip the test body.
    void SetUp() override {
        GameTestFixture::SetUp();
        // No shipped levels: these tests are about files.
        Paths::SetStreamingAssetsDir(m_dataDir / "no-assets");
        ResetManagers<LevelDataMgr, AssetBundleManager>();
        mgr = Singleton<LevelDataMgr>::getInstance();
        ASSERT_NE(mgr, nullptr);
    }
    // Runs in the opposite order to SetUp: the managers are reset while the base fixture is still
    // set up, and only then does the base clean up.
    void TearDown() override {
        ResetManagers<LevelDataMgr, AssetBundleManager>();
        GameTestFixture::TearDown();
    }

    // Only composes the path and creates nothing. Several tests rely on that when they check that
    // a refused save left no folder behind.
    fs::path Stages() const { return m_dataDir / "Parrox" / "Stages"; }

    // Leaves exactly one current level, built from the arguments. The height is set independently
    // of the list lengths, so a caller can build a level whose parts disagree, such as height 3
    // with two blocks. Labels are not set here; a saved file gets them from the save itself.
    void NewLevel(int height, std::vector<CASTLE_CATEGORY> castles, std::vector<LADDER_CATEGORY> ladders,
                  std::optional<EnemyData> enemy) {
        // Clearing first makes the helper repeatable: loops call it once per case and then look at
        // index 0 of the selection.
        mgr->DeleteLevelData();
        mgr->InitOneLevelData();
        mgr->Set_TowerHeight(height);
        mgr->SetCastleCategoryList(std::move(castles));
        mgr->SetLadderCategoryList(std::move(ladders));
        // Without an enemy the call is left out altogether, and the level then saves with a null
        // "EnemyData" value.
        if (enemy) mgr->AddEnemyData(*enemy);
    }

    // The in-memory counterpart of kExampleBytes. Change one and the other must follow: ARCHER is
    // the 0 in m_category, MOVE the 1 in the ladder list and FOOTHOLD the 3 in the castle list.
    void NewExampleLevel() {
        NewLevel(3, {CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::FOOTHOLD},
                 {LADDER_CATEGORY::NORMAL, LADDER_CATEGORY::MOVE, LADDER_CATEGORY::NORMAL},
                 EnemyData{ENEMY_CATEGORY::ARCHER, std::vector<float>{1.5f, 0.8f}});
    }

    // Borrowed from the singleton and fetched again in SetUp for each test, so nothing here
    // deletes it.
    LevelDataMgr* mgr = nullptr;
};

// Pins the exact bytes of a save, so a change of key order, number format or spacing shows up here
// even when the readers would still accept the file.
TEST_F(LevelFileTest, SavedExampleHasTheKeysInReverseSavingOrderWithoutWhiteSpace) {
    LogCapture log;
    NewExampleLevel();
    mgr->SaveLevel("Stage_example");

    // The "listLabel" value [0,3] was never set by the test. The save derives it: 0 for the
    // archer, 3 for the moving ladder.
    EXPECT_EQ(ReadText(Stages() / "Stage_example.txt"), kExampleBytes);
    // A leftover with this suffix would lie in the level folder beside the real levels.
    EXPECT_FALSE(fs::exists(Stages() / "Stage_example.txt.tmp"));
    // The message is compared whole, including its spelling and the forward slashes after the data
    // directory, so rewording it in the manager breaks this test.
    EXPECT_TRUE(log.Has(LogLevel::Log, "Succesfully saved level at <" + m_dataDir.string() +
                                           "/Parrox/Stages/Stage_example.txt>"));
}

// Checks one SaveLevel against two yardsticks: the file that separate SaveKey calls produce from
// the same starting text, and a literal string. The first ties the two ways of saving together,
// the second fixes what both must give.
TEST_F(LevelFileTest, SaveOverAFileWithForeignKeysMatchesFiveSingleKeySavesAndKeepsThem) {
    const std::string earlier =
        "{\"note\": {\"__type\":\"string\", \"value\":\"keep me\"},\n"
        " \"iTowerHeight\":{\"__type\":\"int32\",\"value\":9},\"extra\":{\"value\":[1, 2]}}";
    // Both files start from identical text, so a difference at the end can only come from the way
    // they were saved.
    WriteText(Stages() / "Stage_old.txt", earlier);
    WriteText(m_dataDir / "reference.txt", earlier);

    // What the five saves of one key each would leave, one after the other.
    const fs::path ref = m_dataDir / "reference.txt";
    // The order of these calls matters. Each saved key ends up in front of the earlier ones, so
    // the height, saved first, comes last of the five, and listLabel, saved last, opens the file.
    // The old height of 9 is replaced and loses its place between the foreign keys.
    ASSERT_TRUE(SaveKey(ref, "iTowerHeight", "int32", int32_t{3}).ok());
    ASSERT_TRUE(SaveKey(ref, "EnemyData", "EnemyData",
                        std::optional<EnemyData>(EnemyData{ENEMY_CATEGORY::ARCHER, std::vector<float>{1.5f, 0.8f}}))
                    .ok());
    ASSERT_TRUE(SaveKey(ref, "listCastleCategory", "List<CASTLE_CATEGORY>",
                        std::vector<CASTLE_CATEGORY>{CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::CASTLE,
                                                     CASTLE_CATEGORY::FOOTHOLD})
                    .ok());
    ASSERT_TRUE(SaveKey(ref, "listLadderCategory", "List<LADDER_CATEGORY>",
                        std::vector<LADDER_CATEGORY>{LADDER_CATEGORY::NORMAL, LADDER_CATEGORY::MOVE,
                                                     LADDER_CATEGORY::NORMAL})
                    .ok());
    ASSERT_TRUE(SaveKey(ref, "listLabel", "List<int32>", std::vector<int32_t>{0, 3}).ok());

    NewExampleLevel();
    mgr->SaveLevel("Stage_old");

    const std::string saved = ReadText(Stages() / "Stage_old.txt");
    EXPECT_EQ(saved, ReadText(ref));
    // The example without its closing brace, followed by the foreign keys in their old order.
    // Spacing between tokens goes, so [1, 2] becomes [1,2], but the space inside the string "keep
    // me" stays.
    EXPECT_EQ(saved, kExampleBytes.substr(0, kExampleBytes.size() - 1) +
                         R"(,"note":{"__type":"string","value":"keep me"},"extra":{"value":[1,2]}})");
}

// Takes each form of enemy through a save and a load, and also looks at the text between the two,
// so that a writer and a reader sharing the same mistake would not pass unnoticed.
TEST_F(LevelFileTest, SavedLevelsLoadBackAsTheyWere) {
    struct Case {
        const char* name;
        std::optional<EnemyData> enemy;
        const char* enemyText;  // as it stands in the file
    };
    // A missing pattern and an empty one are different states and must stay so: the first is
    // written as null, the second as []. Whole numbers lose their fraction, so 100.0f is written
    // as 100.
    const Case cases[] = {
        {"Stage_pattern", EnemyData{ENEMY_CATEGORY::CANNON, std::vector<float>{1.25f, 100.0f, 0.5f}},
         R"("value":{"m_category":2,"m_listFirePattern":[1.25,100,0.5]})"},
        {"Stage_random", EnemyData{ENEMY_CATEGORY::BULKY, std::nullopt}, R"("value":{"m_category":1,"m_listFirePattern":null})"},
        {"Stage_emptypattern", EnemyData{ENEMY_CATEGORY::ARCHER, std::vector<float>{}},
         R"("value":{"m_category":0,"m_listFirePattern":[]})"},
        {"Stage_noenemy", std::nullopt, R"("EnemyData":{"__type":"EnemyData","value":null})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewLevel(4, {CASTLE_CATEGORY::SPEAR, CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::ROLLER, CASTLE_CATEGORY::FOOTHOLD},
                 {LADDER_CATEGORY::NORMAL, LADDER_CATEGORY::NORMAL, LADDER_CATEGORY::MOVE, LADDER_CATEGORY::NORMAL},
                 c.enemy);
        mgr->SaveLevel(c.name);
        EXPECT_NE(ReadText(Stages() / (std::string(c.name) + ".txt")).find(c.enemyText), std::string::npos);

        LogCapture log;
        // The saved level is still current at this point. Dropping it makes sure that the values
        // checked below come from the file.
        mgr->DeleteLevelData();
        mgr->LoadLevel(c.name);
        ASSERT_EQ(mgr->m_cur_levelData.size(), 1u);
        const LevelData& level = *mgr->m_cur_levelData[0];
        // A level opened with LoadLevel carries no name, whereas ReturnLevel fills in the file
        // name, as the tests of ReturnLevel show.
        EXPECT_EQ(level.m_strName, "");
        EXPECT_EQ(level.m_iTowerHeight, 4);
        EXPECT_EQ(level.m_listCastleCategory,
                  (std::vector<CASTLE_CATEGORY>{CASTLE_CATEGORY::SPEAR, CASTLE_CATEGORY::CASTLE,
                                                CASTLE_CATEGORY::ROLLER, CASTLE_CATEGORY::FOOTHOLD}));
        EXPECT_EQ(level.m_listLadderCategory,
                  (std::vector<LADDER_CATEGORY>{LADDER_CATEGORY::NORMAL, LADDER_CATEGORY::NORMAL,
                                                LADDER_CATEGORY::MOVE, LADDER_CATEGORY::NORMAL}));
        // Asserts rather than expects, because the block below dereferences the pointer whenever
        // the case has an enemy.
        ASSERT_EQ(level.m_enemyData != nullptr, c.enemy.has_value());
        // The blocks and ladders are the same in every case and give 3 for the moving ladder, 4
        // for the spear and 5 for the roller. An enemy puts its own category number in front, so
        // the cannon case expects 2, 3, 4, 5.
        std::vector<int32_t> labels{3, 4, 5};
        if (c.enemy) {
            EXPECT_EQ(level.m_enemyData->m_category, c.enemy->m_category);
            EXPECT_EQ(level.m_enemyData->m_listFirePattern, c.enemy->m_listFirePattern);
            labels.insert(labels.begin(), static_cast<int32_t>(c.enemy->m_category));
        }
        EXPECT_EQ(level.m_listLabel, labels);
        EXPECT_TRUE(log.Has(LogLevel::Log, "Succesfully loaded level at <" + m_dataDir.string() + "/Parrox/Stages/" +
                                               c.name + ".txt>"));
    }
}

// Uses the compact example as the baseline for a spaced copy of the same data, then reads a file
// with only the bare essentials. ReturnLevel takes the name with its extension, unlike SaveLevel
// and LoadLevel, which add ".txt" themselves.
TEST_F(LevelFileTest, ReadersSkipWhiteSpaceTagsAndUnknownMembers) {
    WriteText(Stages() / "Stage_compact.txt", kExampleBytes);
    WriteText(Stages() / "Stage_spaced.txt",
              "{\n\t\"listLabel\" : { \"__type\" : \"List<int32>\" , \"value\" : [ 0 , 3 ] } ,\r\n"
              "  \"listLadderCategory\":{\"__type\":\"List<LADDER_CATEGORY>\",\"value\":[0, 1, 0]},\n"
              "  \"listCastleCategory\":{\"__type\":\"List<CASTLE_CATEGORY>\",\"value\":[ 0,0,3 ]},\n"
              "  \"EnemyData\":{\"__type\":\"EnemyData\",\"value\":{ \"m_category\" : 0 , "
              "\"m_listFirePattern\" : [ 1.5 , 0.8 ] } },\n"
              "  \"iTowerHeight\" : { \"__type\" : \"int32\" , \"value\" : 3 }\n}\n");
    // Keys in another order, no tags, a foreign key, the enemy's members reordered, one
    // unknown and the pattern missing.
    WriteText(Stages() / "Stage_loose.txt",
              R"({"iTowerHeight":{"value":3},"foreign":{"value":{"a":[1]}},)"
              R"("EnemyData":{"value":{"m_speed":7,"m_category":1}},)"
              R"("listCastleCategory":{"value":[0,0,3]},"listLadderCategory":{"value":[0,1,0]},)"
              R"("listLabel":{"value":[1,3]}})");

    LevelDataPtr compact = mgr->ReturnLevel("Stage_compact.txt");
    LevelDataPtr spaced = mgr->ReturnLevel("Stage_spaced.txt");
    LevelDataPtr loose = mgr->ReturnLevel("Stage_loose.txt");
    // One failed read would make the member accesses below dereference null, so the test stops
    // here.
    ASSERT_TRUE(compact && spaced && loose);

    EXPECT_EQ(spaced->m_strName, "Stage_spaced.txt");
    EXPECT_EQ(spaced->m_iTowerHeight, compact->m_iTowerHeight);
    EXPECT_EQ(spaced->m_listCastleCategory, compact->m_listCastleCategory);
    EXPECT_EQ(spaced->m_listLadderCategory, compact->m_listLadderCategory);
    EXPECT_EQ(spaced->m_listLabel, compact->m_listLabel);
    ASSERT_TRUE(spaced->m_enemyData && compact->m_enemyData);
    EXPECT_EQ(spaced->m_enemyData->m_listFirePattern, compact->m_enemyData->m_listFirePattern);
    // Anchors the baseline to real numbers; the comparisons above would also hold if both files
    // were misread in the same way.
    EXPECT_EQ(compact->m_enemyData->m_listFirePattern, (std::vector<float>{1.5f, 0.8f}));

    ASSERT_TRUE(loose->m_enemyData);
    EXPECT_EQ(loose->m_enemyData->m_category, ENEMY_CATEGORY::BULKY);
    // An absent m_listFirePattern reads like an explicit null: no pattern, as opposed to an empty
    // one.
    EXPECT_FALSE(loose->m_enemyData->m_listFirePattern.has_value());
    EXPECT_EQ(loose->m_listLabel, (std::vector<int32_t>{1, 3}));
    // ReturnLevel leaves the selection alone.
    EXPECT_TRUE(mgr->m_cur_levelData.empty());
}

// Runs each broken text through both reading calls. Most cases break a single rule in an otherwise
// complete level, so that the expected part of the message points at that rule.
TEST_F(LevelFileTest, BrokenLevelsFailWithAnErrorNamingTheLevelAndTheKey) {
    // The members that stay valid, written without the outer braces so that the helper below can
    // add the two block lists to them. The height of 3 is what those lists are measured against.
    const std::string ok = R"("iTowerHeight":{"__type":"int32","value":3},)"
                           R"("EnemyData":{"__type":"EnemyData","value":{"m_category":0,"m_listFirePattern":null}},)"
                           R"("listLabel":{"__type":"List<int32>","value":[0]})";
    // Completes the level with the given lists. with("[0,3]", "[0,0,0]") gives two castle blocks
    // for a height of 3, so only the castle list is at fault.
    auto with = [&ok](const std::string& castles, const std::string& ladders) {
        return "{" + ok + R"(,"listCastleCategory":{"value":)" + castles + R"(},"listLadderCategory":{"value":)" +
               ladders + "}}";
    };
    struct Case {
        const char* what;
        std::optional<std::string> text;  // none: no file
        const char* errorPart;
    };
    // Some texts lack other keys as well. For the quoted height the message must still name
    // iTowerHeight, not one of the missing keys. The case with height 0 has empty lists, so their
    // lengths agree with the height and only the height itself can be refused.
    const Case cases[] = {
        {"missing file", std::nullopt, "Stage_bad.txt"},
        {"missing key", R"({"iTowerHeight":{"value":1},"EnemyData":{"value":null},"listCastleCategory":{"value":[3]},)"
                        R"("listLadderCategory":{"value":[0]}})",
         "listLabel"},
        {"second member not value", R"({"iTowerHeight":{"__type":"int32","val":3}})", "iTowerHeight"},
        {"not JSON", R"({"iTowerHeight":{"value":3},)", "Stage_bad.txt"},
        {"string for the height", R"({"iTowerHeight":{"value":"3"}})", "iTowerHeight"},
        {"castle list too short", with("[0,3]", "[0,0,0]"), "listCastleCategory"},
        {"ladder list too long", with("[0,0,3]", "[0,0,0,0]"), "listLadderCategory"},
        {"no block kind 4", with("[0,4,3]", "[0,0,0]"), "listCastleCategory"},
        {"no ladder END in a level", with("[0,0,3]", "[0,2,0]"), "listLadderCategory"},
        {"negative ladder", with("[0,0,3]", "[0,-1,0]"), "listLadderCategory"},
        {"foothold not last", with("[0,3,0]", "[0,0,0]"), "FOOTHOLD"},
        {"null castle list", with("null", "[0,0,0]"), "listCastleCategory"},
        {"enemy kind END", R"({"iTowerHeight":{"value":1},"EnemyData":{"value":{"m_category":3}},)"
                           R"("listCastleCategory":{"value":[3]},"listLadderCategory":{"value":[0]},)"
                           R"("listLabel":{"value":[0]}})",
         "m_category"},
        {"no gimmick 6", R"({"iTowerHeight":{"value":1},"EnemyData":{"value":null},"listCastleCategory":{"value":[3]},)"
                         R"("listLadderCategory":{"value":[0]},"listLabel":{"value":[0,6]}})",
         "listLabel"},
        {"height 0", R"({"iTowerHeight":{"value":0},"EnemyData":{"value":null},"listCastleCategory":{"value":[]},)"
                     R"("listLadderCategory":{"value":[]},"listLabel":{"value":[]}})",
         "iTowerHeight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous round's file. Removing a file that is not there is no error, which
        // also covers the first round.
        fs::remove(Stages() / "Stage_bad.txt");
        if (c.text) WriteText(Stages() / "Stage_bad.txt", *c.text);

        LogCapture log;
        EXPECT_EQ(mgr->ReturnLevel("Stage_bad.txt"), nullptr);
        // Guards the back() call below, which is undefined on an empty container.
        ASSERT_FALSE(log.messages().empty());
        const LogMessage& error = log.messages().back();
        // The last message is the one examined, so the refusal must be the final thing ReturnLevel
        // logs.
        EXPECT_EQ(error.level, LogLevel::Error);
        EXPECT_NE(error.message.find("Stage_bad.txt"), std::string::npos) << error.message;
        EXPECT_NE(error.message.find(c.errorPart), std::string::npos) << error.message;

        // LoadLevel has emptied the selection before its read failed.
        NewExampleLevel();
        mgr->LoadLevel("Stage_bad");
        EXPECT_TRUE(mgr->m_cur_levelData.empty());
    }
}

// Covers the five calls that take a level name and checks their results, the log, the disk and the
// selection, so that a name refused in one place but let through in another is caught.
TEST_F(LevelFileTest, UnsafeNamesAreRefusedByEveryOperation) {
    using namespace std::string_literals;
    // Where "../Stage_x" would lead from the level folder: a readable level.
    const fs::path outside = m_dataDir / "Parrox" / "Stage_x.txt";
    // The target exists and reads as a level, so a load that followed ".." would succeed and a
    // save would alter its bytes. It lies directly in "Parrox", so planting it does not create the
    // level folder.
    WriteText(outside, kExampleBytes);
    // A NUL ends the path the system sees, so "Stage_\0x" would write "Stage_"; the
    // other control characters make names no designer typed.
    const std::string names[] = {"../Stage_x", "Stage/x", "Stage\\x", "..", "Stage..x", "Stage_\0x"s, "Stage_\0"s,
                                 "Stage_\nx", "Stage_\tx", "Stage_\rx", "Stage_\x1Fx", "Stage_\x7Fx", "\x01Stage_x"};
    // The names with a NUL need the s suffix: built from a plain literal, the string would end at
    // the NUL and the case would test a shorter name.
    for (const std::string& name : names) {
        // PrintToString escapes control characters, so a failure report shows which name was in
        // use.
        SCOPED_TRACE(::testing::PrintToString(name));
        NewLevel(1, {CASTLE_CATEGORY::FOOTHOLD}, {LADDER_CATEGORY::NORMAL}, std::nullopt);
        // Kept to compare identity later: the selection must still hold this very level, not an
        // equal copy.
        LevelDataPtr current = mgr->m_cur_levelData[0];

        LogCapture log;
        Status saved = mgr->SaveLevel(name);
        Status loaded = mgr->LoadLevel(name);
        EXPECT_EQ(mgr->ReturnLevel(name + ".txt"), nullptr);
        LevelFileReport repair = mgr->LoadLevelForRepair(name);
        LevelFileReport inspected = mgr->InspectLevel(name + ".txt");

        ASSERT_FALSE(saved);
        ASSERT_FALSE(loaded);
        EXPECT_NE(saved.error().find("refused"), std::string::npos) << saved.error();
        EXPECT_NE(loaded.error().find("refused"), std::string::npos) << loaded.error();
        // Both report calls answer in the same form: the name as asked for with its extension, no
        // level, and the refusal as the only problem.
        for (const LevelFileReport* report : {&repair, &inspected}) {
            EXPECT_EQ(report->fileName, name + ".txt");
            EXPECT_EQ(report->level, nullptr);
            ASSERT_EQ(report->problems.size(), 1u);
            EXPECT_NE(report->problems[0].find("refused"), std::string::npos) << report->problems[0];
        }
        EXPECT_EQ(ReadText(outside), kExampleBytes);
        // The folder was never there, so its absence shows that the refused save did not get as
        // far as creating it.
        EXPECT_FALSE(fs::exists(Stages()));
        // A refused name leaves the selection as it was. This differs from a file that fails to
        // read, where LoadLevel has already emptied it.
        ASSERT_EQ(mgr->m_cur_levelData.size(), 1u);
        EXPECT_EQ(mgr->m_cur_levelData[0], current);
        // The expected four match the calls that log: SaveLevel, LoadLevel, ReturnLevel and
        // LoadLevelForRepair.
        int refusals = 0;
        for (auto& m : log.messages()) {
            if (m.level == LogLevel::Error && m.message.find("refused") != std::string::npos) ++refusals;
            EXPECT_EQ(m.message.find("Succesfully"), std::string::npos) << m.message;
        }
        EXPECT_EQ(refusals, 4);  // InspectLevel answers with its report alone
    }
}

// The five level keys are intact and the nesting sits in a foreign key, so a reader that merely
// ignored unknown keys would accept the file. The limit has to apply to the whole text, for files
// and for bundled text alike.
TEST_F(LevelFileTest, DeeplyNestedForeignKeysAreRefusedWithoutExhaustingTheStack) {
    // Far deeper than the stack of a recursive reader takes, in a key no reader asks for.
    const std::string hostile = kExampleBytes.substr(0, kExampleBytes.size() - 1) + R"(,"junk":{"value":)" +
                                std::string(200000, '[') + std::string(200000, ']') + "}}";
    WriteText(Stages() / "Stage_deep.txt", hostile);
    const std::string file = (Stages() / "Stage_deep.txt").string();

    // Stays open for the whole test. The bundle error at the end is still told apart, since it
    // names the bundled entry instead of a path.
    LogCapture log;
    EXPECT_EQ(mgr->ReturnLevel("Stage_deep.txt"), nullptr);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, file + " nests arrays and objects deeper than"));

    NewExampleLevel();
    Status loaded = mgr->LoadLevel("Stage_deep");
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().find(file), std::string::npos) << loaded.error();
    EXPECT_TRUE(mgr->m_cur_levelData.empty());

    // Saving over it keeps it: the editor does not drop what it cannot read.
    NewExampleLevel();
    // A save carries over the foreign keys of the existing file, which it can't do without reading
    // it. It therefore fails and leaves the bytes alone, although the level being saved is sound.
    EXPECT_FALSE(mgr->SaveLevel("Stage_deep"));
    EXPECT_EQ(ReadText(Stages() / "Stage_deep.txt"), hostile);

    LevelFileReport report = mgr->InspectLevel("Stage_deep.txt");
    EXPECT_EQ(report.level, nullptr);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("deeper than"), std::string::npos);

    // The same text shipped in a bundle is left out, its slot kept.
    std::vector<LevelDataPtr> list;
    // CacheLevel gets the text itself and a name for its messages. The failed entry is stored as
    // null, so code walking such a list has to check each element.
    mgr->CacheLevel(list, hostile, "Stage_normal_0001");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "File Stage_normal_0001 nests arrays and objects deeper than"));
}

// Two separate reasons to refuse a save: first the level in memory breaks the rules, then the
// level is sound but the file already on disk can't be read.
TEST_F(LevelFileTest, SaveKeepsTheOldFileWhenTheLevelOrTheFileIsBroken) {
    // Three blocks announced, two given: the reader would refuse it, so nothing is written.
    NewLevel(3, {CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::FOOTHOLD}, {LADDER_CATEGORY::NORMAL, LADDER_CATEGORY::NORMAL},
             std::nullopt);
    {
        // The inner block confines this capture to the first save, so the second save is judged by
        // its own messages.
        LogCapture log;
        mgr->SaveLevel("Stage_short");
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "listCastleCategory"));
    }
    EXPECT_FALSE(fs::exists(Stages() / "Stage_short.txt"));

    WriteText(Stages() / "Stage_garbled.txt", "{\"iTowerHeight\":");
    NewExampleLevel();
    LogCapture log;
    mgr->SaveLevel("Stage_garbled");
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Stage_garbled.txt"));
    // The unfinished text must survive byte for byte, since the designer may still want to recover
    // it by hand.
    EXPECT_EQ(ReadText(Stages() / "Stage_garbled.txt"), "{\"iTowerHeight\":");
}

// Checks that the returned Status and the log tell the same story, for failures as well as for
// success.
TEST_F(LevelFileTest, SaveLevelAnswersItsCallerAsWellAsTheLog) {
    struct Case {
        const char* what;
        // Brings the manager and the disk into the state of the case. It is stored as a function
        // because it must run inside the loop, just before the save, and not when the table is
        // built.
        std::function<void()> prepare;
        const char* name;
        const char* errorPart;  // null: the save succeeds
    };
    const Case cases[] = {
        {"no current level", [this] { mgr->DeleteLevelData(); }, "Stage_a", "there is no current level"},
        {"height and blocks disagree",
         [this] {
             NewLevel(3, {CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::FOOTHOLD},
                      {LADDER_CATEGORY::NORMAL, LADDER_CATEGORY::NORMAL}, std::nullopt);
         },
         "Stage_a", "listCastleCategory"},
        {"existing file does not read",
         [this] {
             WriteText(Stages() / "Stage_garbled.txt", "{");
             NewExampleLevel();
         },
         "Stage_garbled", "Stage_garbled.txt"},
        {"unsafe name", [this] { NewExampleLevel(); }, "Stage/a", "refused"},
        {"a sound level", [this] { NewExampleLevel(); }, "Stage_a", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // Opened after the preparation, so messages from building the level can't be mistaken for
        // those of SaveLevel.
        LogCapture log;
        Status s = mgr->SaveLevel(c.name);
        if (!c.errorPart) {
            EXPECT_TRUE(s) << s.error();
            EXPECT_TRUE(log.HasContaining(LogLevel::Log, "Succesfully saved level"));
            EXPECT_TRUE(log.At(LogLevel::Error).empty());
            continue;
        }
        ASSERT_FALSE(s);
        EXPECT_NE(s.error().find(c.errorPart), std::string::npos) << s.error();
        // The caller's error text must appear in the log in full, so an editor showing the Status
        // and someone reading the log see the same words.
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, s.error()));
        EXPECT_FALSE(log.HasContaining(LogLevel::Log, "Succesfully"));
    }
}

// Follows a broken file the whole way: inspect it, open it for repair, mend it with the editing
// calls, save it and read it with the strict reader. Files that are not JSON or not there leave
// the path early, as there is nothing to mend.
TEST_F(LevelFileTest, BrokenFilesOpenForRepairWithEveryProblemAndSaveOnceMended) {
    // The enemy is always kind 1, while the labels default to [0], which does not match it. The
    // "sound" case still expects no problems, so stored labels are not compared with what the
    // blocks and the enemy would give.
    auto level = [](const std::string& height, const std::string& castles, const std::string& ladders,
                    const std::string& labels = "[0]") {
        return R"({"iTowerHeight":{"value":)" + height + R"(},"EnemyData":{"value":{"m_category":1}},)"
               R"("listCastleCategory":{"value":)" + castles + R"(},"listLadderCategory":{"value":)" + ladders +
               R"(},"listLabel":{"value":)" + labels + "}}";
    };
    using C = CASTLE_CATEGORY;
    struct Case {
        const char* what;
        std::optional<std::string> text;  // none: no file
        // True when the text parses as JSON, even if keys are missing or wrong. Only then does a
        // report carry a level.
        bool readsAtAll;
        std::vector<const char*> problems;  // a part of each, in order
        int32_t height;
        std::vector<C> castles;
    };
    // Values are kept as read, even a block kind of 4, so the editor can show them. An unreadable
    // key leaves its default and can cause further problems: the height "2" in quotes becomes 0,
    // so 0 is reported as a height and both two-block lists no longer fit it. Hence four problems
    // from one mistake.
    const std::vector<Case> cases = {
        {"sound", level("2", "[0,3]", "[0,0]"), true, {}, 2, {C::CASTLE, C::FOOTHOLD}},
        {"castle list too short", level("3", "[0,3]", "[0,0,0]"), true, {"\"listCastleCategory\" holds 2 blocks"}, 3,
         {C::CASTLE, C::FOOTHOLD}},
        {"four rules at once", level("3", "[0,4,0]", "[0,2]"), true,
         {"\"listLadderCategory\" holds 2 blocks", "\"listCastleCategory\"[1] is 4", "\"listLadderCategory\"[1] is 2",
          "not the FOOTHOLD"},
         3, {C::CASTLE, static_cast<C>(4), C::CASTLE}},
        {"a key missing", R"({"iTowerHeight":{"value":1},"EnemyData":{"value":{"m_category":1}},"listCastleCategory":{"value":[3]},)"
                          R"("listLadderCategory":{"value":[0]}})",
         true, {"Key \"listLabel\" was not found"}, 1, {C::FOOTHOLD}},
        {"a key of the wrong kind", level("\"2\"", "[0,3]", "[0,0]"), true,
         {"Key \"iTowerHeight\"", "\"iTowerHeight\" is 0", "\"listCastleCategory\" holds 2 blocks",
          "\"listLadderCategory\" holds 2 blocks"},
         0, {C::CASTLE, C::FOOTHOLD}},
        {"not JSON", std::string("{\"iTowerHeight\":"), false, {"is not valid JSON"}, 0, {}},
        {"no file", std::nullopt, false, {"was not found"}, 0, {}},
    };
    const std::string file = (Stages() / "Stage_fix.txt").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Stages() / "Stage_fix.txt");
        if (c.text) WriteText(Stages() / "Stage_fix.txt", *c.text);

        const LevelFileReport inspected = mgr->InspectLevel("Stage_fix.txt");
        EXPECT_EQ(inspected.fileName, "Stage_fix.txt");
        // Has to stop the test on a mismatch, because the loop below indexes both lists with the
        // same counter. The problems are printed to show which one was extra or missing.
        ASSERT_EQ(inspected.problems.size(), c.problems.size()) << ::testing::PrintToString(inspected.problems);
        for (size_t i = 0; i < c.problems.size(); ++i) {
            EXPECT_NE(inspected.problems[i].find(c.problems[i]), std::string::npos) << inspected.problems[i];
            EXPECT_NE(inspected.problems[i].find(file), std::string::npos) << inspected.problems[i];
        }
        EXPECT_EQ(inspected.IsSound(), c.problems.empty());
        ASSERT_EQ(inspected.level != nullptr, c.readsAtAll);

        // Gives the selection a known level, so that it is visible whether opening replaces it or,
        // for an unreadable file, empties it.
        NewExampleLevel();
        LogCapture log;
        const LevelFileReport opened = mgr->LoadLevelForRepair("Stage_fix");
        EXPECT_EQ(opened.problems, inspected.problems);
        if (!c.readsAtAll) {
            EXPECT_TRUE(mgr->m_cur_levelData.empty());
            EXPECT_TRUE(log.HasContaining(LogLevel::Error, file));
            continue;
        }
        EXPECT_EQ(inspected.level->m_strName, "Stage_fix.txt");
        EXPECT_EQ(inspected.level->m_iTowerHeight, c.height);
        EXPECT_EQ(inspected.level->m_listCastleCategory, c.castles);
        ASSERT_TRUE(inspected.level->m_enemyData);
        EXPECT_EQ(inspected.level->m_enemyData->m_category, ENEMY_CATEGORY::BULKY);
        ASSERT_EQ(mgr->m_cur_levelData.size(), 1u);
        // The report and the selection share one object, so edits made through the manager act on
        // the level the report refers to.
        EXPECT_EQ(mgr->m_cur_levelData[0], opened.level);
        EXPECT_EQ(mgr->_TowerHeight(), c.height);
        if (c.problems.empty()) {
            EXPECT_TRUE(log.HasContaining(LogLevel::Log, "Succesfully loaded level at <"));
        } else {
            // A file opened with problems is logged as a single warning that names it, however
            // many problems it has.
            EXPECT_EQ(log.Count(LogLevel::Warning, {file, "for repair"}), 1);
            // The game's own read still refuses it.
            EXPECT_EQ(mgr->ReturnLevel("Stage_fix.txt"), nullptr);
        }

        // The designer mends it in the editor and saves it over the broken file.
        mgr->Set_TowerHeight(2);
        // Both lists are replaced with two blocks to fit the new height of 2, with FOOTHOLD last.
        // The enemy is left as it was read from the file.
        mgr->SetCastleCategoryList({C::SPEAR, C::FOOTHOLD});
        mgr->SetLadderCategoryList({LADDER_CATEGORY::NORMAL, LADDER_CATEGORY::NORMAL});
        // Works although the file on disk still breaks the level rules: it is valid JSON, which is
        // enough for saving over it.
        Status saved = mgr->SaveLevel("Stage_fix");
        ASSERT_TRUE(saved) << saved.error();
        LevelDataPtr mended = mgr->ReturnLevel("Stage_fix.txt");
        ASSERT_NE(mended, nullptr);
        // Derived anew by the save: 1 for the enemy kept from the file and 4 for the spear. The
        // [0] stored before is gone.
        EXPECT_EQ(mended->m_listLabel, (std::vector<int32_t>{1, 4}));
        EXPECT_TRUE(mgr->InspectLevel("Stage_fix.txt").IsSound());
    }
}

// Sets the editor's view of the folder against the game's: ListLevelFiles reports broken levels
// too, LoadLevelList leaves them out, and neither takes the ".meta" file or ".DS_Store" for a
// level.
TEST_F(LevelFileTest, RepairListShowsBrokenFilesBesideSoundOnes) {
    NewExampleLevel();
    ASSERT_TRUE(mgr->SaveLevel("Stage_good"));
    WriteText(Stages() / "Stage_short.txt",
              R"({"iTowerHeight":{"value":3},"EnemyData":{"value":null},"listCastleCategory":{"value":[3]},)"
              R"("listLadderCategory":{"value":[0]},"listLabel":{"value":[]}})");
    WriteText(Stages() / "Stage_garbled.txt", "not a level");
    WriteText(Stages() / "Stage_good.txt.meta", "engine junk");
    WriteText(Stages() / ".DS_Store", "junk");

    auto reports = mgr->ListLevelFiles();
    ASSERT_TRUE(reports) << reports.error();
    // Keyed by name so the test does not depend on the order of the listing. The pointers refer
    // into the reports, which must stay alive and unchanged while the map is used.
    std::map<std::string, const LevelFileReport*> byName;
    for (const LevelFileReport& r : *reports) byName[r.fileName] = &r;
    ASSERT_EQ(byName.size(), 3u);
    // Looked up with count because operator[] would insert a null pointer for an absent name, and
    // the lines below would then dereference it.
    ASSERT_TRUE(byName.count("Stage_good.txt") && byName.count("Stage_short.txt") && byName.count("Stage_garbled.txt"));
    EXPECT_TRUE(byName["Stage_good.txt"]->IsSound());
    ASSERT_NE(byName["Stage_short.txt"]->level, nullptr);
    EXPECT_EQ(byName["Stage_short.txt"]->level->m_strName, "Stage_short.txt");
    EXPECT_EQ(byName["Stage_short.txt"]->problems.size(), 2u);  // both lists one block for three
    EXPECT_EQ(byName["Stage_garbled.txt"]->level, nullptr);
    EXPECT_FALSE(byName["Stage_garbled.txt"]->problems.empty());

    // The game's load list keeps only the sound one.
    mgr->LoadLevelList({LABELED_GIMIK::ARCHER, LABELED_GIMIK::MOVING_LADDER});
    // The two labels in the filter are exactly those of the example level. Stage_short has no
    // labels and would pass any filter, so it is its wrong list lengths that keep it out.
    ASSERT_EQ(mgr->_LevelMaptool().size(), 1u);
    EXPECT_EQ(mgr->_LevelMaptool()[0]->m_strName, "Stage_good.txt");

    fs::remove_all(Stages());
    // A folder that does not exist is an error, not an empty list, so the editor can tell the two
    // apart.
    auto none = mgr->ListLevelFiles();
    ASSERT_FALSE(none);
    EXPECT_NE(none.error().find("Parrox/Stages"), std::string::npos) << none.error();
}

// The labels come in a fixed order: the enemy's kind, then 3 if any ladder moves, then each trap
// kind where it first appears in the castle list.
TEST_F(LevelFileTest, LabelsFollowEnemyMovingLadderAndFirstTrapBlocks) {
    using C = CASTLE_CATEGORY;
    using L = LADDER_CATEGORY;
    struct Case {
        std::optional<ENEMY_CATEGORY> enemy;
        std::vector<L> ladders;
        std::vector<C> castles;
        std::vector<int32_t> labels;
    };
    // The first two cases differ only in block order: a spear before the roller gives 4, 5, and
    // the roller first gives 5, 4. Repeats count once, so two moving ladders give a single 3, and
    // spear, roller, spear gives 4, 5.
    const Case cases[] = {
        {ENEMY_CATEGORY::CANNON, {L::NORMAL, L::NORMAL, L::MOVE, L::NORMAL}, {C::SPEAR, C::SPEAR, C::ROLLER, C::FOOTHOLD}, {2, 3, 4, 5}},
        {ENEMY_CATEGORY::CANNON, {L::NORMAL, L::NORMAL, L::MOVE, L::NORMAL}, {C::ROLLER, C::SPEAR, C::SPEAR, C::FOOTHOLD}, {2, 3, 5, 4}},
        {std::nullopt, {L::NORMAL, L::NORMAL}, {C::CASTLE, C::FOOTHOLD}, {}},
        {ENEMY_CATEGORY::BULKY, {L::MOVE, L::MOVE, L::NORMAL}, {C::CASTLE, C::CASTLE, C::FOOTHOLD}, {1, 3}},
        {ENEMY_CATEGORY::ARCHER, {L::NORMAL, L::NORMAL, L::NORMAL, L::NORMAL}, {C::SPEAR, C::ROLLER, C::SPEAR, C::FOOTHOLD}, {0, 4, 5}},
        {std::nullopt, {L::NORMAL, L::NORMAL, L::NORMAL}, {C::ROLLER, C::ROLLER, C::FOOTHOLD}, {5}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        std::optional<EnemyData> enemy;
        if (c.enemy) enemy = EnemyData{*c.enemy, std::nullopt};
        // The height is taken from the castle list, so each case is a consistent level.
        NewLevel(static_cast<int>(c.castles.size()), c.castles, c.ladders, enemy);
        // Stale labels are replaced, not added to.
        mgr->m_cur_levelData[0]->m_listLabel = {5, 5, 5};
        mgr->DetermineLevelLabel();
        EXPECT_EQ(mgr->m_cur_levelData[0]->m_listLabel, c.labels);
    }
}

// The filter is the set of labels a level may have, not a set it must have. A level is listed when
// none of its labels falls outside the filter, so one without labels passes even an empty filter.
TEST_F(LevelFileTest, LoadListKeepsLevelsWhoseLabelsAllPassTheFilter) {
    using C = CASTLE_CATEGORY;
    using L = LADDER_CATEGORY;
    NewLevel(2, {C::CASTLE, C::FOOTHOLD}, {L::NORMAL, L::NORMAL}, std::nullopt);
    mgr->SaveLevel("Stage_plain");
    // Saving leaves the level current, so the same one can be written under a second name.
    mgr->SaveLevel("Stage_metal");  // "meta" anywhere in the name: never listed
    NewLevel(2, {C::CASTLE, C::FOOTHOLD}, {L::MOVE, L::NORMAL}, EnemyData{});
    mgr->SaveLevel("Stage_normal_0012");  // labels 0, 3
    NewLevel(2, {C::SPEAR, C::FOOTHOLD}, {L::NORMAL, L::NORMAL}, EnemyData{ENEMY_CATEGORY::CANNON, std::nullopt});
    mgr->SaveLevel("Stage_normal_0013");  // labels 2, 4
    WriteText(Stages() / ".DS_Store", "junk");
    // A file that fails to read must neither stop the listing nor appear in it; the loop below
    // expects its error in every round.
    WriteText(Stages() / "Stage_broken.txt", "{");

    using G = LABELED_GIMIK;
    struct Case {
        std::vector<G> filter;
        std::set<std::string> listed;
    };
    // The level with labels 0 and 3 needs both ARCHER and MOVING_LADDER: with ARCHER alone, the 3
    // falls outside and it is left out. The third filter names them in reverse, so their order
    // does not matter.
    const Case cases[] = {
        {{}, {"Stage_plain.txt"}},
        {{G::ARCHER}, {"Stage_plain.txt"}},
        {{G::MOVING_LADDER, G::ARCHER}, {"Stage_plain.txt", "Stage_normal_0012.txt"}},
        {{G::ARCHER, G::BULKY, G::CANNON, G::MOVING_LADDER, G::SPEAR, G::ROLLER},
         {"Stage_plain.txt", "Stage_normal_0012.txt", "Stage_normal_0013.txt"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        LogCapture log;
        mgr->LoadLevelList(cases[i].filter);
        std::set<std::string> listed;
        for (const LevelDataPtr& level : mgr->_LevelMaptool()) listed.insert(level->m_strName);
        EXPECT_EQ(listed, cases[i].listed);
        // The set hides duplicates, so the size is compared too. It also catches entries left over
        // from the previous round's filter.
        EXPECT_EQ(mgr->_LevelMaptool().size(), cases[i].listed.size());
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Stage_broken.txt"));
    }

    // Part of a name is enough: "normal_001" is found inside "Stage_normal_0012.txt". Stage_metal
    // is not found below, although it was saved above.
    EXPECT_TRUE(mgr->CheckFileExist("normal_001"));
    EXPECT_TRUE(mgr->CheckFileExist("Stage_plain.txt"));
    EXPECT_FALSE(mgr->CheckFileExist("Stage_metal"));
    EXPECT_FALSE(mgr->CheckFileExist("Stage_normal_0014"));

    // A missing folder fails before the earlier list is dropped.
    fs::remove_all(Stages());
    LogCapture log;
    mgr->LoadLevelList({});
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Parrox/Stages"));
    // The three levels are those listed by the last and widest filter in the loop.
    EXPECT_EQ(mgr->_LevelMaptool().size(), 3u);
}

// Editing calls must cope with an empty selection, and a pattern edit with an index outside the
// pattern, without changing anything.
TEST_F(LevelFileTest, EditingWithoutACurrentLevelLogsAndChangesNothing) {
    LogCapture log;
    mgr->Set_TowerHeight(5);
    mgr->AddEnemyData(EnemyData{});
    mgr->SetCastleCategoryList({CASTLE_CATEGORY::FOOTHOLD});
    mgr->DetermineLevelLabel();
    mgr->SaveLevel("Stage_nothing");
    // With no current level the getters answer with 0 or null, so callers have to check the
    // pointers before using them.
    EXPECT_EQ(mgr->_TowerHeight(), 0);
    EXPECT_EQ(mgr->_EnemyData(), nullptr);
    EXPECT_EQ(mgr->GetEnemyFirePattern(), nullptr);
    EXPECT_TRUE(mgr->m_cur_levelData.empty());
    EXPECT_FALSE(fs::exists(Stages()));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "there is no current level"));

    NewExampleLevel();
    // The example's pattern has two entries, so index 1 is the last valid one and turns 0.8 into
    // 2.0. Index 2, one past the end, and -1 are ignored, which is why 9.0 appears nowhere in the
    // result.
    mgr->ChangePatternFireTime(1, 2.0f);
    mgr->ChangePatternFireTime(2, 9.0f);
    mgr->ChangePatternFireTime(-1, 9.0f);
    ASSERT_NE(mgr->GetEnemyFirePattern(), nullptr);
    EXPECT_EQ(*mgr->GetEnemyFirePattern(), (std::vector<float>{1.5f, 2.0f}));
}

}  // namespace
