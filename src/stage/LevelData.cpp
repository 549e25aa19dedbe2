#include "stage/LevelData.h"

#include <fmt/format.h>

void SaveRecord<EnemyData>::Write(SaveWriter& w, const EnemyData& e) {
    w.Member("m_category", e.m_category);
    w.Member("m_listFirePattern", e.m_listFirePattern);
}

Status SaveRecord<EnemyData>::Read(const SaveReader& r, EnemyData& e) {
    if (Status s = r.Get("m_category", e.m_category); !s) return s;
    return r.Get("m_listFirePattern", e.m_listFirePattern);
}

namespace {

template <typename E>
bool InRange(E value, int32_t count) {
    auto n = static_cast<int32_t>(value);
    return n >= 0 && n < count;
}

}  // namespace

std::vector<std::string> LevelProblems(const LevelData& level, std::string_view levelName) {
    std::vector<std::string> problems;
    auto add = [&](const std::string& what) { problems.push_back(fmt::format("Level {}: {}", levelName, what)); };

    const int32_t height = level.m_iTowerHeight;
    if (height < 1) add(fmt::format("\"iTowerHeight\" is {}; a level has at least its foothold", height));
    const size_t blocks = height < 1 ? 0 : static_cast<size_t>(height);
    if (level.m_listCastleCategory.size() != blocks)
        add(fmt::format("\"listCastleCategory\" holds {} blocks for an \"iTowerHeight\" of {}",
                        level.m_listCastleCategory.size(), height));
    if (level.m_listLadderCategory.size() != blocks)
        add(fmt::format("\"listLadderCategory\" holds {} blocks for an \"iTowerHeight\" of {}",
                        level.m_listLadderCategory.size(), height));

    for (size_t i = 0; i < level.m_listCastleCategory.size(); ++i)
        if (!InRange(level.m_listCastleCategory[i], 4))
            add(fmt::format("\"listCastleCategory\"[{}] is {}, not a block kind", i,
                            static_cast<int32_t>(level.m_listCastleCategory[i])));
    // END counts the ladder kinds; it never stands in a level.
    for (size_t i = 0; i < level.m_listLadderCategory.size(); ++i)
        if (!InRange(level.m_listLadderCategory[i], static_cast<int32_t>(LADDER_CATEGORY::END)))
            add(fmt::format("\"listLadderCategory\"[{}] is {}, not a ladder kind", i,
                            static_cast<int32_t>(level.m_listLadderCategory[i])));
    for (size_t i = 0; i < level.m_listLabel.size(); ++i)
        if (!InRange(level.m_listLabel[i], 6))
            add(fmt::format("\"listLabel\"[{}] is {}, not a gimmick", i, level.m_listLabel[i]));
    if (level.m_enemyData && !InRange(level.m_enemyData->m_category, static_cast<int32_t>(ENEMY_CATEGORY::END)))
        add(fmt::format("\"EnemyData\".m_category is {}, not an enemy kind",
                        static_cast<int32_t>(level.m_enemyData->m_category)));

    if (!level.m_listCastleCategory.empty() && level.m_listCastleCategory.back() != CASTLE_CATEGORY::FOOTHOLD)
        add("the last block of \"listCastleCategory\" is not the FOOTHOLD");
    return problems;
}

Status CheckLevelData(const LevelData& level, std::string_view levelName) {
    std::vector<std::string> problems = LevelProblems(level, levelName);
    if (problems.empty()) return {};
    return Status::Fail(std::move(problems.front()));
}
