#include "core/DataManager.h"

#include <string>

#include "platform/base/Log.h"
#include "platform/format/Format.h"

namespace {

constexpr int kCastleSeats = 4;

std::string CastleSheetName(int iSeat) { return Format::Composite("Castle Data_{0:00}", iSeat); }

std::vector<std::string> AllSheetNames() {
    std::vector<std::string> names = {"Occupy Data", "Population Data", "Economy Data"};
    for (int i = 0; i < kCastleSeats; ++i) names.push_back(CastleSheetName(i));
    return names;
}

}  // namespace

void DataManager::Start() {
    if (m_dataAssetFolder.empty()) {
        _dataAsset.Init();
    } else {
        _dataAsset.Init(m_dataAssetFolder);
    }
    if (!m_bDebugOnlineSheet) {
        PullData();
        return;
    }
    // The asset owns the pull and drops it with us, so the completion cannot outlive this.
    _dataAsset.Pull(AllSheetNames(), [this](bool success) {
        if (!success) Log::Info("Failed to Pull data. Use Cached data");
        PullData();
    });
}

// The pull answers on a later frame.
void DataManager::Update() {
    if (_dataAsset.IsPulling()) _dataAsset.Poll();
}

void DataManager::PullData() {
    Log::Info("Trying To Pull Data");
    m_ListOccupyData = _dataAsset.Read<OccupyDOB>("Occupy Data");
    m_ListPopulationData = _dataAsset.Read<PopulationDOB>("Population Data");
    m_ListEconomyData = _dataAsset.Read<EconomyDOB>("Economy Data");
    for (int i = 0; i < kCastleSeats; ++i) m_listCastleData.push_back(_dataAsset.Read<CastleDOB>(CastleSheetName(i)));
    Log::Info("Pull data is successful");
    m_bPulled = true;
}
