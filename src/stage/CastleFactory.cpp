/*
 * Builds the tower's blocks by copying templates under the first child of the level scene's root,
 * then placing, turning and dressing each copy. SetCastleCategory stores the design and category
 * that the creators read, so it has to run before them; blocks already made keep their look. The
 * floor comes first because it empties the foothold list, and the other blocks follow from the
 * bottom up, since a wall asks that list what lies one and two blocks below it. CheckLook can test
 * the data for a look beforehand; the creators do not call it, and return null only when the block
 * itself cannot be made.
 */
#include "stage/CastleFactory.h"

#include <algorithm>

#include "core/ParroxUtils.h"
#include "platform/base/Random.h"
#include "platform/render/MeshRenderer.h"
#include "stage/Castle.h"
#include "stage/Trap.h"

namespace {
// Height of one block index in the tower: block 4 sits at local y 4 * 2.5 = 10.
constexpr float kBlockHeight = 2.5f;
// Ladder places are local to the block: half a block up (1.25) and 2.15 out from its axis. The
// floor's ladder hangs one whole block higher, at 1.25 + 2.5 = 3.75.
const Vector3 kLadderPos(0, 1.25f, 2.15f);
const Vector3 kFloorLadderPos(0, 3.75f, 2.15f);
const Vector3 kFootholdSideLadderPos(-2.15f, 1.25f, 0);
constexpr int kSpiralDesign = 2;
constexpr float kSpiralShift = 0.6f;
constexpr int kDesignCount = 4;

Quaternion Yaw(float degrees) { return QuaternionFromEuler(Vector3(0, degrees, 0)); }

// Templates are read by child order, not by child name: child 0 is the body that takes the mesh,
// child 1 the roller or the flag. Reordering a template's children therefore dresses or moves the
// wrong part.
GameObject* Child(GameObject& obj, int index) {
    Transform* t = obj.transform().GetChild(index);
    return t ? &t->gameObject() : nullptr;
}

// True only for an index inside the array whose entry is also set, so an empty slot counts as
// missing just like an index past the end. Negative indices are refused before the cast to an
// unsigned size.
template <typename T>
bool HasEntry(const std::vector<T>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) && v[static_cast<size_t>(i)];
}
}  // namespace

void CastleFactory::SetCastleCategory(int iCastleDesign, STAGE_CATEGORY stageCategory) {
    m_iCastleDesign = iCastleDesign;
    m_stageCategory = stageCategory;
}

// The variants are counted per design, unlike the other mesh arrays, which hold one mesh for each
// design and are indexed by it.
const std::vector<MeshPtr>* CastleFactory::DecoMeshes(int iCastleDesign) const {
    switch (iCastleDesign) {
        case 0: return &m_mesh_castleDeco_01;
        case 1: return &m_mesh_castleDeco_02;
        case 2: return &m_mesh_castleDeco_03;
        case 3: return &m_mesh_castleDeco_04;
        default: return nullptr;
    }
}

// NORMAL and any unknown value fall back to the day set, so the reference returned is valid for
// every input; whether the set has an entry for the design is left to the caller.
const std::vector<MaterialPtr>& CastleFactory::CastleMats(STAGE_CATEGORY c) const {
    switch (c) {
        case STAGE_CATEGORY::RARE: return m_material_castleMat_sunset;
        case STAGE_CATEGORY::EPIC: return m_material_castleMat_night;
        default: return m_material_castleMat_day;
    }
}

const std::vector<MaterialPtr>& CastleFactory::LadderMats(STAGE_CATEGORY c) const {
    switch (c) {
        case STAGE_CATEGORY::RARE: return m_material_ladderMat_sunset;
        case STAGE_CATEGORY::EPIC: return m_material_ladderMat_night;
        default: return m_material_ladderMat_day;
    }
}

