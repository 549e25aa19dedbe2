#pragma once
// The master scene's panels: the value is the panel's index among UIFX's children.
// 17 (the challenge selector) and 19 (the leaderboard) are reached by bare numbers.
enum class MASTER_UI_PANEL : int {
    MAIN_LOBBY = 0,
    IN_GAME = 1,
    REVIVE = 2,
    CLEAR = 3,
    GAMEOVER = 4,
    OPTION = 5,
    SKIN = 6,
    ROULETTE = 7,
    LOCAL = 8,
    CREDIT = 9,
    REVIVE_AWAIT = 10,
    TOVIK_MODE = 11,
    RANK_PANNEL = 12,
    END = 13,
};
