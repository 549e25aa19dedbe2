#include "stage/LevelDataMgr.h"

#include <algorithm>
#include <map>
#include <iterator>
#include <system_error>
#include <type_traits>

#include <fmt/ranges.h>

#include "core/GameMgr.h"
#include "core/ParroxUtils.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/format/Format.h"
#include "platform/save/SaveFile.h"
#include "stage/AssetBundleManager.h"
#include "stage/LevelMgr.h"

namespace {

// The type tag written before each key's value.
constexpr std::string_view kTagTowerHeight = "int32";
constexpr std::string_view kTagEnemyData = "EnemyData";
constexpr std::string_view kTagCastleCategory = "List<CASTLE_CATEGORY>";
constexpr std::string_view kTagLadderCategory = "List<LADDER_CATEGORY>";
constexpr std::string_view kTagLabel = "List<int32>";

// Fixed levels of the early stages: indices into the tutorial list, bottom-up.
const std::map<int, std::vector<int>>& TutorialStages() {
    static const std::map<int, std::vector<int>> table = {
        {1, {0}},     {2, {1}},      {3, {1, 1}},   {4, {2, 3}},  {5, {3, 3}},   {11, {6, 7}},
        {21, {4}},    {31, {11}},    {32, {12, 13}}, {41, {5}},   {51, {15, 16}},
    };
    return table;
}

// A level name reaches a path: it must stay a single file name inside the folder, and
// a control character has no place in one (a NUL would end the path early).
Status CheckLevelName(const std::string& strLevelName) {
    if (strLevelName.find_first_of("/\\") != std::string::npos || strLevelName.find("..") != std::string::npos)
        return Status::Fail(
            fmt::format("Level name \"{}\" refused: it holds a path separator or \"..\"", strLevelName));
    for (char c : strLevelName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            std::string shown;  // the name with its control characters made visible
            for (char d : strLevelName) {
                const auto b = static_cast<unsigned char>(d);
                shown += b < 0x20 || b == 0x7F ? fmt::format("\\x{:02X}", b) : std::string(1, d);
            }
            return Status::Fail(
                fmt::format("Level name \"{}\" refused: it holds the control character 0x{:02X}", shown, byte));
        }
    }
    return {};
}

// The five keys, key by key, into a new level, then the rules of a level. A key that
// does not read is a problem and leaves its field as a new level has it.
void ReadLevelKeys(const SaveDocument& doc, const std::string& levelName, LevelData& level,
                   std::vector<std::string>& problems) {
    auto read = [&](const char* key, auto& out) {
        auto value = doc.Read<std::remove_reference_t<decltype(out)>>(key);
        if (value) {
            out = std::move(*value);
        } else {
            problems.push_back(value.error());
        }
    };
    read("iTowerHeight", level.m_iTowerHeight);
    std::optional<EnemyData> enemy;
    read("EnemyData", enemy);
    if (enemy) level.m_enemyData = std::make_shared<EnemyData>(std::move(*enemy));
    // A null list reads as empty; the rules below then say what is wrong.
    std::optional<std::vector<CASTLE_CATEGORY>> castles;
    read("listCastleCategory", castles);
    if (castles) level.m_listCastleCategory = std::move(*castles);
    std::optional<std::vector<LADDER_CATEGORY>> ladders;
    read("listLadderCategory", ladders);
    if (ladders) level.m_listLadderCategory = std::move(*ladders);
    std::optional<std::vector<int32_t>> labels;
    read("listLabel", labels);
    if (labels) level.m_listLabel = std::move(*labels);

    std::vector<std::string> broken = LevelProblems(level, levelName);
    problems.insert(problems.end(), std::make_move_iterator(broken.begin()), std::make_move_iterator(broken.end()));
}

