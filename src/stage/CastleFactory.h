#pragma once
// Makes the blocks of the tower from scene-set templates, in the look of one castle
// design (0-3) and stage category. Each creator returns the block's object.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "platform/base/Result.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "stage/LevelEnums.h"

class CastleFactory : public Singleton<CastleFactory> {
public:
    // Templates (scene data).
    std::vector<Handle<GameObject>> m_template_castles;   // 0 wall (also the floor), 1 top
    std::vector<Handle<GameObject>> m_template_footHolds; // 0 foothold, 1 its floor piece
    std::vector<Handle<GameObject>> m_template_ladders;   // 0 normal, 1 and 2 a foothold's pair (2 also the top's), 3 moving
    std::vector<Handle<GameObject>> m_template_traps;     // 0 spear trap, 1 roller trap
    Handle<GameObject> m_template_decos;
    Handle<GameObject> m_template_sideDecos;

    // Meshes by castle design.
    std::vector<MeshPtr> m_mesh_castleBrick;
    std::vector<MeshPtr> m_mesh_castleFloor;
    std::vector<MeshPtr> m_mesh_castleTop;
    std::vector<MeshPtr> m_mesh_castleFootHold;
    std::vector<MeshPtr> m_mesh_castleFootHold_Floor;
    std::vector<MeshPtr> m_mesh_castleSpearTrap;
    std::vector<MeshPtr> m_mesh_castleFlag;
    // Decoration variants of designs 0, 1, 2 and 3.
    std::vector<MeshPtr> m_mesh_castleDeco_01;
    std::vector<MeshPtr> m_mesh_castleDeco_02;
    std::vector<MeshPtr> m_mesh_castleDeco_03;
    std::vector<MeshPtr> m_mesh_castleDeco_04;
    std::vector<MeshPtr> m_mesh_castleSideDeco;

    // Materials by castle design: blocks and ladders in NORMAL, RARE and EPIC stages.
    std::vector<MaterialPtr> m_material_castleMat_day;
    std::vector<MaterialPtr> m_material_castleMat_sunset;
    std::vector<MaterialPtr> m_material_castleMat_night;
    std::vector<MaterialPtr> m_material_ladderMat_day;
    std::vector<MaterialPtr> m_material_ladderMat_sunset;
    std::vector<MaterialPtr> m_material_ladderMat_night;

    int32_t m_iCastleDesign = 0;
    STAGE_CATEGORY m_stageCategory = STAGE_CATEGORY::NORMAL;
    std::vector<int32_t> m_iFootholdIdxList;  // footholds made since the last floor

    void SetCastleCategory(int iCastleDesign, STAGE_CATEGORY stageCategory);
    // Whether every template, mesh array, material array and decoration array the look
    // needs is there; the error names what is missing.
    Status CheckLook(int iCastleDesign, STAGE_CATEGORY stageCategory) const;

    GameObject* CreateCastleFloor();
    GameObject* CreateCastleWall(int iIdx, bool bFaceLeft, LADDER_CATEGORY ladderCategory);
    GameObject* CreateSpearTrap(int iIdx, bool bFaceLeft, LADDER_CATEGORY ladderCategory);
    GameObject* CreateRollerTrap(int iIdx, bool bFaceLeft, LADDER_CATEGORY ladderCategory);
    GameObject* CreateFootHold(int iIdx, bool bFaceLeft);
    GameObject* CreateCastleTop(int iIdx, bool bFaceLeft);
    // NORMAL or MOVE; any other kind makes nothing (logged).
    GameObject* CreateLadder(LADDER_CATEGORY ladderCategory, GameObject& block);

    void SetBrickInit(GameObject& block, int iIdx, bool bFaceLeft);
    void SetMeshAndMat(GameObject* target, const MeshPtr& mesh, int iCastleDesign, STAGE_CATEGORY stageCategory);
    void SetLadderMat(GameObject& ladder);
    void SpiralCastleScalingCheck(GameObject& block, bool bFaceLeft);
    bool isFoothold(int iIdx) const;

    // The decoration variants of a design; null for a design outside 0-3.
    const std::vector<MeshPtr>* DecoMeshes(int iCastleDesign) const;

    void RemapReferences(const CloneMap& map) override {
        map.RemapInPlace(m_template_castles, m_template_footHolds, m_template_ladders, m_template_traps,
                         m_template_decos, m_template_sideDecos);
    }

private:
    // A template copy under the "Castle" object; null (logged) when either is missing.
    GameObject* MakeBlock(const std::vector<Handle<GameObject>>& templates, int which, const char* what);
    GameObject* MakeChild(const GameObject* tmpl, GameObject& parent, const char* what);
    const std::vector<MaterialPtr>& CastleMats(STAGE_CATEGORY c) const;
    const std::vector<MaterialPtr>& LadderMats(STAGE_CATEGORY c) const;
};
