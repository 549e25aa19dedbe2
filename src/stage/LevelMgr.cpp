/*
 * Turns the chosen levels into a standing tower and moves the enemy camera up it as the player
 * takes footholds. InitializeLevelStat stores the levels, design and category, and Init builds
 * from them, so it has to come second. SetLevel checks the whole tower before placing blocks and
 * fills m_listEnemyObjs from the bottom up; m_iCurEnemyIdx then picks from that list the enemy the
 * camera stands beside. GetFoothold runs a timed sequence that ends by advancing this index.
 * SetCastleHeight is a separate path that replaces the standing walls with a plain tower of a
 * given height.
 */
#include "stage/LevelMgr.h"

#include <algorithm>

#include "core/ParroxUtils.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "stage/CastleFactory.h"
#include "stage/Enemy.h"
#include "stage/EnemyFactory.h"
#include "stage/LevelDataMgr.h"
#include "stage/MainCam.h"
#include "stage/Player.h"

namespace {
constexpr float kEnemyCamX = 1.45f;
constexpr float kEnemyCamAboveHead = 0.25f;
constexpr float kEnemyCamZ = -10.0f;
constexpr float kEditorDestroyDelay = 0.01f;

// Gives problem messages something to point at when a level has no name: the unnamed third level
// reads "level 2 of the tower", since index counts from 0.
std::string LevelName(const LevelData& level, size_t index) {
    return level.m_strName.empty() ? fmt::format("level {} of the tower", index) : level.m_strName;
}
}  // namespace

void LevelMgr::Start() {
    // SetLevel appends to this list, and a position in it is the enemy index, so entries left from
    // before would shift every enemy of the new tower.
    m_listEnemyObjs.clear();
    if (!ParroxUtils::IsSceneLoaded("Master")) return;
    // Only the level scene that the lookups name takes the selection; a second one
    // (or one already unloading) would build into another scene's tower.
    if (ParroxUtils::GetLevelMgr() != this) {
        Log::Warning("LevelMgr: the \"Level\" scene of {} is not the loaded one; its tower is not built", name());
        return;
    }
    if (LevelDataMgr* data = LevelDataMgr::getInstance()) data->SetLevelScene();
}

void LevelMgr::InitializeLevelStat(const std::vector<LevelDataPtr>& levelDatas, int iCastleDesignIdx,
                                   STAGE_CATEGORY stageCategory) {
    // Nothing is built here, but the sky and ground change at once, even if SetLevel later refuses
    // the tower.
    m_stageCategory = stageCategory;
    m_levelData = levelDatas;
    m_iCastleDesignIdx = iCastleDesignIdx;
    SetSkyAndGround(stageCategory);
}

void LevelMgr::Init() {
    // A negative index counts as 0. An empty selection, a missing level or a height of 0 at that
    // index ends Init quietly, with nothing built or logged. The cameras follow only a successful
    // build, because SetCams needs the enemies it created.
    const size_t cur = static_cast<size_t>(std::max(0, m_iCurEnemyIdx));
    if (cur >= m_levelData.size() || !m_levelData[cur] || m_levelData[cur]->m_iTowerHeight == 0) return;
    if (SetLevel().ok()) SetCams();
}

// Collects every problem instead of stopping at the first: SetLevel logs them all and returns the
// first as its error. SetLevel relies on an empty result to dereference levels and index their
// lists without further checks. A tower with no levels also gives an empty result; Init is what
// stops that case.
std::vector<std::string> LevelMgr::TowerProblems() const {
    std::vector<std::string> problems;
    for (size_t n = 0; n < m_levelData.size(); ++n) {
        const LevelData* level = m_levelData[n].get();
        if (!level) {
            problems.push_back(fmt::format("level {} of the tower is missing", n));
            continue;
        }
        const std::string name = LevelName(*level, n);
        const auto& castles = level->m_listCastleCategory;
        const auto& ladders = level->m_listLadderCategory;
        // SetLevel reads the ladder entry of every block, footholds included, so a shorter list
        // would be read past its end. Extra ladders do no harm and are ignored.
        if (ladders.size() < castles.size())
            problems.push_back(fmt::format("{}: {} ladders for {} blocks", name, ladders.size(), castles.size()));
        bool hasFoothold = false;
        for (size_t j = 0; j < castles.size(); ++j) {
            const int kind = static_cast<int>(castles[j]);
            if (kind < 0 || kind > static_cast<int>(CASTLE_CATEGORY::FOOTHOLD))
                problems.push_back(fmt::format("{}: block {} has the unknown kind {}", name, j, kind));
            hasFoothold = hasFoothold || castles[j] == CASTLE_CATEGORY::FOOTHOLD;
            // A foothold's ladder entry is read but never passed to the factory, so its kind is
            // not checked. For other blocks END is refused too, as it is a count and not a kind.
            if (j < ladders.size() && castles[j] != CASTLE_CATEGORY::FOOTHOLD) {
                const int ladder = static_cast<int>(ladders[j]);
                if (ladder != static_cast<int>(LADDER_CATEGORY::NORMAL) && ladder != static_cast<int>(LADDER_CATEGORY::MOVE))
                    problems.push_back(fmt::format("{}: block {} has the unknown ladder kind {}", name, j, ladder));
            }
        }
        // Only footholds place enemies, so a level without one may lack an enemy or hold an
        // unknown kind as far as this check goes.
        if (hasFoothold) {
            const int enemy = level->m_enemyData ? static_cast<int>(level->m_enemyData->m_category) : -1;
            if (!level->m_enemyData)
                problems.push_back(fmt::format("{}: a foothold without an enemy", name));
            else if (enemy < 0 || enemy >= static_cast<int>(ENEMY_CATEGORY::END))
                problems.push_back(fmt::format("{}: the unknown enemy kind {}", name, enemy));
        }
    }
    return problems;
}

