// The level catalogue: the filter, the stage and challenge choices, the pool's life,
// the castle design, and a walk over the levels that ship.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <fmt/format.h>
#include <set>
#include <string>
#include <vector>

#include "GameTestFixture.h"
#include "core/GameMgr.h"
#include "platform/base/Random.h"
#include "platform/bundle/BundleWriter.h"
#include "stage/AssetBundleManager.h"
#include "stage/LevelDataMgr.h"

namespace fs = std::filesystem;

namespace {

using G = LABELED_GIMIK;

// A minimal level in memory: two blocks, with one castle and one ladder entry for each. Only the
// name and the labels vary, since the stage filter judges a level by its labels.
LevelDataPtr FixtureLevel(std::string name, std::vector<int32_t> labels) {
    auto level = std::make_shared<LevelData>();
    level->m_strName = std::move(name);
    level->m_iTowerHeight = 2;
    level->m_listCastleCategory = {CASTLE_CATEGORY::CASTLE, CASTLE_CATEGORY::FOOTHOLD};
    level->m_listLadderCategory = {LADDER_CATEGORY::NORMAL, LADDER_CATEGORY::NORMAL};
    level->m_enemyData = std::make_shared<EnemyData>();
    level->m_listLabel = std::move(labels);
    return level;
}

// Compares addresses, not contents, so two levels with equal labels still count as two, while one
// level drawn twice makes the set smaller than the list. Two null entries would also count as a
// repeat.
bool Distinct(const std::vector<LevelDataPtr>& levels) {
    std::set<const LevelData*> seen;
    for (auto& l : levels) seen.insert(l.get());
    return seen.size() == levels.size();
}

// Looks for the same shared object, so a copy with equal contents would not be found.
bool InList(const std::vector<LevelDataPtr>& list, const LevelDataPtr& level) {
    return std::find(list.begin(), list.end(), level) != list.end();
}

// Shared ground for the catalogue tests. Its own start makes no manager: the manager loads its
// levels from the streaming assets folder while it is being made, so each fixture or test must set
// that folder first and then call CreateManager.
class CatalogueTestBase : public GameTestFixture {
protected:
    // The managers go before the base fixture takes down what lies under them. Clearing the
    // registry keeps the MapTool scene that one test registers from reaching the next test.
    void TearDown() override {
        ResetManagers<LevelDataMgr, AssetBundleManager, GameMgr>();
        SceneManager::ClearRegistry();
        GameTestFixture::TearDown();
    }
    // Drops any earlier managers first, so getInstance makes a new one that loads its levels
    // again. Pointers taken from the old manager are stale afterwards. A failed ASSERT here leaves
    // only this helper, not the test that called it.
    void CreateManager() {
        ResetManagers<LevelDataMgr, AssetBundleManager, GameMgr>();
        mgr = Singleton<LevelDataMgr>::getInstance();
        ASSERT_NE(mgr, nullptr);
    }

    // Whether the stage's filter lets this normal level into the pool.
    bool Passes(const LevelDataPtr& level, int stage) {
        // The filter wants the level's index as well as its labels, so the level is looked up by
        // identity. One that is not in the normal list, such as a tutorial level, does not pass.
        auto it = std::find(mgr->m_normal_levelData.begin(), mgr->m_normal_levelData.end(), level);
        if (it == mgr->m_normal_levelData.end()) return false;
        // isLevelFiltered answers true for a level to be kept out, hence the negation.
        return !mgr->isLevelFiltered(level->m_listLabel, stage, static_cast<int>(it - mgr->m_normal_levelData.begin()));
    }
    // The expected pool size comes from the same filter the manager uses, so comparisons with it
    // check building and drawing. The filter's own rules are pinned by
    // FilterFollowsTheUnlockStages. Null entries stand for levels that failed to load and are
    // skipped.
    int PoolSizeFor(int stage) {
        int n = 0;
        for (auto& level : mgr->m_normal_levelData)
            if (level && Passes(level, stage)) ++n;
        return n;
    }