// The strict read of the game: the first problem fails it.
Result<LevelDataPtr> ReadSoundLevel(const SaveDocument& doc, const std::string& levelName) {
    auto level = std::make_shared<LevelData>();
    std::vector<std::string> problems;
    ReadLevelKeys(doc, levelName, *level, problems);
    if (!problems.empty()) return Result<LevelDataPtr>::Fail(std::move(problems.front()));
    return level;
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

// ---- creation ----

void LevelDataMgr::Awake() {
    m_saveSetting = LevelSaveSetting{Paths::DataDir()};
    CachingAllLevel();
    SetGimikUnlockStage();
    Object::DontDestroyOnLoad(gameObject());
}

// ---- the editor's current level ----

LevelData* LevelDataMgr::CurrentLevel(std::string_view operation) const {
    if (m_cur_levelData.empty() || !m_cur_levelData.front()) {
        Log::Error("{}: there is no current level", operation);
        return nullptr;
    }
    return m_cur_levelData.front().get();
}

int LevelDataMgr::_TowerHeight() const {
    LevelData* level = CurrentLevel("_TowerHeight");
    return level ? level->m_iTowerHeight : 0;
}

void LevelDataMgr::Set_TowerHeight(int value) {
    if (LevelData* level = CurrentLevel("Set_TowerHeight")) level->m_iTowerHeight = value;
}

EnemyData* LevelDataMgr::_EnemyData() const {
    if (m_cur_levelData.empty() || !m_cur_levelData.front()) return nullptr;
    return m_cur_levelData.front()->m_enemyData.get();
}

void LevelDataMgr::InitOneLevelData() { m_cur_levelData.push_back(std::make_shared<LevelData>()); }

void LevelDataMgr::DeleteLevelData() { m_cur_levelData.clear(); }

void LevelDataMgr::AddEnemyData(EnemyData enemyData) {
    if (LevelData* level = CurrentLevel("AddEnemyData"))
        level->m_enemyData = std::make_shared<EnemyData>(std::move(enemyData));
}

void LevelDataMgr::RemoveEnemyData() {
    if (LevelData* level = CurrentLevel("RemoveEnemyData")) level->m_enemyData.reset();
}

void LevelDataMgr::SetCastleCategoryList(std::vector<CASTLE_CATEGORY> castleCategory) {
    if (LevelData* level = CurrentLevel("SetCastleCategoryList")) {
        level->m_listCastleCategory.clear();
        level->m_listCastleCategory = std::move(castleCategory);
    }
}

void LevelDataMgr::SetLadderCategoryList(std::vector<LADDER_CATEGORY> ladderCategory) {
    if (LevelData* level = CurrentLevel("SetLadderCategoryList")) {
        level->m_listLadderCategory.clear();
        level->m_listLadderCategory = std::move(ladderCategory);
    }
}

std::vector<float>* LevelDataMgr::GetEnemyFirePattern() const {
    EnemyData* enemy = _EnemyData();
    return enemy && enemy->m_listFirePattern ? &*enemy->m_listFirePattern : nullptr;
}

void LevelDataMgr::SetEnemyFirePattern(std::optional<std::vector<float>> pattern) {
    if (EnemyData* enemy = _EnemyData()) {
        enemy->m_listFirePattern = std::move(pattern);
    } else {
        Log::Error("SetEnemyFirePattern: the current level has no enemy");
    }
}

void LevelDataMgr::ChangePatternFireTime(int iFireIdx, float fNewTime) {
    std::vector<float>* pattern = GetEnemyFirePattern();
    if (!pattern || iFireIdx < 0 || static_cast<size_t>(iFireIdx) >= pattern->size()) {
        Log::Error("ChangePatternFireTime: the fire pattern has no wait {}", iFireIdx);
        return;
    }
    (*pattern)[static_cast<size_t>(iFireIdx)] = fNewTime;
}

void LevelDataMgr::DetermineLevelLabel() {
    LevelData* level = CurrentLevel("DetermineLevelLabel");
    if (!level) return;
    std::vector<int32_t> labels;
    auto add = [&labels](LABELED_GIMIK g) { labels.push_back(static_cast<int32_t>(g)); };
    auto has = [&labels](LABELED_GIMIK g) {
        return std::find(labels.begin(), labels.end(), static_cast<int32_t>(g)) != labels.end();
    };

    if (level->m_enemyData) {
        switch (level->m_enemyData->m_category) {
            case ENEMY_CATEGORY::CANNON: add(LABELED_GIMIK::CANNON); break;
            case ENEMY_CATEGORY::BULKY: add(LABELED_GIMIK::BULKY); break;
            case ENEMY_CATEGORY::ARCHER: add(LABELED_GIMIK::ARCHER); break;
            default: break;
        }
    }
    if (std::find(level->m_listLadderCategory.begin(), level->m_listLadderCategory.end(), LADDER_CATEGORY::MOVE) !=
        level->m_listLadderCategory.end())
        add(LABELED_GIMIK::MOVING_LADDER);
    // Spear and roller stand in the order of their first blocks.
    for (CASTLE_CATEGORY block : level->m_listCastleCategory) {
        if (block == CASTLE_CATEGORY::ROLLER && !has(LABELED_GIMIK::ROLLER)) add(LABELED_GIMIK::ROLLER);
        if (block == CASTLE_CATEGORY::SPEAR && !has(LABELED_GIMIK::SPEAR)) add(LABELED_GIMIK::SPEAR);
    }
    level->m_listLabel = std::move(labels);
}

// ---- level files ----

std::filesystem::path LevelDataMgr::StagePath(const std::string& relative) const {
    return m_saveSetting.location / relative;
}

Result<LevelDataPtr> LevelDataMgr::ReadLevelFile(const std::string& relative, const std::string& strLevelName) const {
    if (Status s = CheckLevelName(strLevelName); !s) return Result<LevelDataPtr>::Fail(s.error());
    auto doc = SaveDocument::Load(StagePath(relative));
    if (!doc) return Result<LevelDataPtr>::Fail(doc.error());
    return ReadSoundLevel(*doc, StagePath(relative).string());
}

LevelFileReport LevelDataMgr::ReadLevelReport(const std::string& relative, const std::string& strLevelName) const {
    LevelFileReport report;
    report.fileName = relative.substr(std::string_view("Parrox/Stages/").size());  // the name as it was passed
    if (Status s = CheckLevelName(strLevelName); !s) {
        report.problems.push_back(s.error());
        return report;
    }
    auto doc = SaveDocument::Load(StagePath(relative));
    if (!doc) {
        report.problems.push_back(doc.error());
        return report;
    }
    report.level = std::make_shared<LevelData>();
    ReadLevelKeys(*doc, StagePath(relative).string(), *report.level, report.problems);
    return report;
}

Status LevelDataMgr::SaveLevel(const std::string& strLevelName) {
    auto fail = [](std::string error) {
        Log::Error("SaveLevel: {}", error);
        return Status::Fail(std::move(error));
    };
    if (Status s = CheckLevelName(strLevelName); !s) return fail(s.error());
    if (m_cur_levelData.empty() || !m_cur_levelData.front()) return fail("there is no current level");
    LevelData* level = m_cur_levelData.front().get();
    DetermineLevelLabel();

    const std::string path = Format::Composite("Parrox/Stages/{0}.txt", strLevelName);
    const std::filesystem::path file = StagePath(path);
    // A level the game could not read back is not written; the old file stays.
    if (Status s = CheckLevelData(*level, file.string()); !s) return fail(s.error());

    // The five single-key saves in one document, written once: the keys end up in
    // reverse saving order, then the earlier file's other keys in their order.
    std::error_code ec;
    Result<SaveDocument> doc = std::filesystem::exists(file, ec) ? SaveDocument::Load(file)
                                                                  : Result<SaveDocument>(SaveDocument(file.string()));
    if (!doc) return fail("the existing file does not read, so it was kept: " + doc.error());
    std::optional<EnemyData> enemy;
    if (level->m_enemyData) enemy = *level->m_enemyData;
    Status s = doc->Put("iTowerHeight", kTagTowerHeight, level->m_iTowerHeight);
    if (s) s = doc->Put("EnemyData", kTagEnemyData, enemy);
    if (s) s = doc->Put("listCastleCategory", kTagCastleCategory, level->m_listCastleCategory);
    if (s) s = doc->Put("listLadderCategory", kTagLadderCategory, level->m_listLadderCategory);
    if (s) s = doc->Put("listLabel", kTagLabel, level->m_listLabel);
    if (s) s = doc->WriteAtomic(file);
    if (!s) return fail(fmt::format("level {} was not saved: {}", file.string(), s.error()));
    Log::Info("Succesfully saved level at <{}/{}>", m_saveSetting.location.string(), path);
    return {};
}

Status LevelDataMgr::LoadLevel(const std::string& strLevelName) {
    auto fail = [](std::string error) {
        Log::Error("LoadLevel: {}", error);
        return Status::Fail(std::move(error));
    };
    // Refused before anything happens, so the editor keeps its level.
    if (Status s = CheckLevelName(strLevelName); !s) return fail(s.error());
    const std::string path = Format::Composite("Parrox/Stages/{0}.txt", strLevelName);
    m_cur_levelData.clear();

    auto level = ReadLevelFile(path, strLevelName);
    if (!level) return fail(level.error());
    m_cur_levelData.push_back(*level);
    Log::Info("Succesfully loaded level at <{}/{}>", m_saveSetting.location.string(), path);
    // In the "MapTool" scene the editor takes the loaded enemy and height here.
    return {};
}

LevelFileReport LevelDataMgr::InspectLevel(const std::string& strFileName) const {
    LevelFileReport report = ReadLevelReport(Format::Composite("Parrox/Stages/{0}", strFileName), strFileName);
    if (report.level) report.level->m_strName = strFileName;
    return report;
}

LevelFileReport LevelDataMgr::LoadLevelForRepair(const std::string& strLevelName) {
    const std::string path = Format::Composite("Parrox/Stages/{0}.txt", strLevelName);
    if (Status s = CheckLevelName(strLevelName); !s) {
        Log::Error("LoadLevelForRepair: {}", s.error());
        LevelFileReport refused;
        refused.fileName = strLevelName + ".txt";
        refused.problems.push_back(s.error());
        return refused;
    }
    m_cur_levelData.clear();
    LevelFileReport report = ReadLevelReport(path, strLevelName);
    if (!report.level) {
        Log::Error("LoadLevelForRepair: {}", report.problems.front());
        return report;
    }
    m_cur_levelData.push_back(report.level);
    if (report.problems.empty()) {
        Log::Info("Succesfully loaded level at <{}/{}>", m_saveSetting.location.string(), path);
    } else {
        Log::Warning("Level at <{}/{}> was loaded for repair with {} problem(s): {}", m_saveSetting.location.string(),
                     path, report.problems.size(), fmt::join(report.problems, "; "));
    }
    // In the "MapTool" scene the editor takes the loaded enemy and height here.
    return report;
}

LevelDataPtr LevelDataMgr::ReturnLevel(const std::string& strLevelName) {
    auto level = ReadLevelFile(Format::Composite("Parrox/Stages/{0}", strLevelName), strLevelName);
    if (!level) {
        Log::Error("ReturnLevel: {}", level.error());
        return nullptr;
    }
    (*level)->m_strName = strLevelName;
    return *level;
}

namespace {

// The file names of the level folder, in its order.
Result<std::vector<std::string>> ListFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) names.push_back(it->path().filename().string());
    }
    if (ec)
        return Result<std::vector<std::string>>::Fail(
            fmt::format("the level folder {} cannot be listed: {}", folder.string(), ec.message()));
    return names;
}

}  // namespace

