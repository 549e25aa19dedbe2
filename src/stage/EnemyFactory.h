#pragma once
// Puts the enemy of a level on its foothold, on the side the foothold faces.
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "stage/LevelData.h"

class EnemyFactory : public Singleton<EnemyFactory> {
public:
    // Indexed by ENEMY_CATEGORY: archer, bulky, cannon. Scene data.
    std::vector<Handle<GameObject>> m_template_enemy;

    // The new enemy under "Enemies" of the level scene; null (logged) without an enemy,
    // a template for its category, a foothold or a level scene to put it in.
    GameObject* CreateEnemy(std::shared_ptr<EnemyData> enemyData, GameObject* foothold, int iEnemyIdx, bool bFaceLeft);
};
