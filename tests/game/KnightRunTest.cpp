// The knight in the built game, driven by input: the shield's sparkle at a run's start,
// the arrow lesson of stages 2 and 3 holding time while the finger stays down, and a hit
// that comes while the revive-await panel waits for the tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AutoPlayer.h"
#include "PlayedGameFixture.h"
#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/android/AndroidVibrator.h"
#include "platform/app/App.h"
#include "platform/base/Random.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Widgets.h"
#include "screens/MasterUIManager.h"
#include "stage/LevelDataMgr.h"
#include "stage/LevelGenerator.h"
#include "stage/LevelMgr.h"

namespace {

using autoplay::AutoPlayer;
constexpr float kFrame = 1.0f / 60.0f;

class KnightRunTest : public PlayedGameFixture {
protected:
    void SetUp() override {
        PlayedGameFixture::SetUp();
        AndroidVibrator::ClearCalls();  // only what the runs ask for
    }

    static void Frame(bool spaceDown) {
        Input::BeginFrame();
        Input::FeedKey(KeyCode::Space, spaceDown);
        Engine::Frame(kFrame);
    }
    // The nearest projectile still flying at the knight, and its distance from his feet.
    Projectile* NearestFlying(float* distance = nullptr) {
        GameObject* flying = GameObject::Find("Root/Objects/Projectiles/Flying");
        Player* k = player.Knight();
        Projectile* best = nullptr;
        float bestD = 1e9f;
        for (int i = 0; flying && k && i < flying->transform().childCount(); ++i) {
            GameObject& g = flying->transform().GetChild(i)->gameObject();
            auto* p = g.GetComponent<Projectile>();
            if (!g.activeInHierarchy() || !p || !p->_IsFlying()) continue;
            const float d = glm::distance(k->transform().position(), g.transform().position());
            if (d < bestD) bestD = d, best = p;
        }
        if (distance) *distance = bestD;
        return best;
    }
    static size_t StrongVibrations() {
        const std::vector<VibratorCall> calls = AndroidVibrator::Calls();
        return static_cast<size_t>(
            std::count_if(calls.begin(), calls.end(), [](const VibratorCall& c) { return c.timings == std::vector<long>{80}; }));
    }

