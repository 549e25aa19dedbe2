#pragma once
// The three enemies as low-poly figures on a few bones (hips, spine, head, arms), in an
// idle pose, facing +z and standing on y = 0.
#include "platform/engine/Engine.h"
#include "platform/render/Animator.h"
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

// The enemies' animations: "idle" (looping), "ready" (the wind-up, paced by the float
// "readySpeed"), "attack" (the throw, calling Fire at its moment); triggers "ready",
// "attack" and "idle". One controller a kind, shared by its enemies.
AnimatorControllerPtr EnemyAnimator(ENEMY_CATEGORY kind);
// Seconds into the attack clip at which the throw leaves the hand.
inline constexpr float kEnemyThrowTime = 0.15f;
}  // namespace content