// Checks the ranges first, as the table below looks up arrays by design and category. The range
// test on the category relies on EPIC being the highest value of the enum.
Status CastleFactory::CheckLook(int d, STAGE_CATEGORY c) const {
    const int cat = static_cast<int>(c);
    if (d < 0 || d >= kDesignCount) return Status::Fail(fmt::format("castle design {} is not one of 0-3", d));
    if (cat < 0 || cat > static_cast<int>(STAGE_CATEGORY::EPIC))
        return Status::Fail(fmt::format("stage category {} is unknown", cat));
    struct Need {
        const char* name;
        bool ok;
    };
    const std::vector<MeshPtr>* decos = DecoMeshes(d);
    // A wall two above a foothold draws its decoration from variant 1 up: two at least.
    const bool decosOk = decos && decos->size() >= 2 &&
                         std::all_of(decos->begin(), decos->end(), [](const MeshPtr& m) { return m != nullptr; });
    // Every row is worked out before the loop runs. A creator that starts to use another template
    // or mesh needs a row here, or its gap shows up only while the tower is being built.
    const Need needs[] = {
        {"m_template_castles (wall, top)", HasEntry(m_template_castles, 0) && HasEntry(m_template_castles, 1)},
        {"m_template_footHolds (foothold, floor piece)", HasEntry(m_template_footHolds, 0) && HasEntry(m_template_footHolds, 1)},
        {"m_template_ladders (4 kinds)", HasEntry(m_template_ladders, 0) && HasEntry(m_template_ladders, 1) &&
                                              HasEntry(m_template_ladders, 2) && HasEntry(m_template_ladders, 3)},
        {"m_template_traps (spear, roller)", HasEntry(m_template_traps, 0) && HasEntry(m_template_traps, 1)},
        {"m_template_decos", m_template_decos.get() != nullptr},
        {"m_template_sideDecos", m_template_sideDecos.get() != nullptr},
        {"m_mesh_castleBrick", HasEntry(m_mesh_castleBrick, d)},
        {"m_mesh_castleFloor", HasEntry(m_mesh_castleFloor, d)},
        {"m_mesh_castleTop", HasEntry(m_mesh_castleTop, d)},
        {"m_mesh_castleFootHold", HasEntry(m_mesh_castleFootHold, d)},
        {"m_mesh_castleFootHold_Floor", HasEntry(m_mesh_castleFootHold_Floor, d)},
        {"m_mesh_castleSpearTrap", HasEntry(m_mesh_castleSpearTrap, d)},
        {"m_mesh_castleFlag", HasEntry(m_mesh_castleFlag, d)},
        {"m_mesh_castleSideDeco", HasEntry(m_mesh_castleSideDeco, d)},
        {"the decoration meshes (two variants at least)", decosOk},
        {"the castle material of the category", HasEntry(CastleMats(c), d)},
        {"the ladder material of the category", HasEntry(LadderMats(c), d)},
    };
    // Only the first gap in table order is reported, so data with several gaps has to be checked
    // again after each one is filled.
    for (const Need& n : needs)
        if (!n.ok) return Status::Fail(fmt::format("castle design {}, category {}: {} missing", d, cat, n.name));
    return Status();
}

// The parent is found by position: whatever stands first under the level scene's root receives the
// blocks. Both the template and the parent are checked before the copy is made, so a failure
// leaves no stray object in the scene.
GameObject* CastleFactory::MakeBlock(const std::vector<Handle<GameObject>>& templates, int which, const char* what) {
    GameObject* tmpl = HasEntry(templates, which) ? templates[static_cast<size_t>(which)].get() : nullptr;
    Transform* root = ParroxUtils::GetLevelSceneRoot();
    Transform* castle = root && root->childCount() > 0 ? root->GetChild(0) : nullptr;
    if (!tmpl || !castle) {
        Log::Error("CastleFactory: cannot make the {}: {}", what, tmpl ? "no \"Castle\" in the level scene" : "no template");
        return nullptr;
    }
    return &Object::Instantiate(*tmpl, castle);
}

// The copy hangs under the parent, so it moves and turns with the block. Its place is left to the
// caller, which must test for null first.
GameObject* CastleFactory::MakeChild(const GameObject* tmpl, GameObject& parent, const char* what) {
    if (!tmpl) {
        Log::Error("CastleFactory: no template for the {} of {}", what, parent.name());
        return nullptr;
    }
    return &Object::Instantiate(*tmpl, &parent.transform());
}

