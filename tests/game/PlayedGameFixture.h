#pragma once
// The game as it ships, booted through the splash into its lobby with every frame hook a
// run needs, and the lookups and taps a player's road through its panels is made of.
#include <cstdint>

#include "BuiltGameFixture.h"
#include "InputDriver.h"
#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/app/App.h"
#include "platform/base/Random.h"
#include "platform/mobile/MobileKit.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Widgets.h"
#include "screens/MasterUIManager.h"
#include "stage/LevelDataMgr.h"
#include "stage/LevelGenerator.h"
#include "stage/LevelMgr.h"

class PlayedGameFixture : public BuiltGameFixture {
protected:
    void SetUp() override {
        BuiltGameFixture::SetUp();
        Input::Reset();
        Random::InitState(Seed());
        BeforeBoot();
        Engine::SetTweenHook([](float scaled, float unscaled) { Tweens::Update(scaled, unscaled); });
        Physics::Install();
        App::InstallFrameHooks();  // animators (the enemies' throws), particles, UI input
        SceneManager::LoadScene(0);
        ASSERT_TRUE(Engine::RunUntil([] { return SceneManager::GetActiveScene()->name() == "Master"; }, 900));
        ASSERT_TRUE(LobbyReady());
    }
    void TearDown() override {
        Input::Reset();
        Time::SetTimeScale(1);
        BuiltGameFixture::TearDown();
    }
    // The seed of every draw of the boot and the runs after it.
    virtual uint32_t Seed() const { return 11; }
    // What a suite sets up before the first scene loads.
    virtual void BeforeBoot() {}

    static MasterManager* Master() { return MasterManager::Find(); }
    static MasterUIManager* UI() { return Object::FindObjectOfType<MasterUIManager>(); }
    static MASTER_UI_PANEL Panel() { return UI() ? UI()->CurrentPanel() : MASTER_UI_PANEL::END; }
    // A panel of the master UI by its index among the transition's children.
    static GameObject* PanelObj(int i) {
        GameObject* fx = GameObject::Find("Root/UI/UIFX");
        Transform* t = fx ? fx->transform().GetChild(i) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    static bool Shown(int panel, const char* path) {
        GameObject* p = PanelObj(panel);
        Transform* t = p ? p->transform().Find(path) : nullptr;
        return t && t->gameObject().activeInHierarchy();
    }
    static void Idle(float seconds) { testinput::Idle(seconds); }

    // A new tower of exactly these levels, as a reload builds it.
    static bool BuildTower(std::vector<LevelDataPtr> levels, STAGE_CATEGORY category = STAGE_CATEGORY::NORMAL) {
        LevelDataMgr* data = LevelDataMgr::getInstance();
        data->m_cur_levelData = levels;
        data->m_cur_stageCategory = category;
        Object::FindObjectOfType<LevelGenerator>()->ReloadLevelScene();
        return Engine::RunUntil([n = levels.size()] {
            LevelMgr* mgr = ParroxUtils::GetLevelMgr();
            return mgr && mgr->m_listEnemyObjs.size() == n && mgr->m_levelData.size() == n;
        }, 300);
    }

    // The tower of a stage as the game builds it (of that many levels, when given), and
    // the lobby ready over it.
    static bool BuildStage(int stage, size_t levels = 0) {
        GameMgr::getInstance()->SetStage(stage);
        Object::FindObjectOfType<LevelGenerator>()->ReloadLevelScene();
        return Engine::RunUntil([levels] {
            LevelMgr* mgr = ParroxUtils::GetLevelMgr();
            return mgr && !mgr->m_listEnemyObjs.empty() && (levels == 0 || mgr->m_listEnemyObjs.size() == levels);
        }, 300) && LobbyReady();
    }
    // The lobby with its tower built, the splash and the curtain gone, ready for a tap.
    static bool LobbyReady() {
        return Engine::RunUntil([] {
            LevelMgr* mgr = ParroxUtils::GetLevelMgr();
            MasterManager* m = Master();
            GameObject* lobbyObj = PanelObj(0);
            CanvasGroup* lobby = lobbyObj ? lobbyObj->GetComponent<CanvasGroup>() : nullptr;
            GameObject* curtain = GameObject::Find("Root/UI/FadeImage");
            return mgr && !mgr->m_listEnemyObjs.empty() && GameObject::Find("SplashScene") == nullptr && m &&
                   m->m_bLobby && Panel() == MASTER_UI_PANEL::MAIN_LOBBY && lobby && lobby->interactable &&
                   lobby->alpha >= 1 && !(curtain && curtain->activeInHierarchy());
        }, 900);
    }
    // Waits (without input) until the given panel is up and its fade has ended.
    static bool WaitPanel(MASTER_UI_PANEL p, float seconds = 6) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (Panel() == p) {
                Idle(1.6f);  // under the curtain and its fade
                return true;
            }
            Idle(1.0f / 60);
        }
        return false;
    }
    // A dialog in the way (the rating prompt after the fifth clear): "later", by the back key.
    static void DismissDialogs() {
        for (int k = 0; k < 5 && Mobile::IsDialogShown(); ++k) testinput::PressKey(KeyCode::Escape);
    }
    // Taps a control of a panel once the control and its panel take presses (the revive's
    // skip comes after a while, a panel while it fades in).
    static bool TapOnPanel(int panel, const char* path) {
        DismissDialogs();
        GameObject* p = PanelObj(panel);
        Transform* el = p ? p->transform().Find(path) : nullptr;
        if (!el || !el->gameObject().GetComponent<RectTransform>() || !el->gameObject().activeInHierarchy()) return false;
        Selectable* s = el->gameObject().GetComponent<Selectable>();
        CanvasGroup* g = p->GetComponent<CanvasGroup>();
        for (int i = 0; i < 6 * 60 && ((s && !s->IsInteractable()) || (g && !g->interactable)); ++i) Idle(1.0f / 60);
        testinput::Tap(testinput::Center(el->gameObject()));
        return true;
    }
};
