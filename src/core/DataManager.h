#pragma once
// The design tables (territory numbers, shield prices), read once from the spreadsheet
// asset at the first frame. With m_bDebugOnlineSheet the designers' current sheet is
// pulled from the sheet server first.
#include <filesystem>
#include <vector>

#include "core/CastleDOB.h"
#include "core/EconomyDOB.h"
#include "core/OccupyDOB.h"
#include "core/PopulationDOB.h"
#include "core/Singleton.h"
#include "platform/sheets/SheetAsset.h"

class DataManager : public Singleton<DataManager> {
public:
    // Set in the scene.
    bool m_bDebugOnlineSheet = false;
    // Set in the scene: the folder of the cached sheets; empty for the shipped copy.
    std::filesystem::path m_dataAssetFolder;

    bool IsPulled() const { return m_bPulled; }
    const std::vector<OccupyDOB>& OccupyDOBs() const { return m_ListOccupyData; }
    const std::vector<PopulationDOB>& PopulationDOBs() const { return m_ListPopulationData; }
    const std::vector<EconomyDOB>& EconomyDOBs() const { return m_ListEconomyData; }
    // One list per castle seat, 0 to 3.
    const std::vector<std::vector<CastleDOB>>& CastleDOBs() const { return m_listCastleData; }

protected:
    void Start() override;
    void Update() override;

private:
    // bPullFailed: the server pull failed and the cached copy is read.
    void PullData(bool bPullFailed = false);

    std::vector<OccupyDOB> m_ListOccupyData;
    std::vector<PopulationDOB> m_ListPopulationData;
    std::vector<EconomyDOB> m_ListEconomyData;
    std::vector<std::vector<CastleDOB>> m_listCastleData;
    SheetAsset _dataAsset;
    bool m_bPulled = false;
};