    AutoPlayer player;
};

// The start clip raises the shield with a sparkle at the hand and a strong buzz.
TEST_F(KnightRunTest, TheStartClipRaisesTheShieldWithItsSparkleAndAStrongVibration) {
    Player* k = player.Knight();
    ASSERT_NE(k, nullptr);
    ParticleSystem* sparkle = k->m_shieldOnParticle.get();
    ASSERT_NE(sparkle, nullptr);
    ASSERT_TRUE(AutoPlayer::TapElement("StartControl"));
    EXPECT_EQ(sparkle->particleCount(), 0);
    EXPECT_EQ(StrongVibrations(), 0u);
    // The clip lasts half a second; nothing is thrown within the first second.
    testinput::Idle(0.7f);
    EXPECT_GT(sparkle->particleCount(), 0);
    EXPECT_EQ(StrongVibrations(), 1u);
    const Vector3 at = sparkle->transform().localPosition();
    EXPECT_NEAR(at.x, -0.175f, 1e-4f) << "a run starts on the left side";
    EXPECT_NEAR(at.y, 1.2f, 1e-4f);
    EXPECT_NEAR(at.z, -0.175f, 1e-4f);
}

// The lesson's enemies throw slowly enough for the lesson's slow-down to catch their
// arrows; everywhere else they throw at their usual speed.
TEST_F(KnightRunTest, OnlyTheLessonStagesThrowSlowArrows) {
    struct Case {
        int stage;
        float speed;
    };
    for (const Case& c : {Case{1, 14}, Case{2, 4}, Case{3, 4}, Case{4, 14}}) {
        SCOPED_TRACE(c.stage);
        ASSERT_TRUE(BuildStage(c.stage));
        ASSERT_TRUE(AutoPlayer::TapElement("StartControl"));
        Projectile* arrow = nullptr;
        for (int i = 0; i < 10 * 60 && !arrow; ++i) {
            Frame(false);
            arrow = NearestFlying();
        }
        ASSERT_NE(arrow, nullptr);
        EXPECT_NEAR(glm::length(arrow->GetComponent<Rigidbody>()->velocity()), c.speed, 1e-3f);
        Master()->ReturnLobby();
        ASSERT_TRUE(LobbyReady());
    }
}

// Held as an arrow comes: time stops before it reaches him and stays stopped while the
// finger is down, the hint shown; the release raises the shield in time to take it.
TEST_F(KnightRunTest, HoldingThroughAnArrowOnTheLessonStageStopsTimeUntilTheRelease) {
    ASSERT_TRUE(BuildStage(2));
    Player* k = player.Knight();
    CanvasGroup* overlay = k->m_arrowTutorialCanvas.get();
    ASSERT_NE(overlay, nullptr);
    Transform* hint = overlay->transform().Find("HintBand/Hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->gameObject().GetComponent<Text>()->text.rfind("松开手指，举起盾牌！", 0), 0u);
    ASSERT_TRUE(AutoPlayer::TapElement("StartControl"));
    // Climbing with the finger down until time stands still.
    Handle<Projectile> arrow;
    float d = 0;
    for (int i = 0; i < 20 * 60 && Time::timeScale() > 0; ++i) {
        Frame(true);
        ASSERT_FALSE(k->_IsDead()) << "hit before time stopped";
        if (Projectile* p = NearestFlying(&d); p && d < 4) arrow = p;
    }
    ASSERT_FLOAT_EQ(Time::timeScale(), 0);
    ASSERT_TRUE(arrow);
    ASSERT_TRUE(arrow->_IsFlying()) << "time stopped with the arrow still on its way";
    EXPECT_GT(d, 2.0f);
    const Vector3 frozenAt = arrow->transform().position();
    const float y = k->transform().position().y;
    // Several real seconds, the finger still down: nothing moves.
    const float t0 = Time::unscaledTime();
    while (Time::unscaledTime() - t0 < 3) {
        Frame(true);
        ASSERT_FLOAT_EQ(Time::timeScale(), 0);
    }
    EXPECT_EQ(arrow->transform().position(), frozenAt);
    EXPECT_FLOAT_EQ(k->transform().position().y, y);
    EXPECT_TRUE(overlay->gameObject().activeInHierarchy());
    EXPECT_FLOAT_EQ(overlay->alpha, 1);
    EXPECT_FALSE(k->_IsDead());
    // The release: the shield comes up and takes the arrow.
    for (int i = 0; i < 2 * 60 && arrow && arrow->_IsFlying(); ++i) Frame(false);
    ASSERT_TRUE(arrow);
    EXPECT_FALSE(arrow->_IsFlying());
    EXPECT_EQ(arrow->transform().parent(), k->m_shieldTransform.get()) << "stuck in the shield";
    EXPECT_FALSE(k->_IsDead());
    testinput::Idle(3.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(overlay->gameObject().activeInHierarchy());
}

// Right under the foothold an arrow leaves the hand already close: time stops at once,
// and the release still raises the shield before the arrow gets to him.
TEST_F(KnightRunTest, AnArrowThrownFromJustAboveIsStillTakenByTheShieldAfterTheStop) {
    ASSERT_TRUE(BuildStage(2));
    Player* k = player.Knight();
    ASSERT_TRUE(AutoPlayer::TapElement("StartControl"));
    for (int i = 0; i < 100 || !k->IsRoutineRunning("Control"); ++i) Frame(true);
    for (float above : {2.2f, 2.5f}) {
        SCOPED_TRACE(above);
        // Thrown as a step begins: he rises into it.
        while (k->m_bIsDash) Frame(true);
        while (!k->m_bIsDash) Frame(true);
        LevelMgr* mgr = ParroxUtils::GetLevelMgr();
        Enemy* enemy = mgr->m_listEnemyObjs[static_cast<size_t>(mgr->_CurrentEnemyIdx())]->GetComponent<Enemy>();
        const Vector3 head = k->_HeadTransform()->position();
        const Vector3 from = k->transform().position() + Vector3(0, above, 0);
        GameObject& obj = ObjectPool::Spawn(*enemy->m_template_Projectile,
                                            &GameObject::Find("Root/Objects/Projectiles/Flying")->transform(), from,
                                            Quaternion(1, 0, 0, 0));
        Projectile* arrow = obj.GetComponent<Projectile>();
        obj.transform().LookAt(head);
        arrow->Launch(enemy->m_fLessonProjectileSpeed * arrow->_Mass(), glm::normalize(head - from));
        for (int i = 0; i < 10 && Time::timeScale() > 0; ++i) Frame(true);
        ASSERT_FLOAT_EQ(Time::timeScale(), 0);
        for (int i = 0; i < 60; ++i) Frame(true);
        for (int i = 0; i < 2 * 60 && arrow->_IsFlying(); ++i) Frame(false);
        EXPECT_EQ(arrow->transform().parent(), k->m_shieldTransform.get());
        ASSERT_FALSE(k->_IsDead());
        testinput::Idle(3.5f);
        ASSERT_FLOAT_EQ(Time::timeScale(), 1);
        Frame(true);
    }
}

// Revived, then hit before the tap that goes on: the run ends in the game-over panel,
// whose return takes him back to the lobby.
TEST_F(KnightRunTest, AHitWhileTheReviveAwaitsTheTapEndsInTheGameOver) {
    std::vector<LevelDataPtr> pool = LevelDataMgr::getInstance()->m_normal_levelData;
    std::erase_if(pool, [](const LevelDataPtr& l) { return !l || l->m_enemyData->m_category != ENEMY_CATEGORY::ARCHER; });
    ASSERT_GE(pool.size(), 2u);
    ASSERT_TRUE(BuildTower({pool[0], pool[1]}));
    ASSERT_TRUE(LobbyReady());
    Player* k = player.Knight();
    // The first level played well, then into every throw on the second.
    ASSERT_TRUE(AutoPlayer::TapElement("StartControl"));
    for (int i = 0; i < 60 * 120 && !k->_IsDead(); ++i) {
        if (k->_IsKilledAtLeastOneEnemy() && !k->m_bIsInsideFootHold) Frame(player.ThreatComing());
        else player.Frame();
        ASSERT_FALSE(Master()->m_bCleared);
    }
    ASSERT_TRUE(k->_IsDead());
    ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::REVIVE));
    ASSERT_TRUE(TapOnPanel(2, "Card/VideoRevive"));
    ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::REVIVE_AWAIT, 10));
    ASSERT_FALSE(k->_IsDead());
    // A throw that was still on its way reaches his body.
    LevelMgr* mgr = ParroxUtils::GetLevelMgr();
    Enemy* enemy = mgr->m_listEnemyObjs[static_cast<size_t>(mgr->_CurrentEnemyIdx())]->GetComponent<Enemy>();
    ASSERT_TRUE(enemy && enemy->m_template_Projectile);
    const Vector3 chest = k->m_rigidsKnight[3]->transform().position();
    const Vector3 from = chest + Vector3(0, 3, 0);
    GameObject& obj = ObjectPool::Spawn(*enemy->m_template_Projectile, &GameObject::Find("Root/Objects/Projectiles/Flying")->transform(),
                                        from, Quaternion(1, 0, 0, 0));
    Projectile* arrow = obj.GetComponent<Projectile>();
    obj.transform().LookAt(chest);
    arrow->Launch(enemy->m_fProjectileSpeed * arrow->_Mass(), glm::normalize(chest - from));
    ASSERT_TRUE(Engine::RunUntil([k] { return k->_IsDead(); }, 120));
    ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::GAMEOVER));
    EXPECT_FALSE(Master()->m_bLobby) << "no run starts before the return to the lobby";
    EXPECT_FALSE(AutoPlayer::TapElement("GoOnControl"));
    ASSERT_TRUE(TapOnPanel(4, "Card/Return"));
    ASSERT_TRUE(LobbyReady());
    EXPECT_FALSE(k->_IsDead());
    EXPECT_FALSE(k->_IsRevived());
}

