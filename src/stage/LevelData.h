#pragma once
// One level (a segment of the tower with its enemy) and its enemy, as level files hold them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/save/SaveFile.h"
#include "stage/LevelEnums.h"

struct EnemyData {
    ENEMY_CATEGORY m_category = ENEMY_CATEGORY::ARCHER;
    // Seconds before each shot, repeated; a wait of 100 or more stops the enemy.
    // Absent (written null) or empty: random waits.
    std::optional<std::vector<float>> m_listFirePattern;
};

struct LevelData {
    std::string m_strName;  // not stored in the file
    int32_t m_iTowerHeight = 0;
    std::shared_ptr<EnemyData> m_enemyData;  // may be absent
    // Bottom-up, one entry a block; the last block is the FOOTHOLD.
    std::vector<CASTLE_CATEGORY> m_listCastleCategory;
    std::vector<LADDER_CATEGORY> m_listLadderCategory;
    std::vector<int32_t> m_listLabel;  // LABELED_GIMIK numbers
};

// The cache, the pool, the selection and the tower share the same records.
using LevelDataPtr = std::shared_ptr<LevelData>;

// The enemy record in level files: "m_category" then "m_listFirePattern"; read by name,
// in any order, a missing member keeping its default. Lists of EnemyData come with it.
template <>
struct SaveRecord<EnemyData> {
    static void Write(SaveWriter& w, const EnemyData& e);
    static Status Read(const SaveReader& r, EnemyData& e);
};

// The rules every level read must keep, the tower builder relying on them: both block
// lists as long as the height, a FOOTHOLD last, every number naming a value of its
// enumeration. The error names the level.
Status CheckLevelData(const LevelData& level, std::string_view levelName);
// Every rule the level breaks, in the order CheckLevelData tests them (its error is
// the first); empty for a sound level. For the editor, which shows them all.
std::vector<std::string> LevelProblems(const LevelData& level, std::string_view levelName);