    // Borrowed from the singleton, and valid only until the next CreateManager or TearDown.
    LevelDataMgr* mgr = nullptr;
};

// Small levels made here: 17 tutorial levels; one normal level for every non-empty set
// of gimmicks (63), five more archer levels and five more with archer and moving ladder
// (so that the first stages have enough), then one without labels.
class LevelCatalogueTest : public CatalogueTestBase {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        // Points at a folder without bundles, so the manager starts with empty lists and the
        // levels added below have known indices. It must come before CreateManager.
        Paths::SetStreamingAssetsDir(m_dataDir / "no-assets");
        CreateManager();
        // A fixed seed makes every run draw the same levels.
        Random::InitState(20240601);
        for (int i = 0; i < 17; ++i) mgr->m_tuto_levelData.push_back(FixtureLevel("tuto_" + std::to_string(i), {0}));
        // Each bit of the mask is one gimmick label: mask 9 is binary 001001 and gives the labels
        // {0, 3}. Mask 0 is left out, because a level without labels is the special case added at
        // the end. A level's index is its mask less one.
        for (int mask = 1; mask < 64; ++mask) {
            std::vector<int32_t> labels;
            for (int g = 0; g < 6; ++g)
                if (mask & (1 << g)) labels.push_back(g);
            mgr->m_normal_levelData.push_back(FixtureLevel("normal_" + std::to_string(mask), labels));
        }
        // Stage 10 draws four levels but still refuses {0, 3}, so the masks alone would leave the
        // early stages short. These extras repeat the label sets {0} and {0, 3} as separate
        // objects.
        for (int i = 0; i < 5; ++i) {
            mgr->m_normal_levelData.push_back(FixtureLevel("archer_" + std::to_string(i), {0}));
            mgr->m_normal_levelData.push_back(FixtureLevel("ladder_" + std::to_string(i), {0, 3}));
        }
        mgr->m_normal_levelData.push_back(FixtureLevel("unlabelled", {}));
        // Empties the pool so that the first selection has to build one from the levels added
        // here.
        mgr->m_labelFilteredLevels.clear();
    }
};

