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

Status CheckLevelData(const LevelData& level, std::string_view levelName) {
    auto fail = [&](const std::string& what) { return Status::Fail(fmt::format("Level {}: {}", levelName, what)); };

    const int32_t height = level.m_iTowerHeight;
    if (height < 1) return fail(fmt::format("\"iTowerHeight\" is {}; a level has at least its foothold", height));
    if (level.m_listCastleCategory.size() != static_cast<size_t>(height))
        return fail(fmt::format("\"listCastleCategory\" holds {} blocks for an \"iTowerHeight\" of {}",
                                level.m_listCastleCategory.size(), height));
    if (level.m_listLadderCategory.size() != static_cast<size_t>(height))
        return fail(fmt::format("\"listLadderCategory\" holds {} blocks for an \"iTowerHeight\" of {}",
                                level.m_listLadderCategory.size(), height));

    for (size_t i = 0; i < level.m_listCastleCategory.size(); ++i)
        if (!InRange(level.m_listCastleCategory[i], 4))
            return fail(fmt::format("\"listCastleCategory\"[{}] is {}, not a block kind", i,
                                    static_cast<int32_t>(level.m_listCastleCategory[i])));
    // END counts the ladder kinds; it never stands in a level.
    for (size_t i = 0; i < level.m_listLadderCategory.size(); ++i)
        if (!InRange(level.m_listLadderCategory[i], static_cast<int32_t>(LADDER_CATEGORY::END)))
            return fail(fmt::format("\"listLadderCategory\"[{}] is {}, not a ladder kind", i,
                                    static_cast<int32_t>(level.m_listLadderCategory[i])));
    for (size_t i = 0; i < level.m_listLabel.size(); ++i)
        if (!InRange(level.m_listLabel[i], 6))
            return fail(fmt::format("\"listLabel\"[{}] is {}, not a gimmick", i, level.m_listLabel[i]));
    if (level.m_enemyData && !InRange(level.m_enemyData->m_category, static_cast<int32_t>(ENEMY_CATEGORY::END)))
        return fail(fmt::format("\"EnemyData\".m_category is {}, not an enemy kind",
                                static_cast<int32_t>(level.m_enemyData->m_category)));

    if (level.m_listCastleCategory.back() != CASTLE_CATEGORY::FOOTHOLD)
        return fail("the last block of \"listCastleCategory\" is not the FOOTHOLD");
    return {};
}
