#pragma once
// Reads the shipped level bundles ("Android/stage_tuto", "Android/stage_normal") into
// memory, one text per 1-based level number.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "platform/bundle/AssetBundle.h"

// The asset name of level k of a difficulty: "Stage_tuto_0001", "Stage_normal_0136"...
// (the format "Stage_<difficulty>_{0:0000}", made cheaply: it runs for every level).
std::string StageAssetName(std::string_view strDifficulty, int32_t k);

class AssetBundleManager : public Singleton<AssetBundleManager> {
public:
    std::map<int32_t, TextAsset> tuto_stages;
    std::map<int32_t, TextAsset> normal_stages;
    std::map<int32_t, TextAsset> hard_stages;

    int32_t m_iNormalStageCount = 0;
    int32_t m_iTutoStageCount = 0;
    int32_t m_iHardStageCount = 0;

    // Opens the bundle of "tuto", "normal" or "hard", counts its assets and loads its
    // level texts. A bundle that cannot be opened is logged as an error naming its file
    // and leaves that difficulty empty.
    void GetStageAssetBundle(const std::string& strDifficulty);
    // The level text with that 1-based number; null for another difficulty or a
    // number without text.
    const TextAsset* GetStage(const std::string& strDifficulty, int stage_index) const;
};