void LevelDataMgr::LoadLevelList(const std::vector<LABELED_GIMIK>& filter) {
    auto listed = ListFolder(StagePath("Parrox/Stages/"));
    if (!listed) {
        Log::Error("LoadLevelList: {}", listed.error());
        return;
    }
    const std::vector<std::string>& names = *listed;

    m_listLevel.clear();
    for (const std::string& name : names) {
        if (Contains(name, "meta") || Contains(name, ".DS")) continue;
        LevelDataPtr level = ReturnLevel(name);
        if (!level) continue;
        bool allInFilter = std::all_of(level->m_listLabel.begin(), level->m_listLabel.end(), [&filter](int32_t label) {
            return std::find(filter.begin(), filter.end(), static_cast<LABELED_GIMIK>(label)) != filter.end();
        });
        if (allInFilter) m_listLevel.push_back(std::move(level));
    }
}

Result<std::vector<LevelFileReport>> LevelDataMgr::ListLevelFiles() const {
    auto listed = ListFolder(StagePath("Parrox/Stages/"));
    if (!listed) return Result<std::vector<LevelFileReport>>::Fail(listed.error());
    std::vector<LevelFileReport> reports;
    for (const std::string& name : *listed) {
        if (Contains(name, "meta") || Contains(name, ".DS")) continue;
        reports.push_back(InspectLevel(name));
    }
    return reports;
}