// Puts a block at its height and turns it: facing left is no rotation, facing right is a yaw of
// -90 degrees. Creators call this before adding children, because some of those children copy the
// block's world position and rotation.
void CastleFactory::SetBrickInit(GameObject& block, int iIdx, bool bFaceLeft) {
    Transform* root = ParroxUtils::GetLevelSceneRoot();
    Transform* castle = root && root->childCount() > 0 ? root->GetChild(0) : nullptr;
    // Passing false keeps the local values instead of the world place; position and rotation are
    // then set afresh in the space of the new parent.
    if (castle) block.transform().SetParent(castle, false);
    else Log::Error("SetBrickInit: the level scene has no \"Castle\" for block {}", iIdx);
    block.transform().SetLocalPosition(Vector3(0, kBlockHeight * static_cast<float>(iIdx), 0));
    block.transform().SetLocalRotation(bFaceLeft ? Quaternion(1, 0, 0, 0) : Yaw(-90));
    // Index and facing are also stored on the block, as the rotation alone does not tell the
    // facing of a foothold, which ends up unturned either way.
    if (Castle* c = block.GetComponent<Castle>()) {
        c->Set_Index(iIdx);
        c->Set_FaceLeft(bFaceLeft);
    }
}

// Takes the look as parameters, while SetLadderMat reads it from the members. A null mesh is
// assigned as it is and leaves the part without a shape; a missing material is logged and leaves
// the template's own one in place.
void CastleFactory::SetMeshAndMat(GameObject* target, const MeshPtr& mesh, int iCastleDesign,
                                  STAGE_CATEGORY stageCategory) {
    if (!target) {
        Log::Error("SetMeshAndMat: a block lacks its mesh child (design {})", iCastleDesign);
        return;
    }
    if (MeshFilter* f = target->GetComponent<MeshFilter>()) f->mesh = mesh;
    const auto& mats = CastleMats(stageCategory);
    MeshRenderer* r = target->GetComponent<MeshRenderer>();
    if (r && HasEntry(mats, iCastleDesign)) r->SetSharedMaterial(mats[static_cast<size_t>(iCastleDesign)]);
    else Log::Error("SetMeshAndMat: no renderer or material for {} (design {})", target->name(), iCastleDesign);
}

// The renderer may sit on a child of the ladder, hence the search through its children.
void CastleFactory::SetLadderMat(GameObject& ladder) {
    const auto& mats = LadderMats(m_stageCategory);
    MeshRenderer* r = ladder.GetComponentInChildren<MeshRenderer>(true);
    if (r && HasEntry(mats, m_iCastleDesign)) r->SetSharedMaterial(mats[static_cast<size_t>(m_iCastleDesign)]);
    else Log::Error("SetLadderMat: no renderer or material for {} (design {})", ladder.name(), m_iCastleDesign);
}

// Design 2 alone has its body moved off the block's axis: to (0.6, 0, -0.6) facing left and (-0.6,
// 0, -0.6) facing right. The position is set, not added to, so a second call does not shift it
// further. Ladders and decorations are not children of the body and stay where they are.
void CastleFactory::SpiralCastleScalingCheck(GameObject& block, bool bFaceLeft) {
    if (m_iCastleDesign != kSpiralDesign) return;
    if (GameObject* body = Child(block, 0))
        body->transform().SetLocalPosition(Vector3(bFaceLeft ? kSpiralShift : -kSpiralShift, 0, -kSpiralShift));
}

// Knows only footholds made since the last floor. An index below the tower, such as -1 for a wall
// at index 1 looking two down, is simply not found.
bool CastleFactory::isFoothold(int iIdx) const {
    return std::find(m_iFootholdIdxList.begin(), m_iFootholdIdxList.end(), iIdx) != m_iFootholdIdxList.end();
}

