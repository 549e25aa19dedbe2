#pragma once
// The level catalogue: every shipped level cached at creation, the choice of the levels
// of a stage or a challenge run, and the level-file operations the level editor uses.
// One instance survives scene loads.
//
// The caches keep level k of a bundle at index k - 1. A shipped level that does not
// read (or breaks a level's rules) is logged and leaves a null slot there, so the
// tutorial table and the debug panel's numbers still name the right levels; the pool
// and the selection never hold a null.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "platform/base/Result.h"
#include "stage/LevelData.h"

// A level file as the editor sees it: the level as far as it reads, and what is wrong
// with it. The catalogue refuses a level with problems; the editor opens it, so that
// a designer can repair it and save it again.
struct LevelFileReport {
    std::string fileName;               // in the level folder, extension included
    LevelDataPtr level;                 // null when nothing could be read (no file, not JSON, a bad name)
    std::vector<std::string> problems;  // each names the file, and the key when there is one
    bool IsSound() const { return level && problems.empty(); }
};

// Where every level-file operation resolves its paths.
struct LevelSaveSetting {
    std::filesystem::path location;  // the application's data folder
};

class LevelDataMgr : public Singleton<LevelDataMgr> {
public:
    // Read by the tower builder, the debug panel and the tests; changed only through
    // the operations below.
    std::vector<LevelDataPtr> m_tuto_levelData;
    std::vector<LevelDataPtr> m_normal_levelData;
    std::vector<LevelDataPtr> m_hard_levelData;
    std::vector<std::pair<LABELED_GIMIK, int32_t>> m_gimikUnlockStages;  // in insertion order
    std::vector<LevelDataPtr> m_cur_levelData;  // the selection, bottom-up; the editor's level at 0
    STAGE_CATEGORY m_cur_stageCategory = STAGE_CATEGORY::NORMAL;
    std::vector<LevelDataPtr> m_listLevel;  // the editor's load list
    LevelSaveSetting m_saveSetting;
    std::vector<LevelDataPtr> m_labelFilteredLevels;  // the pool of the random choice

    // ---- the editor's current level (entry 0 of the selection) ----
    int _TowerHeight() const;
    void Set_TowerHeight(int value);
    EnemyData* _EnemyData() const;  // null when there is none
    const std::vector<LevelDataPtr>& _LevelMaptool() const { return m_listLevel; }

    void InitOneLevelData();
    void DeleteLevelData();
    void AddEnemyData(EnemyData enemyData);
    void RemoveEnemyData();
    void SetCastleCategoryList(std::vector<CASTLE_CATEGORY> castleCategory);
    void SetLadderCategoryList(std::vector<LADDER_CATEGORY> ladderCategory);
    // The pattern itself, for editing in place; null without a level, an enemy or a pattern.
    std::vector<float>* GetEnemyFirePattern() const;
    void SetEnemyFirePattern(std::optional<std::vector<float>> pattern);
    void ChangePatternFireTime(int iFireIdx, float fNewTime);
    void DetermineLevelLabel();

    // ---- level files under <data>/Parrox/Stages/ ----
    // Every operation that takes a name refuses one holding '/', '\', "..", or a
    // control character (a NUL would cut the path short): logged, nothing read or
    // written, the selection untouched. Failures are logged as errors and returned.
    Status SaveLevel(const std::string& strLevelName);
    // On a failed read the selection is left empty, as it was emptied before reading.
    Status LoadLevel(const std::string& strLevelName);
    // strLevelName is the file name with its extension; null (logged) when it does not read.
    LevelDataPtr ReturnLevel(const std::string& strLevelName);
    void LoadLevelList(const std::vector<LABELED_GIMIK>& filter);
    bool CheckFileExist(const std::string& strName) const;

    // ---- the editor's repair path: broken files are shown and opened, not refused ----
    // The file ReturnLevel reads (strFileName with its extension), read as far as it
    // goes; the level is named strFileName. Nothing is logged: the report is the answer.
    LevelFileReport InspectLevel(const std::string& strFileName) const;
    // LoadLevel for a file that may break the level rules: whatever reads becomes the
    // only level of the selection (emptied first, as LoadLevel does), problems and all.
    LevelFileReport LoadLevelForRepair(const std::string& strLevelName);
    // Every level file of the folder, broken ones included, in the folder's order
    // (names with "meta" or ".DS" skipped, as LoadLevelList does). Fails when the
    // folder cannot be listed.
    Result<std::vector<LevelFileReport>> ListLevelFiles() const;

    // ---- the catalogue ----
    void CachingAllLevel();
    void CacheLevel(std::vector<LevelDataPtr>& lvlDataList, std::string_view txtLevel, const std::string& strStageName);
    void SetGimikUnlockStage();
    void SetFilteredLevelDataList(int iStage);
    bool isLevelFiltered(const std::vector<int32_t>& labels, int iCurStage, int iLevelIdx);
    void SetStageLevel(int iStage);
    void SetTovikLevel(int mode);
    void SetCustomStage(const std::vector<std::string>& lvlList);
    int DecideCastleDesign();
    void SetLevelScene();
    STAGE_CATEGORY _CurrentStageCategory() const { return m_cur_stageCategory; }
    // Whether any shipped level was cached; without one no stage can be played.
    bool HasLevels() const;

protected:
    void Awake() override;

private:
    LevelData* CurrentLevel(std::string_view operation) const;
    // Draws count distinct pool levels into the selection and takes them out of the pool.
    void DrawFromPool(int count);
    std::filesystem::path StagePath(const std::string& relative) const;
    Result<LevelDataPtr> ReadLevelFile(const std::string& relative, const std::string& strLevelName) const;
    LevelFileReport ReadLevelReport(const std::string& relative, const std::string& strLevelName) const;
};
