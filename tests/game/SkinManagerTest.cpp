/*
 * Checks which helmets and shields a player owns and has selected, what is written to the store,
 * and how an older single counter is turned into the newer keys. Tests act through the manager and
 * read ObscuredPrefs directly, which tells a saved value from a mere default. Restart drops the
 * manager but keeps the store, so what is read afterwards must have been saved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTestFixture.h"
#include "core/SkinManager.h"
#include "platform/store/Prefs.h"

namespace {

class SkinManagerTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        ResetManagers<SkinManager>();
    }
    void TearDown() override {
        ResetManagers<SkinManager>();
        GameTestFixture::TearDown();
    }
    // Looked up on each call, so no reference to the old manager is kept across a Restart.
    static SkinManager& Skins() { return *Singleton<SkinManager>::getInstance(); }

    // A new process: a fresh engine and manager over the same store.
    static void Restart() {
        Engine::Reset();
        ResetManagers<SkinManager>();
    }

    // The list is stored as one key per entry, counted from 0, and ends at the first missing key:
    // {0, 3} is BoughtShieldList0 = 0 and BoughtShieldList1 = 3.
    static std::vector<int> SavedShieldList() {
        std::vector<int> out;
        for (int i = 0; ObscuredPrefs::HasKey("BoughtShieldList" + std::to_string(i)); ++i)
            out.push_back(ObscuredPrefs::GetInt("BoughtShieldList" + std::to_string(i), -99));
        return out;
    }
};

TEST_F(SkinManagerTest, FreshInstallOwnsFirstHelmetAndShieldAndSavesNothing) {
    EXPECT_EQ(Skins()._UnlockedHelmet(), 1);
    EXPECT_EQ(Skins()._BoughtShields(), std::vector<int>{0});
    EXPECT_EQ(Skins()._SkinCount(), 10);
    EXPECT_EQ(Skins()._SelectedSkin(), 0);
    EXPECT_EQ(Skins()._SelectedShieldSkin(), 0);
    EXPECT_EQ(Skins().GetNextHelmetIdx(), 2);
    // Reading the defaults above must not write them, so each key is still absent.
    for (const char* key : {"UnlockedHelmet", "BoughtShieldList0", "SelectedSkin", "SelectedShieldSkin", "UnlockedSkin"})
        EXPECT_FALSE(ObscuredPrefs::HasKey(key)) << key;
}

TEST_F(SkinManagerTest, NextHelmetStopsAtTen) {
    // Stored before the manager is first used, so its first read finds 9 and offers 9 + 1 = 10.
    ObscuredPrefs::SetInt("UnlockedHelmet", 9);
    ASSERT_EQ(Skins().GetNextHelmetIdx(), 10);
    Skins().UnlockNewHelmet();
    EXPECT_EQ(ObscuredPrefs::GetInt("UnlockedHelmet"), 10);
    EXPECT_EQ(Skins().GetNextHelmetIdx(), -1);
}

TEST_F(SkinManagerTest, BuyingAShieldSavesTheWholeList) {
    ASSERT_EQ(Skins()._BoughtShields(), std::vector<int>{0});  // the shop reads the list first
    Skins().BuyNewShield(3);
    EXPECT_EQ(SavedShieldList(), (std::vector<int>{0, 3}));

    Restart();
    EXPECT_EQ(Skins()._BoughtShields(), (std::vector<int>{0, 3}));
}

TEST_F(SkinManagerTest, SelectionsPersistAndRefreshReloadsThem) {
    Skins().SaveSkin(4);
    Skins().SaveShieldSkin(2);
    EXPECT_EQ(Skins()._SelectedSkin(), 4);
    Restart();
    EXPECT_EQ(Skins()._SelectedSkin(), 0);  // not loaded yet
    Skins().RefreshSkin();
    // No frame runs before the checks, so the loaded values must be there as soon as the call
    // returns.
    Skins().RefreshSkin();  // a second start replaces the first
    EXPECT_EQ(Skins()._SelectedSkin(), 4);
    EXPECT_EQ(Skins()._SelectedShieldSkin(), 2);
}

TEST_F(SkinManagerTest, UnlockAllSkinsKeepsBuyingOrderAndAddsTheRest) {
    Skins()._BoughtShields();
    Skins().BuyNewShield(3);
    Skins().UnlockAllSkins();
    // Shields already bought keep their places, and the missing ones follow in rising order.
    EXPECT_EQ(SavedShieldList(), (std::vector<int>{0, 3, 1, 2, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Skins().GetNextHelmetIdx(), -1);
}

// The old single counter n counted helmets and shields alternately.
struct LegacyCase {
    // Helmets get the odd steps: 5 splits into 3 helmets and 2 shields, 4 into 2 and 2. With -1
    // there is nothing to move.
    int n;
    int helmets;
    std::vector<int> savedShields;  // the list the move saved
    // Differs from the saved list only when that is empty, as the first shield is owned even then.
    std::vector<int> shields;       // what a later load owns
};

// GoogleTest finds this by argument type and prints the counter instead of the struct's raw bytes.
void PrintTo(const LegacyCase& c, std::ostream* os) { *os << "counter " << c.n; }

class SkinManagerLegacyTest : public SkinManagerTest, public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(SkinManagerLegacyTest, OldCounterMovesOnce) {
    const LegacyCase& c = GetParam();
    Skins().UnlockObsoleteSkin(c.n);
    // Asking for the next helmet triggers the move. A counter of 5 gives 3 helmets, so the answer
    // is 4.
    EXPECT_EQ(Skins().GetNextHelmetIdx(), c.helmets + 1);  // the load that moves it
    // The counter is left at -1, which marks it as moved. The fallback -7 would show a missing
    // key.
    EXPECT_EQ(ObscuredPrefs::GetInt("UnlockedSkin", -7), -1);
    if (c.n == -1) {
        EXPECT_FALSE(ObscuredPrefs::HasKey("UnlockedHelmet"));
    } else {
        // A counter of 0 saves 0 helmets, which must not be mistaken for an absent key and its
        // default of 1.
        EXPECT_EQ(ObscuredPrefs::GetInt("UnlockedHelmet", -7), c.helmets);
    }
    EXPECT_EQ(SavedShieldList(), c.savedShields);

    EXPECT_FALSE(Skins().ObsoleteCheck());  // nothing left to move
    EXPECT_EQ(Skins()._UnlockedHelmet(), c.helmets);
    EXPECT_EQ(Skins()._BoughtShields(), c.shields);
}

INSTANTIATE_TEST_SUITE_P(Counters, SkinManagerLegacyTest,
                         ::testing::Values(LegacyCase{-1, 1, {}, {0}},  //
                                           LegacyCase{0, 0, {}, {0}},   //
                                           LegacyCase{1, 1, {}, {0}},   //
                                           LegacyCase{4, 2, {0, 1}, {0, 1}},
                                           LegacyCase{5, 3, {0, 1}, {0, 1}}),
                         [](const ::testing::TestParamInfo<LegacyCase>& info) {
                             int n = info.param.n;
                             // Test names can't hold a minus sign, so -1 becomes minus1 and 4
                             // becomes n4.
                             return n < 0 ? "minus" + std::to_string(-n) : "n" + std::to_string(n);
                         });

}  // namespace
