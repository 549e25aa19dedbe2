/*
 * Loads and saves the owned and selected skins in the obscured store and puts the selected meshes
 * on the knight. SetSkinInfo refills the cache, converting the old counter on the way, and runs
 * before the ownership getters answer. Changes write field and key in one call, so the next load
 * reads the same value back; UnlockObsoleteSkin writes only the old key. RefreshSkin starts a
 * coroutine that waits for the run controller's knight and then dresses body, head and shield.
 */
#include "core/SkinManager.h"

#include <algorithm>
#include <string>

#include "core/MasterManager.h"
#include "platform/base/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Prefs.h"

namespace {

// Bounds helmets and shields alike. The mesh lists are scene data with sizes of their own, which
// is why dressing tests the index against each list instead of this count.
constexpr int kSkinCount = 10;

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::string BoughtShieldKey(size_t i) { return "BoughtShieldList" + std::to_string(i); }

}  // namespace

int SkinManager::_UnlockedHelmet() {
    SetSkinInfo();
    return m_iUnlockedHelmet;
}

// Returns the cache itself, not a copy. The next load clears and refills the list, so an iterator
// or element reference must not be kept across another call that loads.
std::vector<int>& SkinManager::_BoughtShields() {
    SetSkinInfo();
    return m_listBoughtShield;
}

int SkinManager::_SkinCount() {
    SetSkinInfo();
    return kSkinCount;
}

void SkinManager::SetSkinInfo() {
    m_iSkinCount = kSkinCount;
    m_iUnlockedSkin = ObscuredPrefs::GetInt("UnlockedSkin", -1);
    // After a conversion the fields already hold the converted values, which were saved too, so
    // the split keys are read only when there was none.
    if (!ObsoleteCheck()) {
        m_iUnlockedHelmet = ObscuredPrefs::GetInt("UnlockedHelmet", 1);
        m_listBoughtShield.clear();
        // The keys are numbered from 0 without gaps, and the first missing one ends the list; no
        // count is stored.
        for (size_t i = 0; ObscuredPrefs::HasKey(BoughtShieldKey(i)); ++i)
            m_listBoughtShield.push_back(ObscuredPrefs::GetInt(BoughtShieldKey(i), 0));
        // Shield 0 is always owned; it is saved only with the first purchase.
        if (m_listBoughtShield.empty()) m_listBoughtShield.push_back(0);
    }
    m_iSelectedSkin = ObscuredPrefs::GetInt("SelectedSkin", 0);
    m_iSelectedShieldSkin = ObscuredPrefs::GetInt("SelectedShieldSkin", 0);
}

// Works on m_iUnlockedSkin as SetSkinInfo has just read it; -1 means there is no old counter to
// convert.
bool SkinManager::ObsoleteCheck() {
    const int n = m_iUnlockedSkin;
    if (n == -1) return false;
    // The old counter ran helmets and shields alternately: odd steps were shields.
    m_iUnlockedHelmet = (n + 1) / 2;
    // Old count 5 gives (5 + 1) / 2 = 3 helmets, and i = 1 and 3 give shields 0 and 1. Shields
    // already in the list are not added twice.
    for (int i = 1; i < n; i += 2)
        if (!Contains(m_listBoughtShield, i / 2)) m_listBoughtShield.push_back(i / 2);
    // Marks the conversion as done, in the field and in the store. Without it every load would
    // convert again and set the helmet count back to the old one.
    m_iUnlockedSkin = -1;
    ObscuredPrefs::SetInt("UnlockedSkin", -1);
    ObscuredPrefs::SetInt("UnlockedHelmet", m_iUnlockedHelmet);
    SaveBoughtShieldList();
    return true;
}

int SkinManager::GetNextHelmetIdx() {
    SetSkinInfo();
    int next = m_iUnlockedHelmet + 1;
    // With 9 helmets unlocked this gives 10; with 10 it gives -1.
    return next <= kSkinCount ? next : -1;
}

void SkinManager::UnlockNewHelmet() {
    ++m_iUnlockedHelmet;
    ObscuredPrefs::SetInt("UnlockedHelmet", m_iUnlockedHelmet);
}

// Needs a loaded list: saving writes from key 0 on, so adding to an empty one would replace the
// first stored shield. An index already owned is not filtered out here.
void SkinManager::BuyNewShield(int iIdx) {
    m_listBoughtShield.push_back(iIdx);
    SaveBoughtShieldList();
}

void SkinManager::SaveSkin(int iIdx) {
    m_iSelectedSkin = iIdx;
    ObscuredPrefs::SetInt("SelectedSkin", iIdx);
}

