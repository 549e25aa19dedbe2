#pragma once
// The enemies' projectiles as low-poly meshes, each pointing (or rolling) along +z with
// its tip, the point whose path is tested for hits, at the front.
#include "platform/render/Mesh.h"

namespace content {
MeshPtr Arrow();       // shaft along +z, head at the front, fletching at the back
MeshPtr Barrel();      // a wooden barrel lying along x
MeshPtr CannonBall();  // a dark iron ball
MeshPtr EnemyHead(MeshPtr face);  // the face mesh of an enemy, as the head that flies off
// Where the tip sits on each, along +z.
inline constexpr float kArrowTipZ = 0.45f;
inline constexpr float kBarrelRadius = 0.3f;
inline constexpr float kCannonBallRadius = 0.22f;
}  // namespace content