bool LevelDataMgr::CheckFileExist(const std::string& strName) const {
    return std::any_of(m_listLevel.begin(), m_listLevel.end(),
                       [&strName](const LevelDataPtr& level) { return Contains(level->m_strName, strName); });
}

// ---- the catalogue ----

void LevelDataMgr::CachingAllLevel() {
    AssetBundleManager* bundles = Singleton<AssetBundleManager>::getInstance();
    if (!bundles) return;
    bundles->GetStageAssetBundle("tuto");
    bundles->GetStageAssetBundle("normal");

    struct Source {
        const char* difficulty;
        int32_t count;
        std::vector<LevelDataPtr>* list;
    };
    const Source sources[] = {
        {"tuto", bundles->m_iTutoStageCount, &m_tuto_levelData},
        {"normal", bundles->m_iNormalStageCount, &m_normal_levelData},
        {"hard", bundles->m_iHardStageCount, &m_hard_levelData},
    };
    for (const Source& source : sources) {
        source.list->reserve(source.list->size() + static_cast<size_t>(source.count));
        for (int32_t k = 1; k <= source.count; ++k) {
            std::string name = StageAssetName(source.difficulty, k);
            if (const TextAsset* text = bundles->GetStage(source.difficulty, k)) {
                CacheLevel(*source.list, text->bytes, name);
            } else {
                Log::Error("Level {} is missing from its bundle", name);
                source.list->push_back(nullptr);
            }
        }
    }
    if (!HasLevels())
        Log::Error("No level could be loaded from the bundles in {}: no stage can be played",
                   (Paths::StreamingAssetsDir() / "Android").string());
}