// Adds a ladder to a finished or half-built block and notes it on the block's Castle. A second
// call would add a second ladder and note only the newer one.
GameObject* CastleFactory::CreateLadder(LADDER_CATEGORY ladderCategory, GameObject& block) {
    GameObject* ladder = nullptr;
    switch (ladderCategory) {
        case LADDER_CATEGORY::MOVE:  // keeps its own colour
            ladder = MakeChild(HasEntry(m_template_ladders, 3) ? m_template_ladders[3].get() : nullptr, block, "moving ladder");
            break;
        case LADDER_CATEGORY::NORMAL:
            ladder = MakeChild(HasEntry(m_template_ladders, 0) ? m_template_ladders[0].get() : nullptr, block, "ladder");
            if (ladder) SetLadderMat(*ladder);
            break;
        default:
            Log::Error("CreateLadder: ladder kind {} of block {} is not a ladder", static_cast<int>(ladderCategory),
                       block.name());
            return nullptr;
    }
    if (!ladder) return nullptr;
    ladder->transform().SetLocalPosition(kLadderPos);
    // Set only once the ladder exists: when none could be made, the block keeps the kind and
    // handle it had.
    if (Castle* c = block.GetComponent<Castle>()) {
        c->m_ladderObject = ladder;
        c->m_ladderCategory = ladderCategory;
    }
    return ladder;
}

// Starts a new tower: emptying the list here keeps footholds of the previous tower from steering
// the decorations of this one. The floor is a wall template at index 0 with the floor mesh.
GameObject* CastleFactory::CreateCastleFloor() {
    m_iFootholdIdxList.clear();
    GameObject* block = MakeBlock(m_template_castles, 0, "floor");
    if (!block) return nullptr;
    SetBrickInit(*block, 0, true);
    GameObject* tmpl = HasEntry(m_template_ladders, 0) ? m_template_ladders[0].get() : nullptr;
    if (GameObject* ladder = MakeChild(tmpl, *block, "ladder")) {
        ladder->transform().SetLocalPosition(kFloorLadderPos);
        SetLadderMat(*ladder);
        if (Castle* c = block->GetComponent<Castle>()) {
            c->m_ladderObject = ladder;
            c->m_ladderCategory = LADDER_CATEGORY::NORMAL;
        }
    }
    block->SetName("CastleFloor");
    // The floor leaves the block parent for the scene root, with true keeping its world place. It
    // must come after SetBrickInit, which would put it back, and it means that the children of the
    // block parent do not include the floor.
    if (Transform* root = ParroxUtils::GetLevelSceneRoot()) block->transform().SetParent(root, true);
    SetMeshAndMat(Child(*block, 0), HasEntry(m_mesh_castleFloor, m_iCastleDesign) ? m_mesh_castleFloor[static_cast<size_t>(m_iCastleDesign)] : nullptr,
                  m_iCastleDesign, m_stageCategory);
    SpiralCastleScalingCheck(*block, true);
    return block;
}

namespace {
MeshPtr At(const std::vector<MeshPtr>& v, int i) { return HasEntry(v, i) ? v[static_cast<size_t>(i)] : nullptr; }
}  // namespace

// The random quarter turn applies to the body alone, so the ladder and decorations, which hang on
// the block, still match its facing.
GameObject* CastleFactory::CreateCastleWall(int iIdx, bool bFaceLeft, LADDER_CATEGORY ladderCategory) {
    GameObject* block = MakeBlock(m_template_castles, 0, "wall");
    if (!block) return nullptr;
    SetBrickInit(*block, iIdx, bFaceLeft);
    // Stones turned a random quarter: neighbouring walls do not repeat.
    if (GameObject* body = Child(*block, 0)) body->transform().Rotate(Vector3(0, 90.0f * static_cast<float>(Random::Range(0, 4)), 0));
    Transform& bt = block->transform();
    // Odd walls carry a decoration unless they stand right on a foothold. With a foothold at 4,
    // wall 5 goes bare. With one at 5, wall 7 gets a decoration, but not variant 0, as the lower
    // bound rises to 1.
    if (iIdx % 2 == 1 && !isFoothold(iIdx - 1)) {
        const std::vector<MeshPtr>* decos = DecoMeshes(m_iCastleDesign);
        const int lo = isFoothold(iIdx - 2) ? 1 : 0;
        const int n = decos ? static_cast<int>(decos->size()) : 0;
        // Guards the random pick: with a single variant and a lower bound of 1 the range 1 to 1
        // would be empty.
        if (n > lo) {
            if (GameObject* deco = MakeChild(m_template_decos.get(), *block, "decoration")) {
                deco->transform().SetPosition(bt.position());
                // Yaws add up: facing left gives 0 - 90 = -90 and facing right -90 + 90 = 0,
                // measured in the space of the blocks' parent.
                deco->transform().SetRotation(bt.rotation() * Yaw(bFaceLeft ? -90.0f : 90.0f));
                SetMeshAndMat(Child(*deco, 0), (*decos)[static_cast<size_t>(Random::Range(lo, n))], m_iCastleDesign,
                              m_stageCategory);
            }
        } else {
            Log::Error("CreateCastleWall: design {} has {} decoration meshes, block {} needs one from {} up",
                       m_iCastleDesign, n, iIdx, lo);
        }
    }
    // Every fourth index, so 4, 8 and 12, gets a side decoration in addition to what it may have
    // from the odd-index rule; the two never meet on one block.
    if (iIdx % 4 == 0) {
        if (GameObject* side = MakeChild(m_template_sideDecos.get(), *block, "side decoration")) {
            side->transform().SetPosition(bt.position());
            side->transform().SetRotation(bt.rotation());
            SetMeshAndMat(Child(*side, 0), At(m_mesh_castleSideDeco, m_iCastleDesign), m_iCastleDesign, m_stageCategory);
        }
    }
    // Child 0 must still be the body here, so added parts have to come after the template's own
    // children.
    SetMeshAndMat(Child(*block, 0), At(m_mesh_castleBrick, m_iCastleDesign), m_iCastleDesign, m_stageCategory);
    CreateLadder(ladderCategory, *block);
    SpiralCastleScalingCheck(*block, bFaceLeft);
    return block;
}