TEST_F(LevelCatalogueTest, FilterFollowsTheUnlockStages) {
    struct Case {
        std::vector<int32_t> labels;
        int stage;
        bool filtered;
    };
    // Most rows come in pairs around a border. {0, 3} is refused at 10 and let in at 11; {0} is
    // refused at 13, while the new gimmick is still required, and let in again at 14.
    const Case cases[] = {
        {{0}, 1, false},
        {{3}, 1, true},        // stages 1-3 need ARCHER
        {{0, 3}, 10, true},    // moving ladders come at 11
        {{0, 3}, 11, false},
        {{0}, 11, true},       // stages 11-13 need MOVING_LADDER
        {{0}, 13, true},
        {{0}, 14, false},
        {{0, 4}, 20, true},
        {{4}, 21, false},
        {{1}, 31, false},
        {{0, 1}, 30, true},    // bulky comes at 31
        {{5, 0}, 41, false},
        {{0}, 43, true},
        {{2}, 50, true},
        {{2}, 51, false},
        {{0, 2}, 53, false},
        {{0}, 53, true},
        {{0}, 61, false},      // beyond 60 no gimmick is required
        {{0}, 100, false},
        {{0}, 101, true},      // beyond 100 single-label levels are out
        {{0, 5}, 101, false},
        {{0, 1, 2, 3, 4, 5}, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stage " << c.stage << " labels " << c.labels.size());
        EXPECT_EQ(mgr->isLevelFiltered(c.labels, c.stage, 7), c.filtered);
    }
    // A level without labels is refused whatever the stage, with an error that carries the index
    // exactly as passed, 42 here, not the one-based number in a level's file name.
    LogCapture log;
    EXPECT_TRUE(mgr->isLevelFiltered({}, 5, 42));
    EXPECT_TRUE(log.Has(LogLevel::Error, "This Level doesn't have any labels!! : Level 42"));
}

TEST_F(LevelCatalogueTest, StageChoiceTable) {
    using S = STAGE_CATEGORY;
    struct Case {
        int stage;
        S category;
        int count;
        std::vector<int> tutorials;  // empty: drawn from the pool
    };
    // Drawn stages go by their last digit: 0 is EPIC with four levels, 3 and 6 are RARE with
    // three, the others NORMAL with two. Stage 13 is the exception, NORMAL with two. Tutorial
    // stages are NORMAL and take fixed levels, some twice, as stage 3 does with {1, 1}.
    const Case cases[] = {
        {1, S::NORMAL, 1, {0}},      {2, S::NORMAL, 1, {1}},        {3, S::NORMAL, 2, {1, 1}},
        {4, S::NORMAL, 2, {2, 3}},   {5, S::NORMAL, 2, {3, 3}},     {11, S::NORMAL, 2, {6, 7}},
        {21, S::NORMAL, 1, {4}},     {31, S::NORMAL, 1, {11}},      {32, S::NORMAL, 2, {12, 13}},
        {41, S::NORMAL, 1, {5}},     {51, S::NORMAL, 2, {15, 16}},  {6, S::RARE, 3, {}},
        {7, S::NORMAL, 2, {}},       {10, S::EPIC, 4, {}},          {12, S::NORMAL, 2, {}},
        {13, S::NORMAL, 2, {}},      {16, S::RARE, 3, {}},          {20, S::EPIC, 4, {}},
        {23, S::RARE, 3, {}},        {26, S::RARE, 3, {}},          {33, S::RARE, 3, {}},
        {52, S::NORMAL, 2, {}},      {61, S::NORMAL, 2, {}},        {101, S::NORMAL, 2, {}},
        {103, S::RARE, 3, {}},       {150, S::EPIC, 4, {}},         {999, S::NORMAL, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stage " << c.stage);
        mgr->m_labelFilteredLevels.clear();  // each row on a pool built for its stage
        mgr->SetStageLevel(c.stage);
        EXPECT_EQ(mgr->_CurrentStageCategory(), c.category);
        // An ASSERT, because the checks below index into the selection.
        ASSERT_EQ(mgr->m_cur_levelData.size(), static_cast<size_t>(c.count));
        // Tutorial rows are compared entry by entry, in order, and skip the distinctness check,
        // since a repeated level is intended there.
        if (!c.tutorials.empty()) {
            for (size_t i = 0; i < c.tutorials.size(); ++i)
                EXPECT_EQ(mgr->m_cur_levelData[i], mgr->m_tuto_levelData[static_cast<size_t>(c.tutorials[i])]);
            continue;
        }
        EXPECT_TRUE(Distinct(mgr->m_cur_levelData));
        for (auto& level : mgr->m_cur_levelData) {
            EXPECT_TRUE(Passes(level, c.stage)) << level->m_strName;
            EXPECT_FALSE(InList(mgr->m_labelFilteredLevels, level)) << level->m_strName;
        }
        // A drawn level leaves the pool, so what remains is everything the filter lets in less the
        // stage's count.
        EXPECT_EQ(static_cast<int>(mgr->m_labelFilteredLevels.size()), PoolSizeFor(c.stage) - c.count);
    }
}

// SetFilteredLevelDataList builds a pool without choosing a stage, which lets each step begin with
// a pool of known content and size.
TEST_F(LevelCatalogueTest, PoolIsRebuiltAtStagesEndingInOneOrWhenThreeOrFewerAreLeft) {
    // Stage 15 with 4 left draws 2 of them and leaves 2.
    mgr->SetFilteredLevelDataList(15);
    // Four is the smallest pool that is kept. Taking it from the end of a real stage 15 pool gives
    // levels that stage accepts.
    std::vector<LevelDataPtr> four(mgr->m_labelFilteredLevels.end() - 4, mgr->m_labelFilteredLevels.end());
    mgr->m_labelFilteredLevels = four;
    {
        LogCapture log;
        mgr->SetStageLevel(15);
        // The count is logged after drawing: four less two. A rebuilt pool would leave a different
        // number, and could hand out levels from outside these four.
        EXPECT_TRUE(log.Has(LogLevel::Log, "labelFilteredLevels count :2"));
    }
    ASSERT_EQ(mgr->m_cur_levelData.size(), 2u);
    for (auto& level : mgr->m_cur_levelData) EXPECT_TRUE(InList(four, level));
    ASSERT_EQ(mgr->m_labelFilteredLevels.size(), 2u);
    for (auto& level : mgr->m_labelFilteredLevels) {
        EXPECT_TRUE(InList(four, level));
        EXPECT_FALSE(InList(mgr->m_cur_levelData, level));
    }

    // Stage 16 finds 2 left and rebuilds before drawing 3.
    {
        LogCapture log;
        mgr->SetStageLevel(16);
        EXPECT_TRUE(log.Has(LogLevel::Log, "labelFilteredLevels count :" + std::to_string(PoolSizeFor(16) - 3)));
    }
    EXPECT_EQ(mgr->m_cur_levelData.size(), 3u);

    // Exactly 3 left also rebuilds.
    mgr->SetFilteredLevelDataList(17);
    // Three sits on the border. If the pool were kept, drawing two would leave one; the size
    // checked below is that of a full pool less two.
    mgr->m_labelFilteredLevels.resize(3);
    mgr->SetStageLevel(17);
    EXPECT_EQ(static_cast<int>(mgr->m_labelFilteredLevels.size()), PoolSizeFor(17) - 2);

    // Stage 21 rebuilds for 21 (spear levels only) and still takes tutorial level 4.
    mgr->SetFilteredLevelDataList(99);
    // With more than three levels left, only the stage's last digit can cause the rebuild that
    // follows.
    ASSERT_GT(mgr->m_labelFilteredLevels.size(), 3u);
    mgr->SetStageLevel(21);
    ASSERT_EQ(mgr->m_cur_levelData.size(), 1u);
    EXPECT_EQ(mgr->m_cur_levelData[0], mgr->m_tuto_levelData[4]);
    // Nothing is subtracted here: the tutorial level comes from its own list, so the new pool
    // stays whole for the stages after it.
    EXPECT_EQ(static_cast<int>(mgr->m_labelFilteredLevels.size()), PoolSizeFor(21));
    for (auto& level : mgr->m_labelFilteredLevels) {
        EXPECT_TRUE(Passes(level, 21));
        EXPECT_NE(std::find(level->m_listLabel.begin(), level->m_listLabel.end(), int32_t{4}), level->m_listLabel.end());
    }
}

TEST_F(LevelCatalogueTest, ChallengeChoiceDrawsDistinctMultiGimmickLevels) {
    // 63 sets less the 6 with a single gimmick are 57, and the five {0, 3} extras make 62. The
    // five extra archer levels have one label and do not count.
    const int multi = 63 - 6 + 5;  // every set of two gimmicks or more, and the five ladders
    struct Case {
        int mode;
        STAGE_CATEGORY category;
        int count;
    };
    // The 30-level mode goes first. The 20-level mode then has to rebuild, since it must leave 62
    // - 20 = 42 and not 32 - 20 = 12. Those 42 are what the stage 7 check below starts from.
    for (const Case& c : {Case{2, STAGE_CATEGORY::EPIC, 30}, Case{1, STAGE_CATEGORY::RARE, 20}}) {
        SCOPED_TRACE(c.mode);
        mgr->SetTovikLevel(c.mode);
        EXPECT_EQ(mgr->_CurrentStageCategory(), c.category);
        ASSERT_EQ(mgr->m_cur_levelData.size(), static_cast<size_t>(c.count));
        EXPECT_TRUE(Distinct(mgr->m_cur_levelData));
        for (auto& level : mgr->m_cur_levelData) {
            EXPECT_GE(level->m_listLabel.size(), 2u);
            EXPECT_FALSE(InList(mgr->m_labelFilteredLevels, level));
        }
        EXPECT_EQ(mgr->m_labelFilteredLevels.size(), static_cast<size_t>(multi - c.count));
    }

    // The stage after a run draws from what the run left (42 levels, no rebuild).
    mgr->SetStageLevel(7);
    // 42 is above three and 7 does not end in one, so the pool is kept and two more go, leaving
    // 40. The levels therefore still have two labels or more, although a pool built for stage 7
    // would refuse {0, 3}.
    EXPECT_EQ(mgr->m_labelFilteredLevels.size(), static_cast<size_t>(multi - 20 - 2));
    for (auto& level : mgr->m_cur_levelData) EXPECT_GE(level->m_listLabel.size(), 2u);

    // An unknown mode still clears the previous selection, but leaves the category alone.
    for (int mode : {0, 3, -1}) {
        LogCapture log;
        mgr->SetTovikLevel(mode);
        EXPECT_TRUE(log.Has(LogLevel::Error, "没有这个模式"));
        EXPECT_TRUE(mgr->m_cur_levelData.empty());
        EXPECT_EQ(mgr->_CurrentStageCategory(), STAGE_CATEGORY::NORMAL);  // left as stage 7 set it
    }
}

TEST_F(LevelCatalogueTest, ShortPoolGivesWhatItHoldsInsteadOfHanging) {
    // Two of these three levels have more than one gimmick, so a challenge that wants 30 can get
    // only "b" and "c".
    mgr->m_normal_levelData = {FixtureLevel("a", {0}), FixtureLevel("b", {0, 3}), FixtureLevel("c", {0, 3, 4})};
    {
        LogCapture log;
        mgr->SetTovikLevel(2);
        // The drawing warns when it is asked for more than the pool holds, then hands over what
        // there is, each level once.
        EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "GetRandomInt"));
    }
    EXPECT_EQ(mgr->m_cur_levelData.size(), 2u);
    EXPECT_TRUE(Distinct(mgr->m_cur_levelData));
    EXPECT_TRUE(mgr->m_labelFilteredLevels.empty());

    // Stage 10 (4 levels) rebuilds into a pool of one.
    mgr->SetStageLevel(10);
    ASSERT_EQ(mgr->m_cur_levelData.size(), 1u);
    EXPECT_EQ(mgr->m_cur_levelData[0]->m_strName, "a");

    // Nothing at all to draw.
    mgr->m_normal_levelData.clear();
    // The last draw emptied the pool and there is nothing to rebuild it from. The selection must
    // end empty, not keep level "a" from stage 10.
    mgr->SetStageLevel(7);
    EXPECT_TRUE(mgr->m_cur_levelData.empty());
}