bool LevelDataMgr::HasLevels() const {
    for (const auto* list : {&m_tuto_levelData, &m_normal_levelData, &m_hard_levelData})
        for (const LevelDataPtr& level : *list)
            if (level) return true;
    return false;
}

void LevelDataMgr::CacheLevel(std::vector<LevelDataPtr>& lvlDataList, std::string_view txtLevel,
                              const std::string& strStageName) {
    auto doc = SaveDocument::Parse(txtLevel, strStageName);
    Result<LevelDataPtr> level = doc ? ReadSoundLevel(*doc, strStageName) : Result<LevelDataPtr>::Fail(doc.error());
    if (!level) {
        // Its slot stays, empty, so that level k keeps index k - 1.
        Log::Error("Level {} was left out: {}", strStageName, level.error());
        lvlDataList.push_back(nullptr);
        return;
    }
    (*level)->m_strName = strStageName;
    lvlDataList.push_back(*level);
}

void LevelDataMgr::SetGimikUnlockStage() {
    m_gimikUnlockStages.emplace_back(LABELED_GIMIK::ARCHER, 1);
    m_gimikUnlockStages.emplace_back(LABELED_GIMIK::MOVING_LADDER, 11);
    m_gimikUnlockStages.emplace_back(LABELED_GIMIK::SPEAR, 21);
    m_gimikUnlockStages.emplace_back(LABELED_GIMIK::BULKY, 31);
    m_gimikUnlockStages.emplace_back(LABELED_GIMIK::ROLLER, 41);
    m_gimikUnlockStages.emplace_back(LABELED_GIMIK::CANNON, 51);
}

void LevelDataMgr::SetFilteredLevelDataList(int iStage) {
    m_labelFilteredLevels.clear();
    for (size_t i = 0; i < m_normal_levelData.size(); ++i) {
        const LevelDataPtr& level = m_normal_levelData[i];
        if (level && !isLevelFiltered(level->m_listLabel, iStage, static_cast<int>(i)))
            m_labelFilteredLevels.push_back(level);
    }
}

bool LevelDataMgr::isLevelFiltered(const std::vector<int32_t>& labels, int iCurStage, int iLevelIdx) {
    if (labels.empty()) {
        Log::Error("This Level doesn't have any labels!! : Level {}", iLevelIdx);
        return true;
    }
    auto hasLabel = [&labels](LABELED_GIMIK g) {
        return std::find(labels.begin(), labels.end(), static_cast<int32_t>(g)) != labels.end();
    };

    const int r = iCurStage % 10;
    if (iCurStage > 100) {
        if (labels.size() == 1) return true;
    } else if (iCurStage <= 60 && (r == 1 || r == 2 || r == 3)) {
        // The first stages of a gimmick show that gimmick.
        const size_t position = static_cast<size_t>(iCurStage / 10);
        if (position < m_gimikUnlockStages.size() && !hasLabel(m_gimikUnlockStages[position].first)) return true;
    }

    for (int32_t label : labels) {
        auto row = std::find_if(m_gimikUnlockStages.begin(), m_gimikUnlockStages.end(),
                                [label](const auto& r) { return static_cast<int32_t>(r.first) == label; });
        if (row == m_gimikUnlockStages.end()) {
            Log::Error("Level {} has the label {}, which no stage unlocks", iLevelIdx, label);
            return true;
        }
        if (row->second > iCurStage) return true;
    }
    return false;
}

void LevelDataMgr::DrawFromPool(int count) {
    std::vector<int> indices = ParroxUtils::GetRandomInt(count, 0, static_cast<int>(m_labelFilteredLevels.size()));
    for (int idx : indices) m_cur_levelData.push_back(m_labelFilteredLevels[static_cast<size_t>(idx)]);
    // No level repeats until the pool is rebuilt.
    std::sort(indices.begin(), indices.end());
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        m_labelFilteredLevels.erase(m_labelFilteredLevels.begin() + *it);
    Log::Info("labelFilteredLevels count :{}", m_labelFilteredLevels.size());
}