Status LevelMgr::SetLevel() {
    CastleFactory* factory = CastleFactory::getInstance();
    EnemyFactory* enemies = EnemyFactory::getInstance();
    if (!factory || !enemies) return Status::Fail("SetLevel: the block or enemy factory is gone");
    // The factories build under the loaded level scene's root: that must be this one.
    if (ParroxUtils::GetLevelMgr() != this) {
        Log::Error("SetLevel: {} is not the root of the loaded \"Level\" scene; no tower built", name());
        return Status::Fail("SetLevel: not the loaded level scene");
    }
    // Everything is checked before the first block: a refused tower leaves no half of itself.
    if (auto problems = TowerProblems(); !problems.empty()) {
        for (const auto& p : problems) Log::Error("SetLevel: {}", p);
        return Status::Fail("SetLevel: " + problems.front());
    }
    if (Status look = factory->CheckLook(m_iCastleDesignIdx, m_stageCategory); !look.ok()) {
        Log::Error("SetLevel: {}", look.error());
        return look;
    }
    for (size_t l = 0; l < m_levelData.size(); ++l) {
        const auto& enemy = m_levelData[l]->m_enemyData;
        if (!enemy) continue;  // a level without footholds needs none
        // TowerProblems checks the enemy kind only in levels with a foothold. Here every level
        // with an enemy is checked; a negative kind becomes a huge size_t and fails the range test
        // as well.
        const size_t kind = static_cast<size_t>(enemy->m_category);
        if (kind >= enemies->m_template_enemy.size() || !enemies->m_template_enemy[kind]) {
            std::string why = fmt::format("{}: no enemy template for kind {}", LevelName(*m_levelData[l], l), kind);
            Log::Error("SetLevel: {}", why);
            return Status::Fail("SetLevel: " + why);
        }
    }
    // The look is applied only after CheckLook has accepted it, and before the floor, the first
    // piece built.
    factory->SetCastleCategory(m_iCastleDesignIdx, m_stageCategory);
    factory->CreateCastleFloor();

    // faceLeft flips after each foothold, so the tower changes sides from one segment to the next.
    // n is the number handed to each enemy and rises in step with m_listEnemyObjs.
    bool faceLeft = true;
    int n = 0;
    // Block numbers start at 2. With levels of height 5 and 4, the first level's blocks count from
    // 2 and the second's from 7.
    int base = 2;
    for (size_t l = 0; l < m_levelData.size(); ++l) {
        const LevelData& level = *m_levelData[l];
        const bool lastLevel = l + 1 == m_levelData.size();
        const auto& castles = level.m_listCastleCategory;
        for (size_t j = 0; j < castles.size(); ++j) {
            const int i = base + static_cast<int>(j);
            const LADDER_CATEGORY ladder = level.m_listLadderCategory[j];
            switch (castles[j]) {
                case CASTLE_CATEGORY::CASTLE: factory->CreateCastleWall(i, faceLeft, ladder); break;
                case CASTLE_CATEGORY::SPEAR: factory->CreateSpearTrap(i, faceLeft, ladder); break;
                case CASTLE_CATEGORY::ROLLER: factory->CreateRollerTrap(i, faceLeft, ladder); break;
                case CASTLE_CATEGORY::FOOTHOLD:
                    // Only a foothold that is the very last block of the last level becomes the
                    // top. If the tower ends in another kind, no top is made and m_fTopPosY keeps
                    // its earlier value. Nothing follows the top, so n and faceLeft need no
                    // update.
                    if (lastLevel && j + 1 == castles.size()) {
                        GameObject* top = factory->CreateCastleTop(i, faceLeft);
                        if (top) m_fTopPosY = top->transform().position().y;
                        m_listEnemyObjs.push_back(enemies->CreateEnemy(level.m_enemyData, top, n, faceLeft));
                    } else {
                        GameObject* hold = factory->CreateFootHold(i, faceLeft);
                        m_listEnemyObjs.push_back(enemies->CreateEnemy(level.m_enemyData, hold, n, faceLeft));
                        n = n + 1;
                        faceLeft = !faceLeft;
                    }
                    break;
            }
        }
        // The next level stands on the sum of the heights, not on the blocks walked.
        base += level.m_iTowerHeight;
    }
    return Status();
}

