#include "stage/AssetBundleManager.h"

#include <fmt/format.h>

#include "platform/base/Log.h"
#include "platform/base/Paths.h"

namespace {

// Bundle file of each difficulty.
struct Difficulty {
    const char* name;
    const char* bundleName;
};

constexpr Difficulty kDifficulties[] = {
    {"tuto", "stage_tuto"},
    {"normal", "stage_normal"},
    {"hard", "stage_hard"},
};

const Difficulty* FindDifficulty(const std::string& strDifficulty) {
    for (const Difficulty& d : kDifficulties)
        if (strDifficulty == d.name) return &d;
    return nullptr;
}

// The text map of a difficulty (const or not, as the manager is); null for another name.
template <typename Mgr>
auto StagesOf(Mgr& mgr, const std::string& strDifficulty) -> decltype(&mgr.tuto_stages) {
    if (strDifficulty == "tuto") return &mgr.tuto_stages;
    if (strDifficulty == "normal") return &mgr.normal_stages;
    if (strDifficulty == "hard") return &mgr.hard_stages;
    return nullptr;
}

int32_t* CountOf(AssetBundleManager& mgr, const std::string& strDifficulty) {
    if (strDifficulty == "tuto") return &mgr.m_iTutoStageCount;
    if (strDifficulty == "normal") return &mgr.m_iNormalStageCount;
    if (strDifficulty == "hard") return &mgr.m_iHardStageCount;
    return nullptr;
}

}  // namespace

std::string StageAssetName(std::string_view strDifficulty, int32_t k) {
    // "{0:0000}" of a positive number is at least four digits with leading zeros.
    return fmt::format("Stage_{}_{:04}", strDifficulty, k);
}

void AssetBundleManager::GetStageAssetBundle(const std::string& strDifficulty) {
    const Difficulty* difficulty = FindDifficulty(strDifficulty);
    if (!difficulty) return;

    auto opened = AssetBundle::Open(Paths::StreamingAssetsDir() / "Android" / difficulty->bundleName);
    if (!opened) {
        // Its levels cannot be played: that is a broken install, not a passing remark.
        Log::Error("{}; no \"{}\" level can be played", opened.error(), strDifficulty);
        return;
    }
    std::unique_ptr<AssetBundle>& bundle = *opened;

    int32_t& count = *CountOf(*this, strDifficulty);
    std::map<int32_t, TextAsset>& stages = *StagesOf(*this, strDifficulty);
    count = static_cast<int32_t>(bundle->AssetCount());
    for (int32_t k = 1; k <= count; ++k) {
        if (auto asset = bundle->LoadTextAsset(StageAssetName(strDifficulty, k)))
            stages[k] = std::move(*asset);
    }
    bundle->Unload();
}

const TextAsset* AssetBundleManager::GetStage(const std::string& strDifficulty, int stage_index) const {
    auto* stages = StagesOf(*this, strDifficulty);
    if (!stages) return nullptr;
    auto it = stages->find(stage_index);
    return it == stages->end() ? nullptr : &it->second;
}