GameObject* CastleFactory::CreateSpearTrap(int iIdx, bool bFaceLeft, LADDER_CATEGORY ladderCategory) {
    GameObject* block = MakeBlock(m_template_traps, 0, "spear trap");
    if (!block) return nullptr;
    SetBrickInit(*block, iIdx, bFaceLeft);
    // The trap keeps its own copy of the facing, apart from the one SetBrickInit stored on Castle;
    // both have to agree.
    if (Trap* trap = block->GetComponent<Trap>()) trap->m_bFaceLeft = bFaceLeft;
    else Log::Error("CreateSpearTrap: the template {} carries no trap", block->name());
    SetMeshAndMat(Child(*block, 0), At(m_mesh_castleSpearTrap, m_iCastleDesign), m_iCastleDesign, m_stageCategory);
    CreateLadder(ladderCategory, *block);
    SpiralCastleScalingCheck(*block, bFaceLeft);
    return block;
}

// The block itself wears the ordinary brick mesh; only the roller, child 1 of the template, tells
// it from a wall.
GameObject* CastleFactory::CreateRollerTrap(int iIdx, bool bFaceLeft, LADDER_CATEGORY ladderCategory) {
    GameObject* block = MakeBlock(m_template_traps, 1, "roller trap");
    if (!block) return nullptr;
    SetBrickInit(*block, iIdx, bFaceLeft);
    if (GameObject* roller = Child(*block, 1)) {
        Transform& rt = roller->transform();
        // The roller is placed in world space, so the block's own yaw does not count. After the
        // half turn its own x axis points to world -x: facing left, the step of -1 ends at world x
        // +1, facing right at -1. Turning it after the step would swap the sides.
        rt.SetRotation(Yaw(180));
        rt.SetPosition(Vector3(0, block->transform().position().y + 1.25f, -3.5f));
        rt.Translate(Vector3(bFaceLeft ? -1.0f : 1.0f, 0, 0), Space::Self);
    } else {
        Log::Error("CreateRollerTrap: the template {} has no roller", block->name());
    }
    if (Trap* trap = block->GetComponent<Trap>()) trap->m_bFaceLeft = bFaceLeft;
    else Log::Error("CreateRollerTrap: the template {} carries no trap", block->name());
    SetMeshAndMat(Child(*block, 0), At(m_mesh_castleBrick, m_iCastleDesign), m_iCastleDesign, m_stageCategory);
    CreateLadder(ladderCategory, *block);
    SpiralCastleScalingCheck(*block, bFaceLeft);
    return block;
}