std::optional<Vector3> LevelMgr::EnemyCamPosition(int enemyIdx) const {
    GameObject* obj = enemyIdx >= 0 && enemyIdx < static_cast<int>(m_listEnemyObjs.size())
                          ? m_listEnemyObjs[static_cast<size_t>(enemyIdx)].get()
                          : nullptr;
    Enemy* enemy = obj ? obj->GetComponent<Enemy>() : nullptr;
    if (!enemy) {
        Log::Error("EnemyCamPosition: no enemy {} in a tower of {}", enemyIdx, m_listEnemyObjs.size());
        return std::nullopt;
    }
    // Even enemies are viewed from the left and odd ones from the right. Enemy 0 with its head at
    // y = 3 gives (-1.45, 3.25, -10); enemy 1 at the same height gives x = 1.45.
    const float x = enemyIdx % 2 == 1 ? kEnemyCamX : -kEnemyCamX;
    return Vector3(x, enemy->_HeadPosition().y + kEnemyCamAboveHead, kEnemyCamZ);
}

void LevelMgr::SetCams() {
    auto pos = EnemyCamPosition(m_iCurEnemyIdx);
    if (!pos) return;
    // Stored before the main camera is looked up, so the position is known even when there is no
    // camera to move. Without a current enemy, the previous position stays.
    m_enemyCamPos = *pos;
    // The main camera lives in the master scene; the editor's preview may build a tower without it.
    MainCam* mainCam = Object::FindObjectOfType<MainCam>();
    if (!mainCam || !mainCam->m_enemyCam) {
        Log::Warning("SetCams: no main camera with an enemy camera; the inset stays where it is");
        return;
    }
    mainCam->m_enemyCam->transform().SetPosition(m_enemyCamPos);
    mainCam->SetNumetricBoundary();
}

void LevelMgr::SetSkyAndGround(STAGE_CATEGORY category) {
    // Sky, ground and background are handled separately: a missing piece is logged and the others
    // are still set. If the sky is missing, m_iSkyIdx keeps its last value.
    const int c = static_cast<int>(category);
    if (c >= 0 && c < static_cast<int>(m_mat_skyBox.size()) && m_mat_skyBox[static_cast<size_t>(c)]) {
        m_iSkyIdx = c;
        RenderSettings::skybox() = m_mat_skyBox[static_cast<size_t>(c)];
    } else {
        Log::Error("SetSkyAndGround: no sky for stage category {}", c);
    }
    GameObject* ground = FindInScene("Ground");
    MeshRenderer* renderer = ground ? ground->GetComponent<MeshRenderer>() : nullptr;
    if (renderer && c >= 0 && c < static_cast<int>(m_mat_ground.size()) && m_mat_ground[static_cast<size_t>(c)])
        renderer->SetSharedMaterial(m_mat_ground[static_cast<size_t>(c)]);
    else Log::Error("SetSkyAndGround: no \"Ground\" renderer or ground material for stage category {}", c);
    if (GameObject* bg = FindInScene("BackgroundObj"))
        BroadcastMessage(*bg, "RefreshImage", c, SendMessageOptions::DontRequireReceiver);
    else Log::Error("SetSkyAndGround: the level scene has no \"BackgroundObj\"");
}

// An empty result can mean a bad index, which is logged, or a level that simply has no name.
std::string LevelMgr::GetStageName(int iIdx) const {
    if (iIdx < 0 || iIdx >= static_cast<int>(m_levelData.size()) || !m_levelData[static_cast<size_t>(iIdx)]) {
        Log::Error("GetStageName: no level {} in a tower of {}", iIdx, m_levelData.size());
        return {};
    }
    return m_levelData[static_cast<size_t>(iIdx)]->m_strName;
}

