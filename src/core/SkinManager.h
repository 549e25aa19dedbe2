#pragma once
// Which helmets and shields the player owns and wears. The store is the truth; the
// fields are a cache that every load refreshes.
#include <vector>

#include "core/Singleton.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

class SkinManager : public Singleton<SkinManager> {
public:
    int _UnlockedHelmet();
    std::vector<int>& _BoughtShields();
    int _SkinCount();
    int _SelectedSkin() const { return m_iSelectedSkin; }
    int _SelectedShieldSkin() const { return m_iSelectedShieldSkin; }

    // Unlocked count + 1 while that is at most the skin count, else -1.
    int GetNextHelmetIdx();
    // No load and no bound: callers test GetNextHelmetIdx first.
    void UnlockNewHelmet();
    void BuyNewShield(int iIdx);
    void SaveSkin(int iIdx);
    void SaveShieldSkin(int iIdx);
    void RefreshSkin();
    // Moves the old single counter into helmets and shields; true if it did.
    bool ObsoleteCheck();
    void UnlockAllSkins();
    void UnlockObsoleteSkin(int iIdx);

    // Scene data, by skin index: what RefreshSkin puts on the knight.
    std::vector<SkinnedMeshPtr> m_mesh_heads;
    std::vector<SkinnedMeshPtr> m_mesh_bodies;
    std::vector<MeshPtr> m_mesh_shields;

private:
    void SetSkinInfo();
    void SaveBoughtShieldList();
    Routine RefreshSkin_Routine();

    int m_iSkinCount = 10;
    int m_iUnlockedSkin = 0;
    std::vector<int> m_listBoughtShield;
    int m_iUnlockedHelmet = 0;
    int m_iSelectedSkin = 0;
    int m_iSelectedShieldSkin = 0;
};