GameObject* CastleFactory::CreateCastleTop(int iIdx, bool bFaceLeft) {
    GameObject* block = MakeBlock(m_template_castles, 1, "top");
    if (!block) return nullptr;
    SetBrickInit(*block, iIdx, bFaceLeft);
    SetMeshAndMat(Child(*block, 0), At(m_mesh_castleTop, m_iCastleDesign), m_iCastleDesign, m_stageCategory);
    // The flag takes its mesh by design but no material from here. Designs 0 and 1 also move it;
    // the others keep the place it has in the template.
    if (GameObject* flag = Child(*block, 1)) {
        if (MeshFilter* f = flag->GetComponent<MeshFilter>()) f->mesh = At(m_mesh_castleFlag, m_iCastleDesign);
        if (m_iCastleDesign == 1) flag->transform().SetLocalPosition(Vector3(0, 0, 0));
        else if (m_iCastleDesign == 0) flag->transform().SetLocalPosition(Vector3(bFaceLeft ? -1.0f : 1.0f, 0, 1));
    } else {
        Log::Error("CreateCastleTop: the template {} has no flag", block->name());
    }
    // The ladder is made directly, not through CreateLadder, so it is not noted on the block's
    // Castle.
    if (GameObject* ladder = MakeChild(HasEntry(m_template_ladders, 2) ? m_template_ladders[2].get() : nullptr, *block, "ladder")) {
        ladder->transform().SetLocalPosition(kLadderPos);
        SetLadderMat(*ladder);
    }
    SpiralCastleScalingCheck(*block, bFaceLeft);
    return block;
}

// The block is first turned like any other, then set back to no rotation, so both ladders stand on
// the same two sides whichever way it faces.
GameObject* CastleFactory::CreateFootHold(int iIdx, bool bFaceLeft) {
    GameObject* block = MakeBlock(m_template_footHolds, 0, "foothold");
    if (!block) return nullptr;
    SetBrickInit(*block, iIdx, bFaceLeft);
    // Walls made later read this entry, so a foothold has to be made before the two blocks above
    // it.
    m_iFootholdIdxList.push_back(iIdx);
    GameObject* one = HasEntry(m_template_ladders, 1) ? m_template_ladders[1].get() : nullptr;
    GameObject* two = HasEntry(m_template_ladders, 2) ? m_template_ladders[2].get() : nullptr;
    // The front ladder and the side ladder: which template stands where shows the facing.
    GameObject* front = MakeChild(bFaceLeft ? two : one, *block, "ladder");
    GameObject* side = MakeChild(bFaceLeft ? one : two, *block, "side ladder");
    if (front) {
        front->transform().SetLocalPosition(kLadderPos);
        SetLadderMat(*front);
    }
    if (side) {
        // The turn is added to the rotation the template brings, while the position is simply set.
        side->transform().SetLocalRotation(side->transform().localRotation() * Yaw(bFaceLeft ? -90.0f : 90.0f));
        side->transform().SetLocalPosition(kFootholdSideLadderPos);
        SetLadderMat(*side);
    }
    SetMeshAndMat(Child(*block, 0), At(m_mesh_castleFootHold, m_iCastleDesign), m_iCastleDesign, m_stageCategory);
    GameObject* floorTmpl = HasEntry(m_template_footHolds, 1) ? m_template_footHolds[1].get() : nullptr;
    GameObject* floor = MakeChild(floorTmpl, *block, "floor piece");
    if (floor) {
        floor->transform().SetPosition(block->transform().position());
        floor->transform().SetRotation(block->transform().rotation());
    }
    // Only the floor piece shows the facing.
    block->transform().SetLocalRotation(Quaternion(1, 0, 0, 0));
    if (floor) {
        // Resetting the block also turned the floor piece back, as its child, so a right-facing
        // one gets its -90 degrees again here.
        if (!bFaceLeft) floor->transform().SetLocalRotation(Yaw(-90));
        SetMeshAndMat(Child(*floor, 0), At(m_mesh_castleFootHold_Floor, m_iCastleDesign), m_iCastleDesign, m_stageCategory);
    }
    // The foothold's body is always treated as facing left because the block is now unturned; the
    // floor piece shifts by the real facing.
    SpiralCastleScalingCheck(*block, true);
    if (floor) SpiralCastleScalingCheck(*floor, bFaceLeft);
    return block;
}
