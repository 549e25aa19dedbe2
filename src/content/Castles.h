#pragma once
// The tower's look, built in code: low-poly meshes of four castle designs (0 grey stone,
// 1 sandstone, 2 spiral whitestone, 3 dark stone) and their materials in three looks
// (day, sunset, night: the stage categories NORMAL, RARE, EPIC).
//
// Block frame: a block stands on y = 0 and is 2.5 high; its body spans x and z from -2
// to 2; its ladder side is +z, where ladders stand at z = 2.15, in front of the stones.
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "stage/LevelEnums.h"

namespace content {
inline constexpr int kCastleDesignCount = 4;

MeshPtr CastleBrick(int design);          // a plain wall block
MeshPtr CastleFloor(int design);          // the base of the tower, 5 high, with its gate
MeshPtr CastleTop(int design);            // the open top with battlements
MeshPtr CastleFootHold(int design);       // an open floor where an enemy stands
MeshPtr CastleFootHoldFloor(int design);  // the foothold's balcony, on the side it faces
MeshPtr CastleSpearTrap(int design);      // a wall block with the spear's slot
MeshPtr CastleFlag(int design);           // pole and cloth
std::vector<MeshPtr> CastleDecos(int design);  // wall decorations, on the block's +z side
MeshPtr CastleSideDeco(int design);       // a cornice round the block

MeshPtr Spear();          // pointing +z, drawn in from the slot
MeshPtr Roller();         // a spiked log along x on an arm reaching -z
MeshPtr Ladder();         // 2.5 high, centred on its origin
MeshPtr MovingLadder();   // the same shape, metal
MeshPtr Ground();

MaterialPtr CastleMaterial(int design, STAGE_CATEGORY look);
MaterialPtr LadderMaterial(int design, STAGE_CATEGORY look);
MaterialPtr MovingLadderMaterial();
MaterialPtr FlagMaterial();
MaterialPtr TrapMaterial();
MaterialPtr GroundMaterial(STAGE_CATEGORY look);
}  // namespace content
