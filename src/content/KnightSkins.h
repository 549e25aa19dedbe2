#pragma once
// The knight's wardrobe: ten helmet skins, each a head and a matching body made for his
// skinned rig, and ten shield skins. Index 0 of each is the look he starts with.
//
// The skinned meshes name their bones by KnightBone (Knight.h): a renderer that wears
// them lists the rig's bones in that order. The shields are in the shield object's space
// (its face along -y, its top along +z) and all fit the shield's one collider.
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace content {

inline constexpr int kKnightSkinCount = 10;

const std::vector<SkinnedMeshPtr>& KnightHeadSkins();  // helmet and what grows from it
const std::vector<SkinnedMeshPtr>& KnightBodySkins();  // armour and cloth below the neck
const std::vector<MeshPtr>& KnightShieldSkins();

}  // namespace content
