#pragma once
// The numbers are what level files and the tower builder store: never renumber.
#include <cstdint>

enum class STAGE_CATEGORY : int32_t { NORMAL = 0, RARE = 1, EPIC = 2 };

enum class CASTLE_CATEGORY : int32_t { CASTLE = 0, SPEAR = 1, ROLLER = 2, FOOTHOLD = 3 };

// END is the number of kinds; it never stands in a level.
enum class LADDER_CATEGORY : int32_t { NORMAL = 0, MOVE = 1, END = 2 };

// END is the number of kinds.
enum class ENEMY_CATEGORY : int32_t { ARCHER = 0, BULKY = 1, CANNON = 2, END = 3 };

// The first three equal the ENEMY_CATEGORY numbers.
enum class LABELED_GIMIK : int32_t {
    ARCHER = 0,
    BULKY = 1,
    CANNON = 2,
    MOVING_LADDER = 3,
    SPEAR = 4,
    ROLLER = 5,
};