// The lesson's overlay may still be fading when the run ends: the clear panel that follows
// draws over it, the in-game display under it.
TEST_F(KnightRunTest, TheLessonOverlayLiesUnderThePanelThatEndsTheRun) {
    Player* k = Master()->_Player();
    ASSERT_NE(k, nullptr);
    CanvasGroup* overlay = k->m_arrowTutorialCanvas.get();
    ASSERT_NE(overlay, nullptr);
    UI()->ChangePanel(MASTER_UI_PANEL::CLEAR);
    ASSERT_TRUE(WaitPanel(MASTER_UI_PANEL::CLEAR));
    GameObject* card = PanelObj(3)->transform().Find("Card") ? &PanelObj(3)->transform().Find("Card")->gameObject() : nullptr;
    ASSERT_NE(card, nullptr);
    const Image2D without = DrawnFrame();
    overlay->gameObject().SetActive(true);
    overlay->alpha = 1;
    const Image2D with = DrawnFrame();
    const Rect r = card->GetComponent<RectTransform>()->WorldRect();
    int differ = 0, looked = 0;
    for (float y = r.y + 8; y < r.y + r.height - 8; y += 8)
        for (float x = r.x + 8; x < r.x + r.width - 8; x += 8) {
            const int px = static_cast<int>(x), py = RenderContext::kLogicalHeight - 1 - static_cast<int>(y);
            ++looked;
            differ += with.At(px, py) != without.At(px, py);
        }
    EXPECT_GT(looked, 100);
    EXPECT_EQ(differ, 0) << "the overlay shows through the clear panel's card";
}

}  // namespace
