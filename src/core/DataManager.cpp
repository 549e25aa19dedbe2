#include "core/DataManager.h"

#include <string>

#include "platform/base/Log.h"
#include "platform/format/Format.h"

namespace {

constexpr int kCastleSeats = 4;

std::string CastleSheetName(int iSeat) { return Format::Composite("Castle Data_{0:00}", iSeat); }

// What the reads of one pass met, so that the last log line tells the truth.
struct ReadTally {
    std::vector<std::string> missing;  // no sheet: its list stays empty
    std::vector<std::string> flawed;   // read, but with fields left at defaults or rows skipped
};

template <typename Row>
std::vector<Row> ReadSheet(SheetAsset& asset, const std::string& sheet, ReadTally& tally) {
    SheetReadStatus status;
    std::vector<Row> rows = asset.Read<Row>(sheet, &status);
    if (!status.found) tally.missing.push_back(sheet);
    else if (!status.clean()) tally.flawed.push_back(sheet);
    return rows;
}

std::string Quoted(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "\"" : ", \"") + n + "\"";
    return out;
}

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
        if (!success) Log::Warning("Failed to Pull data. Use Cached data");
        PullData(!success);
    });
}

// The pull answers on a later frame.
void DataManager::Update() {
    if (_dataAsset.IsPulling()) _dataAsset.Poll();
}

void DataManager::PullData(bool bPullFailed) {
    Log::Info("Trying To Pull Data");
    ReadTally tally;
    m_ListOccupyData = ReadSheet<OccupyDOB>(_dataAsset, "Occupy Data", tally);
    m_ListPopulationData = ReadSheet<PopulationDOB>(_dataAsset, "Population Data", tally);
    m_ListEconomyData = ReadSheet<EconomyDOB>(_dataAsset, "Economy Data", tally);
    for (int i = 0; i < kCastleSeats; ++i)
        m_listCastleData.push_back(ReadSheet<CastleDOB>(_dataAsset, CastleSheetName(i), tally));
    // Success only when every sheet came whole; the details were logged by the reader.
    if (!tally.missing.empty()) {
        Log::Error("Design tables incomplete: missing sheet(s) {}, their tables are empty{}", Quoted(tally.missing),
                   tally.flawed.empty() ? "" : "; problems in " + Quoted(tally.flawed));
    } else if (!tally.flawed.empty()) {
        Log::Warning("Design tables read with problems in {}: see the warnings above", Quoted(tally.flawed));
    } else if (bPullFailed) {
        Log::Info("Cached data read successfully");
    } else {
        Log::Info("Pull data is successful");
    }
    // The tables are as good as they get: the territory and the shop go on with them.
    m_bPulled = true;
}
