#include "stage/Enemy.h"

#include "stage/LevelMgr.h"

void Enemy::Init(std::shared_ptr<EnemyData> enemyData, int iIdx) {
    m_iEnemyIdx = iIdx;
    m_enemyData = std::move(enemyData);
    m_bHasPattern = m_enemyData && m_enemyData->m_listFirePattern && !m_enemyData->m_listFirePattern->empty();
}

Vector3 Enemy::_HeadPosition() const {
    if (Transform* head = m_headAnchor.get()) return head->position();
    return transform().position();
}

void Enemy::Start() {
    // The enemy stands under "Enemies", a child of the level scene's root.
    Transform* parent = transform().parent();
    Transform* grand = parent ? parent->parent() : nullptr;
    m_lvlMgr = grand ? grand->gameObject().GetComponent<LevelMgr>() : nullptr;
    m_iFirePatternIdx = 0;
}
