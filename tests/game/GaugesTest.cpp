// The fever gauge and its stage badge, and the climb gauge, as a run shows them.
#include <gtest/gtest.h>

#include "IngameFixture.h"
#include "screens/FeverGauge.h"
#include "screens/UICastleMeterGauge.h"

namespace {

// The helpers look elements up on each call and keep no pointer, so a check made after a new run
// reads the panel as it then stands.
class GaugesTest : public IngameFixture {
protected:
    static Image* FeverInner() {
        GameObject* g = GameObject::Find("FeverInner");
        return g ? g->GetComponent<Image>() : nullptr;
    }
    static CanvasGroup* FeverGroup() { return Find(1, "FeverGauge")->GetComponent<CanvasGroup>(); }
    static Image* ClimbFill() { return Find(1, "GameProgressBar/Inner")->GetComponent<Image>(); }
    // Ends a run. A challenge (mode 1 or 2) comes back to the selector and not to the lobby, so
    // SetLevelGame has to follow; the caller still waits on LobbyReady before it starts the next
    // run.
    static void Leave(int mode) {
        Master()->ReturnLobbyGameOver();
        Idle(0.5f);
        if (mode > 0) Master()->SetLevelGame();
    }
};

TEST_F(GaugesTest, TheFeverGaugeFollowsTheKnightAndHidesInHell) {
    for (bool hell : {false, true}) {
        SCOPED_TRACE(hell ? "hell" : "normal");
        ASSERT_TRUE(StartRun(2, 8, hell));
        ASSERT_NE(FeverInner(), nullptr);
        // The inner bar is the gauge's child 2, the one the knight colours by its name.
        EXPECT_EQ(Find(1, "FeverGauge")->transform().GetChild(2), &FeverInner()->transform());
        // 0.9 differs from both fills expected in the normal run, so a bar still at 0.9 shows that
        // nothing wrote to it.
        FeverInner()->SetFillAmount(0.9f);
        Knight()->m_fFever = 0.4f;
        Idle(0.1f);
        EXPECT_FLOAT_EQ(FeverGroup()->alpha, hell ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(FeverInner()->fillAmount(), hell ? 0.9f : 0.4f);  // in hell it is not updated
        Knight()->m_fFever = 1.7f;  // shown within the bar whatever the fuel says
        Idle(0.1f);
        EXPECT_FLOAT_EQ(FeverInner()->fillAmount(), hell ? 0.9f : 1.0f);
        Leave(2);
        ASSERT_TRUE(LobbyReady());
    }
}

TEST_F(GaugesTest, TheBadgeShowsTheStageCategory) {
    struct Case {
        int mode, stage;
        STAGE_CATEGORY category;
        bool badge, rare, epic;
    };
    for (Case c : {Case{0, 8, STAGE_CATEGORY::NORMAL, false, false, false},
                   Case{0, 16, STAGE_CATEGORY::RARE, true, true, false},
                   Case{0, 20, STAGE_CATEGORY::EPIC, true, false, true},
                   Case{1, 8, STAGE_CATEGORY::RARE, true, true, false},
                   Case{2, 8, STAGE_CATEGORY::EPIC, true, false, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " stage " << c.stage);
        // StartRun in mode 0 waits only for some LevelMgr to exist, and the previous stage's would
        // satisfy it. The level is therefore rebuilt here and awaited by its category first.
        if (c.mode == 0) {
            GameMgr::getInstance()->SetStage(c.stage);
            Master()->SetLevelGame();
            ASSERT_TRUE(Engine::RunUntil([&c] {
                LevelMgr* lvl = ParroxUtils::GetLevelMgr();
                return lvl && lvl->_StageCategory() == c.category;
            }, 300));
            ASSERT_TRUE(LobbyReady());
        }
        ASSERT_TRUE(StartRun(c.mode, c.stage));
        ASSERT_EQ(ParroxUtils::GetLevelMgr()->_StageCategory(), c.category);
        EXPECT_EQ(Shown(1, "StageCategory"), c.badge);
        // activeSelf reads the icon's own flag, so on a NORMAL stage both icons must be off
        // themselves, not merely hidden by their parent.
        EXPECT_EQ(Find(1, "StageCategory/Rare")->activeSelf(), c.rare);
        EXPECT_EQ(Find(1, "StageCategory/Epic")->activeSelf(), c.epic);
        Leave(c.mode);
        ASSERT_TRUE(LobbyReady());
    }
}

TEST_F(GaugesTest, TheClimbGaugeIsEmptyAtTheStartHeightAndFullAtTheTop) {
    // The tower moved aside, so the knight put anywhere meets no foothold; its top height stays.
    Transform* level = ParroxUtils::GetLevelSceneRoot();
    ASSERT_NE(level, nullptr);
    level->SetPosition(level->position() + Vector3(60, 0, 0));
    PanelChild(1)->SetActive(true);
    struct Case {
        float share, fill;
    };
    // The height is base + share * (top - base), so 0.25 fills a quarter; 1.4 lies above the top
    // and -0.3 below the start, and both are held to the bar's ends.
    for (Case c : {Case{0, 0}, Case{0.25f, 0.25f}, Case{1, 1}, Case{1.4f, 1}, Case{-0.3f, 0}}) {
        PutKnightAt(c.share);
        // A single frame lets the gauge read the new height and leaves the knight little time to
        // move away from it.
        Idle(1 / 60.0f);
        EXPECT_NEAR(ClimbFill()->fillAmount(), c.fill, 1e-3f) << c.share;
    }
}

}  // namespace
