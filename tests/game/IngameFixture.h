#pragma once
// The built game in its lobby with every frame hook a run needs, and helpers for the
// in-game display and the challenge selector: start a run of a mode on a stage, stop
// the enemies so a still knight lives on, find elements of the panels by path.
#include <string>

#include "PlayedGameFixture.h"
#include "InputDriver.h"
#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/app/App.h"
#include "platform/base/Random.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderContext.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Widgets.h"
#include "screens/MasterUIManager.h"
#include "screens/TovikSelectPanel.h"
#include "screens/UIIngamePanel.h"
#include "stage/LevelMgr.h"
#include "stage/Player.h"

class IngameFixture : public PlayedGameFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    static Player* Knight() { return Master() ? Master()->_Player() : nullptr; }
    static GameObject* PanelChild(int i) { return PanelObj(i); }
    static UIIngamePanel* Ingame() { return PanelChild(1)->GetComponent<UIIngamePanel>(); }
    static TovikSelectPanel* Selector() { return PanelChild(17)->GetComponent<TovikSelectPanel>(); }
    // An element of a panel by its path under the panel.
    static GameObject* Find(int panel, const std::string& path) {
        GameObject* p = PanelChild(panel);
        Transform* t = p ? p->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    static bool Shown(int panel, const std::string& path) {
        GameObject* g = Find(panel, path);
        return g && g->activeInHierarchy();
    }
    static bool TapOn(int panel, const std::string& path) {
        GameObject* g = Find(panel, path);
        if (!g || !g->activeInHierarchy()) return false;
        testinput::Tap(testinput::Center(*g));
        return true;
    }

    static bool TowerOf(size_t levels) {
        return Engine::RunUntil([levels] {
            LevelMgr* mgr = ParroxUtils::GetLevelMgr();
            return mgr && mgr->m_listEnemyObjs.size() == levels;
        }, 600);
    }
    // A run of a mode (0 stage, 1 and 2 the challenges) on a stored stage, its enemies and
    // traps stopped once they started, so a knight who does nothing lives on.
    static bool StartRun(int mode, int stage, bool hell = false) {
        GameMgr::getInstance()->SetStage(stage);
        MasterManager* m = Master();
        if (mode > 0) {
            m->IstovikHellMode = hell;
            Knight()->FaverDisable(hell);
            m->SetTovikGame(mode);
            if (!TowerOf(mode == 1 ? 20 : 30)) return false;
            m->GameStart();
        } else {
            if (!Engine::RunUntil([] { return ParroxUtils::GetLevelMgr() != nullptr; }, 300)) return false;
            m->StageGameStart();
        }
        Idle(1.1f);
        StopAttacks();
        return Panel() == MASTER_UI_PANEL::IN_GAME;
    }
    static void StopAttacks() {
        Transform* root = ParroxUtils::GetLevelSceneRoot();
        if (Transform* e = root ? root->Find("Enemies") : nullptr)
            BroadcastMessage(e->gameObject(), "StopAttack", {}, SendMessageOptions::DontRequireReceiver);
        if (Transform* c = root ? root->Find("Castle") : nullptr)
            BroadcastMessage(c->gameObject(), "ActiveTrap", false, SendMessageOptions::DontRequireReceiver);
    }
    // The knight put at a share of the climb (0 the start height, 1 the top).
    static void PutKnightAt(float share) {
        LevelMgr* lvl = ParroxUtils::GetLevelMgr();
        Vector3 p = Knight()->transform().position();
        p.y = UIIngamePanel::kClimbBaseY + share * (lvl->_TopPositionY() - UIIngamePanel::kClimbBaseY);
        Knight()->transform().SetPosition(p);
    }
    static std::string TextOf(int panel, const std::string& path) {
        GameObject* g = Find(panel, path);
        Text* t = g ? g->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
};
