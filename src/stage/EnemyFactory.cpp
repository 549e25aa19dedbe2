#include "stage/EnemyFactory.h"

#include "core/ParroxUtils.h"
#include "stage/Enemy.h"
#include "stage/Foothold.h"

namespace {
// Where an enemy stands beside its foothold, and how it is turned: facing left it
// stands at -x, facing right at +x, mirrored.
constexpr float kEnemyX = 1.45f;
constexpr float kEnemyZ = -1.5f;
constexpr float kEnemyYaw = 135.0f;
}  // namespace

GameObject* EnemyFactory::CreateEnemy(std::shared_ptr<EnemyData> enemyData, GameObject* foothold, int iEnemyIdx,
                                      bool bFaceLeft) {
    if (!enemyData || !foothold) {
        Log::Error("CreateEnemy: enemy {} has no {}", iEnemyIdx, enemyData ? "foothold" : "enemy data");
        return nullptr;
    }
    const int category = static_cast<int>(enemyData->m_category);
    GameObject* tmpl = category >= 0 && category < static_cast<int>(m_template_enemy.size())
                           ? m_template_enemy[static_cast<size_t>(category)].get()
                           : nullptr;
    if (!tmpl) {
        Log::Error("CreateEnemy: no enemy template for category {} (enemy {})", category, iEnemyIdx);
        return nullptr;
    }
    Transform* root = ParroxUtils::GetLevelSceneRoot();
    Transform* enemies = root && root->childCount() > 1 ? root->GetChild(1) : nullptr;
    if (!enemies) {
        Log::Error("CreateEnemy: the \"Level\" scene has no \"Enemies\" object for enemy {}", iEnemyIdx);
        return nullptr;
    }
    const float footY = foothold->transform().position().y;
    GameObject& enemy = Object::Instantiate(*tmpl, enemies, Vector3(-kEnemyX, footY, kEnemyZ),
                                            QuaternionFromEuler(Vector3(0, -kEnemyYaw, 0)));
    if (Foothold* hold = foothold->GetComponent<Foothold>()) hold->m_objEnemy = &enemy;
    else Log::Error("CreateEnemy: the block {} carries no Foothold", foothold->name());
    if (Enemy* e = enemy.GetComponent<Enemy>()) e->Init(enemyData, iEnemyIdx);
    else Log::Error("CreateEnemy: the template {} carries no Enemy", tmpl->name());
    if (!bFaceLeft) {
        Transform& t = enemy.transform();
        t.SetLocalPosition(Vector3(kEnemyX, t.localPosition().y, kEnemyZ));
        t.SetLocalRotation(QuaternionFromEuler(Vector3(0, kEnemyYaw, 0)));
        t.SetLocalScale(Vector3(-1, 1, 1));
    }
    return &enemy;
}