void LevelDataMgr::SetStageLevel(int iStage) {
    // The editor keeps its own level.
    if (ParroxUtils::IsSceneLoaded("MapTool")) return;

    m_cur_levelData.clear();
    const int r = iStage % 10;
    if (r == 1 || m_labelFilteredLevels.size() <= 3) SetFilteredLevelDataList(iStage);

    const auto& tutorials = TutorialStages();
    if (auto it = tutorials.find(iStage); it != tutorials.end()) {
        m_cur_stageCategory = STAGE_CATEGORY::NORMAL;
        for (int idx : it->second) {
            if (idx < static_cast<int>(m_tuto_levelData.size()) && m_tuto_levelData[static_cast<size_t>(idx)]) {
                m_cur_levelData.push_back(m_tuto_levelData[static_cast<size_t>(idx)]);
            } else {
                Log::Error("Stage {}: tutorial level {} is not loaded", iStage, idx);
            }
        }
        return;
    }

    int count = 2;
    if ((r == 3 || r == 6) && iStage != 13) {
        m_cur_stageCategory = STAGE_CATEGORY::RARE;
        count = 3;
    } else if (r == 0) {
        m_cur_stageCategory = STAGE_CATEGORY::EPIC;
        count = 4;
    } else {
        m_cur_stageCategory = STAGE_CATEGORY::NORMAL;
    }
    DrawFromPool(count);
}

void LevelDataMgr::SetTovikLevel(int mode) {
    m_cur_levelData.clear();
    // Stage 500's pool: every normal level with two labels or more.
    SetFilteredLevelDataList(500);
    if (mode == 2) {
        m_cur_stageCategory = STAGE_CATEGORY::EPIC;
        DrawFromPool(30);
    } else if (mode == 1) {
        m_cur_stageCategory = STAGE_CATEGORY::RARE;
        DrawFromPool(20);
    } else {
        Log::Error("没有这个模式");
    }
}

void LevelDataMgr::SetCustomStage(const std::vector<std::string>& lvlList) {
    m_cur_levelData.clear();
    for (const std::string& name : lvlList) {
        const std::vector<LevelDataPtr>* list = Contains(name, "tuto")     ? &m_tuto_levelData
                                                : Contains(name, "normal") ? &m_normal_levelData
                                                : Contains(name, "hard")   ? &m_hard_levelData
                                                                           : nullptr;
        if (!list) continue;
        const std::string digits = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
        const bool numbered = digits.size() == 4 && std::all_of(digits.begin(), digits.end(), [](char c) {
                                  return c >= '0' && c <= '9';
                              });
        const int n = numbered ? std::stoi(digits) - 1 : -1;
        if (n < 0 || n >= static_cast<int>(list->size()) || !(*list)[static_cast<size_t>(n)]) {
            Log::Error("SetCustomStage: no cached level {}", name);
            continue;
        }
        m_cur_levelData.push_back((*list)[static_cast<size_t>(n)]);
    }
}

int LevelDataMgr::DecideCastleDesign() {
    GameMgr* gameMgr = Singleton<GameMgr>::getInstance();
    const int stage = gameMgr ? gameMgr->_CurrentStage() : 1;
    // Designs alternate by the hundred: stages 1-100 0, 101-200 1, 201-300 0...
    const int q = ((stage - 1) / 100) % 2;
    switch (m_cur_stageCategory) {
        case STAGE_CATEGORY::RARE: return 1 + q;
        case STAGE_CATEGORY::EPIC: return 2 + q;
        default: return q;
    }
}

void LevelDataMgr::SetLevelScene() {
    Transform* root = ParroxUtils::GetLevelSceneRoot();
    LevelMgr* lvlMgr = root ? root->gameObject().GetComponent<LevelMgr>() : nullptr;
    if (!lvlMgr) {
        Log::Error("SetLevelScene: the \"Level\" scene has no root with a LevelMgr to hand the levels to");
        return;
    }
    const int design = DecideCastleDesign();
    Log::Info("SetLevelScene: {} levels, castle design {}, category {} for {}", m_cur_levelData.size(), design,
              static_cast<int>(m_cur_stageCategory), root->gameObject().name());
    lvlMgr->InitializeLevelStat(m_cur_levelData, design, m_cur_stageCategory);
    lvlMgr->Init();
}
