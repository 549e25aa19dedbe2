#pragma once
// A stand-in master scene for the tower's actors (cameras with the fire alert, the
// projectile holders, a knight with a head, the effects source, the run controller) and
// the level scene as the game builds it.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "GameTestFixture.h"
#include "content/Sounds.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Random.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "scenes/Builders.h"
#include "scenes/ProjectileBuilder.h"
#include "scenes/SoundBuilder.h"
#include "core/SoundManager.h"
#include "stage/AssetBundleManager.h"
#include "stage/CastleFactory.h"
#include "stage/EnemyFactory.h"
#include "stage/LevelDataMgr.h"
#include "stage/LevelMgr.h"
#include "stage/Player.h"
#include "core/GameMgr.h"

namespace actors_test {

inline bool Near(Vector3 a, Vector3 b, float tol = 1e-3f) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

inline LevelDataPtr Level(std::vector<CASTLE_CATEGORY> blocks, ENEMY_CATEGORY enemy,
                          std::optional<std::vector<float>> pattern = std::nullopt) {
    auto level = std::make_shared<LevelData>();
    level->m_strName = "Stage_actors";
    level->m_iTowerHeight = static_cast<int32_t>(blocks.size());
    level->m_listLadderCategory.assign(blocks.size(), LADDER_CATEGORY::NORMAL);
    level->m_listCastleCategory = std::move(blocks);
    level->m_enemyData = std::make_shared<EnemyData>();
    level->m_enemyData->m_category = enemy;
    level->m_enemyData->m_listFirePattern = std::move(pattern);
    return level;
}

// The sounds started since the last clear whose clip name begins with prefix.
inline std::vector<PlayRecord> Played(const std::string& prefix) {
    std::vector<PlayRecord> out;
    for (const PlayRecord& r : Audio::Record())
        if (r.clip.rfind(prefix, 0) == 0) out.push_back(r);
    return out;
}

class ActorsFixture : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        Managers();
        ObjectPool::Clear();
        Physics::Install();
        App::InstallFrameHooks();  // animators, particles and trails
        Engine::SetTweenHook([](float scaled, float unscaled) { Tweens::Update(scaled, unscaled); });
        Audio::Init(true);
        content::RegisterSounds();
        Audio::ClearRecord();
        Random::InitState(11);
        SceneManager::ClearRegistry();
        SceneManager::RegisterScene("Master", BuildMaster);
        SceneManager::RegisterScene("Level", scenes::BuildLevelScene);
        ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    }
    void TearDown() override {
        Managers();
        Tweens::KillAll();
        Engine::Reset();
        ObjectPool::Clear();
        SceneManager::ClearRegistry();
        Audio::Shutdown();
        GameTestFixture::TearDown();
    }
    // A fresh world for the next case of a table: a new master scene, nothing heard yet.
    void Restart() {
        Managers();
        Tweens::KillAll();
        Engine::Reset();
        Engine::SetTweenHook([](float scaled, float unscaled) { Tweens::Update(scaled, unscaled); });
        ObjectPool::Clear();
        Time::SetTimeScale(1);
        Audio::ClearRecord();
        ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    }
    static void Managers() { ResetManagers<CastleFactory, EnemyFactory, LevelDataMgr, AssetBundleManager, GameMgr, SoundManager>(); }

    static void BuildMaster(Scene& s) {
        GameObject& root = s.CreateRoot("Root");
        scenes::AddCameras(root);
        scenes::AddProjectileHolders(root);
        GameObject& objects = root.transform().Find("Objects")->gameObject();
        GameObject& knight = objects.CreateChild("Player");
        Player& player = knight.AddComponent<Player>();
        knight.transform().SetPosition(Vector3(0, 3, -1.5f));
        GameObject& head = knight.CreateChild("Head");
        head.transform().SetLocalPosition(Vector3(0, 1.6f, 0));
        player.m_headTransform = &head.transform();
        GameObject& broken = root.CreateChild("TrapBroken");
        ParticleSystem& ps = broken.AddComponent<ParticleSystem>();
        ps.playOnAwake = false;
        player.m_trapBrokenParticle = &ps;
        scenes::AddSound(s);  // the sound manager with its clips, the music and "SFX"
        s.CreateRoot("MasterManager").AddComponent<MasterManager>().m_player = &player;
    }

    // Loads the level scene beside the master scene; its level manager builds the tower
    // of levels from the selection at its start, as in the game.
    LevelMgr* BuildTower(std::vector<LevelDataPtr> levels) {
        LevelDataMgr* data = LevelDataMgr::getInstance();
        if (!data) return nullptr;
        Engine::RunFrames(1);  // its own start chooses the stored stage's levels first
        data->m_cur_levelData = std::move(levels);
        EXPECT_NE(SceneManager::LoadScene("Level", LoadSceneMode::Additive), nullptr);
        Engine::RunFrames(2);  // the level manager's start, then the enemies'
        return ParroxUtils::GetLevelMgr();
    }

    // The stored stage's tower replaced by these levels (the old blocks go this frame).
    static void RebuildTower(LevelMgr& mgr, const std::vector<LevelDataPtr>& levels) {
        for (int k : {0, 1}) {
            Transform& parent = *mgr.transform().GetChild(k);
            for (int i = 0; i < parent.childCount(); ++i) Object::Destroy(parent.GetChild(i)->gameObject());
        }
        if (Transform* floor = mgr.transform().Find("CastleFloor")) Object::Destroy(floor->gameObject());
        mgr.m_listEnemyObjs.clear();
        mgr.m_iCurEnemyIdx = 0;
        mgr.InitializeLevelStat(levels, 0, STAGE_CATEGORY::NORMAL);
        mgr.Init();
        Engine::RunFrames(2);
    }

    Player& Knight() { return *ParroxUtils::FindMasterObject("Objects/Player")->gameObject().GetComponent<Player>(); }
    Transform& Flying() { return *ParroxUtils::FindMasterObject("Objects/Projectiles")->GetChild(0); }
    Transform& Stuck() { return *ParroxUtils::FindMasterObject("Objects/Projectiles")->GetChild(1); }
    SpriteRenderer& Alert() {
        return *ParroxUtils::FindMasterObject("Cameras")->GetChild(0)->GetChild(0)->gameObject().GetComponent<SpriteRenderer>();
    }
    // Runs frames of 1/60 s for seconds of game time.
    static void RunFor(float seconds) { Engine::RunFrames(static_cast<int>(std::lround(seconds * 60.0f))); }
};

}  // namespace actors_test
