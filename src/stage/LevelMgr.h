#pragma once
// The level scene's tower: takes the chosen levels, stacks them block by block through
// the block factory, puts an enemy on every foothold and the top, sets sky and ground
// for the stage category and works out where the enemy camera stands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "stage/LevelData.h"

class Player;

class LevelMgr : public Behaviour<LevelMgr> {
public:
    int32_t m_iCastleDesignIdx = 0;
    std::vector<LevelDataPtr> m_levelData;  // the same records as the selection
    STAGE_CATEGORY m_stageCategory = STAGE_CATEGORY::NORMAL;
    // Scene data, indexed by STAGE_CATEGORY.
    std::vector<MaterialPtr> m_mat_skyBox;
    std::vector<MaterialPtr> m_mat_ground;
    std::vector<Handle<GameObject>> m_listEnemyObjs;  // tower order: the position is the enemy index
    int32_t m_iCurEnemyIdx = 0;
    float m_fTopPosY = 0;

    // What SetSkyAndGround and SetCams chose; the main camera reads them.
    int m_iSkyIdx = -1;          // into m_mat_skyBox; -1 before the first choice
    Vector3 m_enemyCamPos{0, 0, -10};

    int _CurrentEnemyIdx() const { return m_iCurEnemyIdx; }
    STAGE_CATEGORY _StageCategory() const { return m_stageCategory; }
    int _CastleDesignIdx() const { return m_iCastleDesignIdx; }
    int _EnemyCount() const { return static_cast<int>(m_levelData.size()); }
    float _TopPositionY() const { return m_fTopPosY; }

    void InitializeLevelStat(const std::vector<LevelDataPtr>& levelDatas, int iCastleDesignIdx,
                             STAGE_CATEGORY stageCategory);
    void Init();
    // Builds nothing and fails (logged, naming the level) when a level or the factory's
    // look would make it read outside its lists.
    Status SetLevel();
    void SetCams();
    void SetSkyAndGround(STAGE_CATEGORY category);
    std::string GetStageName(int iIdx) const;
    void SetCastleHeight(int iHeight);
    // The foothold sequence: the knight onto the next segment, then the next enemy's turn.
    void GetFoothold(Player& player);

    // Where the enemy camera looks at enemy enemyIdx from: beside it, level with its head.
    // Nothing (logged) for an index without an enemy.
    std::optional<Vector3> EnemyCamPosition(int enemyIdx) const;
    // Every reason the tower's levels cannot be built, each naming its level.
    std::vector<std::string> TowerProblems() const;

protected:
    void Start() override;

private:
    Routine GetFootholdRoutine(Handle<Player> player);
    GameObject* FindInScene(const std::string& name) const;
    // The first child of parent not already on its way out; null when none.
    GameObject* FirstStaying(Transform& parent);
    // Objects the editor's rebuild has sent off a moment from now: a second rebuild in
    // that moment must not take one of them for the enemy it replaces.
    std::vector<Handle<GameObject>> m_leaving;
};