void LevelMgr::SetCastleHeight(int iHeight) {
    CastleFactory* factory = CastleFactory::getInstance();
    if (!factory) return;
    factory->SetCastleCategory(0, m_stageCategory);
    // Child 0 of this object is taken as the parent of the blocks and child 1 as the parent of the
    // enemies; the order of the children matters here.
    Transform* castle = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
    if (castle)
        for (int k = 0; k < castle->childCount(); ++k) Object::Destroy(castle->GetChild(k)->gameObject(), kEditorDestroyDelay);
    if (!transform().Find("CastleFloor")) factory->CreateCastleFloor();
    // The walls of the old tower go a moment later; their footholds go now, so the
    // decorations of the new walls do not skip a foothold that no longer stands.
    factory->m_iFootholdIdxList.clear();
    // Uses the same numbering as SetLevel. For iHeight 5 the walls are 2 to 5 and the top is 6,
    // five blocks in all; for iHeight 1 there is only the top, at 2.
    for (int i = 0; i <= iHeight - 2; ++i) factory->CreateCastleWall(i + 2, true, LADDER_CATEGORY::NORMAL);
    GameObject* top = factory->CreateCastleTop(iHeight + 1, true);
    if (top) m_fTopPosY = top->transform().position().y;
    if (!m_levelData.empty() && m_levelData.front() && m_levelData.front()->m_enemyData) {
        Transform* enemies = transform().childCount() > 1 ? transform().GetChild(1) : nullptr;
        // Destruction is delayed, so an enemy replaced a moment ago can still be among the
        // children. FirstStaying passes over it, and the one found here is recorded in m_leaving
        // for the next rebuild.
        if (GameObject* old = enemies ? FirstStaying(*enemies) : nullptr) {
            Object::Destroy(*old, kEditorDestroyDelay);
            m_leaving.push_back(old);
        }
        if (EnemyFactory* ef = EnemyFactory::getInstance()) {
            GameObject* enemy = ef->CreateEnemy(m_levelData.front()->m_enemyData, top, 0, true);
            // The new enemy takes over index 0, so EnemyCamPosition(0) finds it and not the one
            // being destroyed.
            if (m_listEnemyObjs.empty()) m_listEnemyObjs.push_back(enemy);
            else m_listEnemyObjs.front() = enemy;
        }
    }
}

// ---- the foothold sequence ----

namespace {
constexpr float kFootholdActivateTime = 0.5f;
constexpr float kFootholdMoveTime = 0.75f;
constexpr float kFootholdRestartTime = 1.0f;
}  // namespace

void LevelMgr::GetFoothold(Player& player) {
    // A second call during the sequence starts it over. The index advances only at the end, so the
    // interrupted run does not count as a foothold taken.
    StopCoroutine("GetFootholdRoutine");
    StartCoroutine("GetFootholdRoutine", GetFootholdRoutine(Handle<Player>(player)));
}

// Takes 2.25 seconds in total: 0.5 to activate, 0.75 to move, 1.0 after the restart. The player
// may be destroyed during a wait, so the handle is tested again before each use.
Routine LevelMgr::GetFootholdRoutine(Handle<Player> player) {
    if (player) player->FootHoldActivate();
    co_await WaitForSeconds(kFootholdActivateTime);
    // The segment after an even foothold climbs on the right.
    if (player) player->FootholdMove((m_iCurEnemyIdx + 1) % 2 == 1);
    co_await WaitForSeconds(kFootholdMoveTime);
    if (player) player->GameStart(true);
    co_await WaitForSeconds(kFootholdRestartTime);
    // Must come before SetCams, which reads the index. It advances even if the player is gone;
    // past the last enemy, EnemyCamPosition logs an error and the camera stays put.
    m_iCurEnemyIdx += 1;
    SetCams();
}

GameObject* LevelMgr::FirstStaying(Transform& parent) {
    // Handles whose object is gone are dropped first, so the list does not grow with every
    // rebuild.
    std::erase_if(m_leaving, [](const Handle<GameObject>& h) { return !h; });
    for (int i = 0; i < parent.childCount(); ++i) {
        GameObject* g = &parent.GetChild(i)->gameObject();
        if (g->IsDestroyQueued()) continue;
        if (std::find(m_leaving.begin(), m_leaving.end(), Handle<GameObject>(g)) == m_leaving.end()) return g;
    }
    return nullptr;
}

// Searches only the scene this object belongs to, so an object of the same name in the master
// scene is not picked up. Each root is tested by name and then searched with Find; the first match
// wins, and null means no match or no scene.
GameObject* LevelMgr::FindInScene(const std::string& objName) const {
    Scene* scene = gameObject().scene();
    if (!scene) return nullptr;
    for (GameObject* root : scene->GetRootGameObjects()) {
        if (root->name() == objName) return root;
        if (Transform* t = root->transform().Find(objName)) return &t->gameObject();
    }
    return nullptr;
}
