#pragma once
// The three enemies as low-poly figures on a few bones (hips, spine, head, arms), in an
// idle pose, facing +z and standing on y = 0.
#include "platform/engine/Engine.h"
#include "stage/LevelEnums.h"

namespace content {
struct EnemyRig {
    Transform* head = nullptr;      // the head bone: where the head is
    Transform* headMesh = nullptr;  // what is hidden when the head flies off
    Transform* hand = nullptr;      // where the throw leaves
};
// Builds the figure of that kind under root (bones are children named "Hips", "Spine",
// "Head", "ArmL", "ArmR", "Hand").
EnemyRig BuildEnemyFigure(GameObject& root, ENEMY_CATEGORY kind);
}  // namespace content