TEST_F(LevelCatalogueTest, CastleDesignByCategoryAndHundred) {
    GameMgr* gameMgr = Singleton<GameMgr>::getInstance();
    ASSERT_NE(gameMgr, nullptr);
    struct Case {
        int stage;
        STAGE_CATEGORY category;
        int design;
    };
    // The rows fit a base of 0 for NORMAL, 1 for RARE and 2 for EPIC, plus one in every second
    // hundred, where a hundred runs from 1 to 100. Stage 100 is thus still in the first (2 + 0 =
    // 2), stage 150 in the second (2 + 1 = 3) and stage 250 in the third (2 + 0 = 2).
    const Case cases[] = {
        {151, STAGE_CATEGORY::NORMAL, 1}, {150, STAGE_CATEGORY::EPIC, 3}, {250, STAGE_CATEGORY::EPIC, 2},
        {1, STAGE_CATEGORY::NORMAL, 0},   {16, STAGE_CATEGORY::RARE, 1},  {100, STAGE_CATEGORY::EPIC, 2},
        {116, STAGE_CATEGORY::RARE, 2},   {201, STAGE_CATEGORY::NORMAL, 0}, {306, STAGE_CATEGORY::RARE, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // Storing the stage also makes the level manager choose for it, which is why the category
        // can be checked straight away.
        gameMgr->SetStage(c.stage);
        EXPECT_EQ(mgr->_CurrentStageCategory(), c.category);
        EXPECT_EQ(mgr->DecideCastleDesign(), c.design);
    }
    // A challenge run follows the stored stage.
    gameMgr->SetStage(150);
    // The challenge changes the category to RARE while the stored stage stays 150, so the design
    // is 1 + 1 = 2 where the stage itself gave 3.
    mgr->SetTovikLevel(1);
    EXPECT_EQ(mgr->DecideCastleDesign(), 2);
}

TEST_F(LevelCatalogueTest, EditorSceneKeepsItsLevel) {
    mgr->SetStageLevel(7);
    // Copies, not references, so the comparisons at the end are with the state from before the
    // editor scene was loaded.
    const auto selection = mgr->m_cur_levelData;
    const auto pool = mgr->m_labelFilteredLevels;
    SceneManager::RegisterScene("MapTool", [](Scene& scene) { scene.CreateRoot("MapToolCanvas"); });
    ASSERT_NE(SceneManager::LoadScene("MapTool", LoadSceneMode::Additive), nullptr);

    // Both calls would leave a trace if they took effect: stage 10 would turn the category to EPIC
    // and draw four levels, and stage 21 would rebuild the pool and take a tutorial level.
    mgr->SetStageLevel(10);
    mgr->SetStageLevel(21);
    EXPECT_EQ(mgr->m_cur_levelData, selection);
    EXPECT_EQ(mgr->m_labelFilteredLevels, pool);
    EXPECT_EQ(mgr->_CurrentStageCategory(), STAGE_CATEGORY::NORMAL);
}

TEST_F(LevelCatalogueTest, CustomStageTakesLevelsByTheirNumbers) {
    LogCapture log;
    mgr->SetStageLevel(10);
    // Numbers in the names start at one and the lists at zero, so normal_0010 is entry 9. Names
    // that give no level are dropped and the rest keep their order.
    mgr->SetCustomStage({"Stage_tuto_0002", "Stage_normal_0010", "Stage_hard_0001", "Stage_other_0001",
                         "Stage_normal_abcd", "Stage_normal_0999", "Stage_normal_0001"});
    ASSERT_EQ(mgr->m_cur_levelData.size(), 3u);
    EXPECT_EQ(mgr->m_cur_levelData[0], mgr->m_tuto_levelData[1]);
    EXPECT_EQ(mgr->m_cur_levelData[1], mgr->m_normal_levelData[9]);
    EXPECT_EQ(mgr->m_cur_levelData[2], mgr->m_normal_levelData[0]);
    // A custom selection leaves the category as the last stage set it, here stage 10.
    EXPECT_EQ(mgr->_CurrentStageCategory(), STAGE_CATEGORY::EPIC);
    // The unknown kind "other" is skipped without an error of this sort, so four names are dropped
    // but only three are reported.
    EXPECT_EQ(log.Count(LogLevel::Error, {"SetCustomStage"}), 3);  // hard, abcd, 0999
}

// Bundles packed here, one level of them broken, to see what caching does with it.
class LevelBundleTest : public CatalogueTestBase {
protected:
    // Makes no manager: each test has to pack its bundles before the manager is made and loads
    // them.
    void SetUp() override { GameTestFixture::SetUp(); }

    // The text of one level file. Both arguments are JSON arrays pasted in as they are. The height
    // and the ladders are fixed at three, so "[0,0,3]" gives a whole level and "[0,3]" a broken
    // one, one block short.
    static std::string LevelText(const std::string& castles, const std::string& labels) {
        return R"({"listLabel":{"__type":"List<int32>","value":)" + labels +
               R"(},"listLadderCategory":{"__type":"List<LADDER_CATEGORY>","value":[0,0,0]},)"
               R"("listCastleCategory":{"__type":"List<CASTLE_CATEGORY>","value":)" + castles +
               R"(},"EnemyData":{"__type":"EnemyData","value":{"m_category":0,"m_listFirePattern":null}},)"
               R"("iTowerHeight":{"__type":"int32","value":3}})";
    }
};

TEST_F(LevelBundleTest, ABrokenShippedLevelIsLeftOutAndKeepsItsNumber) {
    const fs::path src = m_dataDir / "normal";
    fs::create_directories(src);
    std::ofstream(src / "Stage_normal_0001.txt") << LevelText("[0,0,3]", "[0]");
    std::ofstream(src / "Stage_normal_0002.txt") << LevelText("[0,3]", "[0]");  // two blocks for three
    std::ofstream(src / "Stage_normal_0003.txt") << LevelText("[0,0,3]", "[0,3]");
    ASSERT_TRUE(BundleWriter::Pack(src, m_dataDir / "assets" / "Android" / "stage_normal").ok());
    Paths::SetStreamingAssetsDir(m_dataDir / "assets");  // no tutorial bundle there

    // Capturing starts before the manager is made, because the broken level is reported during
    // loading.
    LogCapture log;
    CreateManager();
    AssetBundleManager* bundles = Singleton<AssetBundleManager>::getInstance();
    // Counts the levels in the bundle, including the one that fails to load.
    EXPECT_EQ(bundles->m_iNormalStageCount, 3);
    EXPECT_EQ(bundles->m_iTutoStageCount, 0);
    EXPECT_EQ(bundles->m_iHardStageCount, 0);
    // Stage numbers start at one, so 0 yields null, as does a kind that does not exist.
    EXPECT_EQ(bundles->GetStage("normal", 0), nullptr);
    EXPECT_EQ(bundles->GetStage("easy", 1), nullptr);

    ASSERT_EQ(mgr->m_normal_levelData.size(), 3u);
    ASSERT_TRUE(mgr->m_normal_levelData[0] && mgr->m_normal_levelData[2]);
    EXPECT_EQ(mgr->m_normal_levelData[0]->m_strName, "Stage_normal_0001");
    // The broken level leaves a null in its place, so level 3 stays at index 2 and can still be
    // found by its number. Code that walks this list must allow for null entries.
    EXPECT_EQ(mgr->m_normal_levelData[1], nullptr);
    EXPECT_EQ(mgr->m_normal_levelData[2]->m_strName, "Stage_normal_0003");
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "Stage_normal_0002"));
    EXPECT_TRUE(mgr->m_tuto_levelData.empty());

    mgr->SetCustomStage({"Stage_normal_0003", "Stage_normal_0002"});
    ASSERT_EQ(mgr->m_cur_levelData.size(), 1u);
    EXPECT_EQ(mgr->m_cur_levelData[0]->m_strName, "Stage_normal_0003");

    // The challenge wants 20 levels with two labels or more. It has to step over the null entry,
    // and finds only level 3.
    mgr->SetTovikLevel(1);
    ASSERT_EQ(mgr->m_cur_levelData.size(), 1u);
    EXPECT_EQ(mgr->m_cur_levelData[0]->m_strName, "Stage_normal_0003");

    // A tutorial stage without its tutorial levels logs and selects nothing.
    LogCapture tutoLog;
    mgr->SetStageLevel(1);
    EXPECT_TRUE(mgr->m_cur_levelData.empty());
    EXPECT_TRUE(tutoLog.HasContaining(LogLevel::Error, "tutorial level 0"));
}

