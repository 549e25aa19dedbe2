#pragma once
// The projectiles' scene parts: their templates (the enemies throw them from the pool)
// and the master scene's holders of flying and of stuck or fallen projectiles.
#include "platform/engine/Engine.h"
#include "stage/LevelEnums.h"

namespace scenes {
// The template of the projectile that enemies of that kind throw, owned by owner.
GameObject& MakeProjectileTemplate(ENEMY_CATEGORY kind, const Component& owner);
// "Objects/Projectiles" under the master root (either made when missing), with child 0
// "Flying" and child 1 "Stuck".
GameObject& AddProjectileHolders(GameObject& masterRoot);
}  // namespace scenes