void SkinManager::SaveShieldSkin(int iIdx) {
    m_iSelectedShieldSkin = iIdx;
    ObscuredPrefs::SetInt("SelectedShieldSkin", iIdx);
}

// Stops a refresh that may still be waiting for the knight, so repeated calls leave one routine at
// work.
void SkinManager::RefreshSkin() {
    StopCoroutine("RefreshSkin_Routine");
    StartCoroutine("RefreshSkin_Routine", RefreshSkin_Routine());
}

void SkinManager::UnlockAllSkins() {
    m_iUnlockedHelmet = m_iSkinCount;
    for (int i = 0; i < m_iSkinCount; ++i)
        if (!Contains(m_listBoughtShield, i)) m_listBoughtShield.push_back(i);
    ObscuredPrefs::SetInt("UnlockedHelmet", m_iUnlockedHelmet);
    SaveBoughtShieldList();
}

// Leaves the fields alone; the next SetSkinInfo finds the old counter in the store and converts
// it.
void SkinManager::UnlockObsoleteSkin(int iIdx) { ObscuredPrefs::SetInt("UnlockedSkin", iIdx); }

// The list only grows, so keys past its end are never stale.
void SkinManager::SaveBoughtShieldList() {
    for (size_t i = 0; i < m_listBoughtShield.size(); ++i)
        ObscuredPrefs::SetInt(BoughtShieldKey(i), m_listBoughtShield[i]);
}

Routine SkinManager::RefreshSkin_Routine() {
    SetSkinInfo();
    Handle<MasterManager> master(MasterManager::Find());
    if (!master) {
        Log::Error("SkinManager: no MasterManager on an object named \"MasterManager\"; the knight keeps his skins");
        co_return;
    }
    // The run controller takes the knight at its start.
    while (master && !master->_Player()) co_await NextFrame();
    // The handle is tested again because the controller can be destroyed while the routine is
    // suspended, which also ends the loop above.
    if (!master) {
        // Its scene went while we waited; the next master scene's start dresses the knight.
        Log::Warning("SkinManager: the run controller went before it had a knight; the skins wait for the next one");
        co_return;
    }
    // Nothing below suspends, so the plain references and pointers taken from here on are used
    // within a single step.
    GameObject& knight = *master->_PlayerObject();
    Transform* body = knight.transform().childCount() > 0 ? knight.transform().GetChild(0) : nullptr;
    // A failure logs and leaves only this lambda, so a missing body mesh does not keep the head or
    // the shield from being changed.
    auto dress = [&](int child, const std::vector<SkinnedMeshPtr>& meshes, const char* what) {
        // Read after the wait, so a helmet saved by SaveSkin in the meantime is the one worn.
        const int skin = m_iSelectedSkin;
        if (skin < 0 || static_cast<size_t>(skin) >= meshes.size()) {
            Log::Error("SkinManager: helmet skin {} has no {} mesh ({} of them); the knight keeps his {}", skin, what,
                       meshes.size(), what);
            return;
        }
        Transform* t = body && body->childCount() > child ? body->GetChild(child) : nullptr;
        auto* renderer = t ? t->gameObject().GetComponent<SkinnedMeshRenderer>() : nullptr;
        if (!renderer) {
            Log::Error("SkinManager: the knight has no skinned {} at child {} of his first child", what, child);
            return;
        }
        if (Status s = renderer->SetSharedMesh(meshes[static_cast<size_t>(skin)]); !s)
            Log::Error("SkinManager: helmet skin {} does not fit the knight's {}: {}", skin, what, s.error());
    };
    dress(0, m_mesh_bodies, "body");
    dress(1, m_mesh_heads, "head");

    // The shield is a plain mesh on its own object, so it goes through a mesh filter and not a
    // skinned renderer.
    const int shield = m_iSelectedShieldSkin;
    Transform* shieldTransform = master->_PlayerShield();
    auto* filter = shieldTransform ? shieldTransform->gameObject().GetComponent<MeshFilter>() : nullptr;
    if (shield < 0 || static_cast<size_t>(shield) >= m_mesh_shields.size())
        Log::Error("SkinManager: shield skin {} has no mesh ({} of them); the knight keeps his shield", shield,
                   m_mesh_shields.size());
    else if (!filter)
        Log::Error("SkinManager: the knight's shield has no mesh filter to wear shield skin {}", shield);
    else
        filter->mesh = m_mesh_shields[static_cast<size_t>(shield)];
}