TEST_F(LevelBundleTest, BundlesThatDoNotOpenAreErrorsAndNoLevelAtAllMeansNoStage) {
    const fs::path assets = m_dataDir / "assets";
    const fs::path tuto = assets / "Android" / "stage_tuto";
    const fs::path normal = assets / "Android" / "stage_normal";
    // Packs the texts as numbered levels. The source folder is emptied first, or levels from an
    // earlier case would be packed again. Cutting six characters from "stage_tuto" leaves "tuto",
    // so the first file is Stage_tuto_0001.txt.
    auto pack = [this](const fs::path& bundle, const std::vector<std::string>& texts) {
        const fs::path src = m_dataDir / ("src-" + bundle.filename().string());
        fs::remove_all(src);
        fs::create_directories(src);
        for (size_t i = 0; i < texts.size(); ++i)
            std::ofstream(src / fmt::format("Stage_{}_{:04}.txt", bundle.filename().string().substr(6), i + 1)) << texts[i];
        ASSERT_TRUE(BundleWriter::Pack(src, bundle).ok());
    };
    auto write = [](const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    };
    const std::string good = LevelText("[0,0,3]", "[0]");
    struct Case {
        const char* what;
        std::function<void()> make;
        std::vector<fs::path> unopened;  // each named by an error
        bool playable;
    };
    // One loaded level of either kind is enough to be playable. A bundle that opens but is empty,
    // or holds only broken levels, is no opening error, yet still leaves no stage to play.
    const Case cases[] = {
        {"no bundles", [] {}, {tuto, normal}, false},
        {"only the normal bundle", [&] { pack(normal, {good}); }, {tuto}, true},
        {"only the tutorial bundle", [&] { pack(tuto, {good, good}); }, {normal}, true},
        {"files that are not bundles", [&] { write(tuto, "not a zip"); write(normal, ""); }, {tuto, normal}, false},
        {"a folder where a bundle belongs", [&] { fs::create_directories(normal); pack(tuto, {good}); }, {normal}, true},
        {"empty bundles", [&] { pack(tuto, {}); pack(normal, {}); }, {}, false},
        {"every level broken", [&] { pack(tuto, {"{"}); pack(normal, {LevelText("[0,3]", "[0]")}); }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's bundles, so each case has only the files it makes itself.
        fs::remove_all(assets);
        fs::create_directories(assets);
        c.make();
        Paths::SetStreamingAssetsDir(assets);

        LogCapture log;
        Engine::Reset();  // a fresh scene, so that the managers are made anew
        CreateManager();
        EXPECT_EQ(mgr->HasLevels(), c.playable);
        for (const fs::path& bundle : c.unopened)
            EXPECT_EQ(log.Count(LogLevel::Error, {"Bundle " + bundle.string() + " cannot be opened"}), 1) << bundle;
        // The total must match as well, so a bundle the case does not list cannot be reported
        // unnoticed.
        EXPECT_EQ(log.Count(LogLevel::Error, {"cannot be opened"}), static_cast<int>(c.unopened.size()));
        EXPECT_EQ(log.Count(LogLevel::Error, {"no stage can be played"}), c.playable ? 0 : 1);
        EXPECT_TRUE(log.At(LogLevel::Warning).empty()) << ::testing::PrintToString(log.At(LogLevel::Warning));
    }
}

// The levels that ship, from the bundles the build packs.
class ShippedLevelsTest : public CatalogueTestBase {
protected:
    // Leaves the streaming assets folder as the base fixture set it and fixes the seed, so a
    // failing stage can be repeated.
    void SetUp() override {
        GameTestFixture::SetUp();
        Random::InitState(7);
        CreateManager();
    }
};

TEST_F(ShippedLevelsTest, EveryStageAndChallengeDrawsFullDistinctSelectionsFromItsFilter) {
    AssetBundleManager* bundles = Singleton<AssetBundleManager>::getInstance();
    // The tutorial stages use entries up to index 16, so 17 levels are the least that will do.
    ASSERT_GE(bundles->m_iTutoStageCount, 17);
    ASSERT_GT(bundles->m_iNormalStageCount, 0);
    ASSERT_EQ(mgr->m_tuto_levelData.size(), static_cast<size_t>(bundles->m_iTutoStageCount));
    ASSERT_EQ(mgr->m_normal_levelData.size(), static_cast<size_t>(bundles->m_iNormalStageCount));
    for (auto* list : {&mgr->m_tuto_levelData, &mgr->m_normal_levelData})
        for (size_t i = 0; i < list->size(); ++i) EXPECT_NE((*list)[i], nullptr) << "level " << i + 1 << " failed to load";
    // Entry k must carry number k + 1, padded to four digits: k = 8 gives 0009 and k = 9 gives
    // 0010. A gap or another order would give tutorial stages the wrong levels.
    for (int k = 0; k <= 16; ++k) EXPECT_EQ(mgr->m_tuto_levelData[static_cast<size_t>(k)]->m_strName,
                                            "Stage_tuto_" + std::string(k < 9 ? "000" : "00") + std::to_string(k + 1));

    const std::set<int> tutorialStages = {1, 2, 3, 4, 5, 11, 21, 31, 32, 41, 51};
    LogCapture log;
    // The stages run in order on one manager, so the pool shrinks and is rebuilt as in a long
    // game. A level left over from a pool built for an earlier stage must still pass the filter of
    // the stage that draws it.
    for (int stage = 1; stage <= 1000; ++stage) {
        SCOPED_TRACE(stage);
        mgr->SetStageLevel(stage);
        const auto& selection = mgr->m_cur_levelData;
        if (tutorialStages.count(stage)) {
            EXPECT_FALSE(selection.empty());
            for (auto& level : selection) EXPECT_TRUE(InList(mgr->m_tuto_levelData, level));
            continue;
        }
        const int r = stage % 10;
        // The rule of the stage table as a formula: 20 gives four, 16 and 23 give three, 17 gives
        // two, and 13 gives two despite its last digit.
        const size_t count = r == 0 ? 4 : ((r == 3 || r == 6) && stage != 13) ? 3 : 2;
        ASSERT_EQ(selection.size(), count);
        EXPECT_TRUE(Distinct(selection));
        for (auto& level : selection) EXPECT_TRUE(Passes(level, stage)) << level->m_strName;
    }
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        mgr->SetTovikLevel(mode);
        ASSERT_EQ(mgr->m_cur_levelData.size(), mode == 1 ? 20u : 30u);
        EXPECT_TRUE(Distinct(mgr->m_cur_levelData));
        // Any stage beyond 100 would serve: single-label levels are out there, which is also what
        // a challenge asks of its levels.
        for (auto& level : mgr->m_cur_levelData) EXPECT_TRUE(Passes(level, 500)) << level->m_strName;
    }
    // No short pool anywhere, and every shipped level carries labels.
    EXPECT_EQ(log.Count(LogLevel::Warning, {"GetRandomInt"}), 0);
    EXPECT_EQ(log.Count(LogLevel::Error, {""}), 0);
}

}  // namespace
