/*
 * Checks the random draws and the scene lookups of ParroxUtils. The draw tests run on a fixed
 * seed, so their repeated rounds give the same numbers on each run, and they judge a draw by its
 * set of values, its bounds and its order. The lookup test registers small scenes of its own and
 * walks them from nothing loaded, to a master scene, to a level added on top, to a master without
 * the expected root. The scene registry is shared state, so the teardown empties it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <vector>

#include "GameTestFixture.h"
#include "core/ParroxUtils.h"
#include "platform/base/Random.h"

namespace {

class ParroxUtilsTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        // Seeded after the base setup, so a draw made there cannot shift the sequence the test
        // sees.
        Random::InitState(99);
    }
    void TearDown() override {
        SceneManager::ClearRegistry();
        GameTestFixture::TearDown();
    }
};

// Takes its argument by value, so the sort works on a copy and a draw compares equal whatever its
// order.
std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Half-open like the draws: Iota(0, 30) gives 0 to 29. `to` must not lie below `from`, as the
// negative difference would turn into a huge size.
std::vector<int> Iota(int from, int to) {
    std::vector<int> v(static_cast<size_t>(to - from));
    std::iota(v.begin(), v.end(), from);
    return v;
}

TEST_F(ParroxUtilsTest, RandomIntsAreDistinctAndInRange) {
    struct Case {
        int length, min, max;
    };
    // The cases include ranges drawn whole (4 of 4, 30 of 30), negative bounds and a range of one
    // value, where [7, 8) can give only 7.
    for (const Case& c : {Case{4, 0, 4}, Case{3, 10, 20}, Case{10, 0, 12}, Case{30, 0, 30}, Case{2, -5, -2},
                          Case{1, 7, 8}}) {
        SCOPED_TRACE(::testing::Message() << c.length << " of [" << c.min << ", " << c.max << ")");
        std::set<int> seen;
        for (int round = 0; round < 200; ++round) {
            std::vector<int> draw = ParroxUtils::GetRandomInt(c.length, c.min, c.max);
            ASSERT_EQ(draw.size(), static_cast<size_t>(c.length));
            // A set drops duplicates, so equal sizes mean that no value was drawn twice.
            ASSERT_EQ(std::set<int>(draw.begin(), draw.end()).size(), draw.size());
            for (int v : draw) {
                ASSERT_GE(v, c.min);
                ASSERT_LT(v, c.max);
            }
            seen.insert(draw.begin(), draw.end());
        }
        // Uniform draws reach the whole range.
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min));
    }
    // A permutation comes out in more than one order.
    std::set<std::vector<int>> orders;
    for (int round = 0; round < 50; ++round) orders.insert(ParroxUtils::GetRandomInt(4, 0, 4));
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(ParroxUtilsTest, AskingMoreThanTheRangeHoldsGivesTheWholeRangeAndWarns) {
    struct Case {
        int length, min, max;
        std::vector<int> values;  // sorted
        bool warns;
    };
    const Case cases[] = {
        {0, 3, 9, {}, false},
        {-2, 0, 5, {}, false},
        {5, 0, 3, {0, 1, 2}, true},
        {3, -2, 0, {-2, -1}, true},
        {2, 5, 5, {}, true},
        {1, 5, 2, {}, true},
        {40, 0, 30, Iota(0, 30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " of [" << c.min << ", " << c.max << ")");
        LogCapture log;
        EXPECT_EQ(Sorted(ParroxUtils::GetRandomInt(c.length, c.min, c.max)), c.values);
        EXPECT_EQ(log.HasContaining(LogLevel::Warning, "GetRandomInt"), c.warns);
    }
    // Nine of [0, 4) gives the same four values each time, but they must still come shuffled: a
    // sorted answer would leave one order in the set.
    std::set<std::vector<int>> orders;
    for (int round = 0; round < 50; ++round) orders.insert(ParroxUtils::GetRandomInt(9, 0, 4));
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(ParroxUtilsTest, RandomNormalVectorIsAUnitVectorInThePositiveOctant) {
    for (int i = 0; i < 500; ++i) {
        Vector3 v = ParroxUtils::RandomNormalVector();
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0f, 1e-5f);
        EXPECT_GE(std::min({v.x, v.y, v.z}), 0.0f);
    }
}

TEST_F(ParroxUtilsTest, SceneLookups) {
    // "Lights" comes before "Root", so taking the first root of the scene would not pass for the
    // master root.
    SceneManager::RegisterScene("Master", [](Scene& scene) {
        scene.CreateRoot("Lights");
        GameObject& root = scene.CreateRoot("Root");
        root.CreateChild("Objects").CreateChild("Player");
    });
    SceneManager::RegisterScene("Level", [](Scene& scene) {
        scene.CreateRoot("LevelRoot").CreateChild("Castle");
        scene.CreateRoot("Scenery");
    });

    EXPECT_EQ(ParroxUtils::GetLevelSceneRoot(), nullptr);
    EXPECT_FALSE(ParroxUtils::IsSceneLoaded("Master"));

    ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    EXPECT_TRUE(ParroxUtils::IsSceneLoaded("Master"));
    EXPECT_FALSE(ParroxUtils::IsSceneLoaded("Level"));
    // A name that is merely the beginning of a loaded scene's name must not match.
    EXPECT_FALSE(ParroxUtils::IsSceneLoaded("Maste"));
    EXPECT_EQ(ParroxUtils::GetLevelSceneRoot(), nullptr);

    Transform* root = ParroxUtils::GetMasterRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->gameObject().name(), "Root");
    Transform* player = ParroxUtils::FindMasterObject("Objects/Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->gameObject().name(), "Player");
    EXPECT_EQ(ParroxUtils::FindMasterObject("Objects/Nobody"), nullptr);

    // Additive keeps the master scene loaded, so the level root has to be told apart from the
    // master's roots.
    ASSERT_NE(SceneManager::LoadScene("Level", LoadSceneMode::Additive), nullptr);
    EXPECT_TRUE(ParroxUtils::IsSceneLoaded("Level"));
    Transform* levelRoot = ParroxUtils::GetLevelSceneRoot();
    ASSERT_NE(levelRoot, nullptr);
    EXPECT_EQ(levelRoot->gameObject().name(), "LevelRoot");

    // A master scene without "Root": logged, and nothing found under it.
    SceneManager::RegisterScene("Master", [](Scene& scene) { scene.CreateRoot("Lights"); });
    // This load is not additive: it replaces both scenes, and the builder registered last under
    // the name is the one that runs.
    ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    ASSERT_TRUE(ParroxUtils::IsSceneLoaded("Master"));
    LogCapture log;
    EXPECT_EQ(ParroxUtils::GetMasterRoot(), nullptr);
    EXPECT_EQ(ParroxUtils::FindMasterObject("Objects/Player"), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Can't Find Master Root!"));
}

}  // namespace
