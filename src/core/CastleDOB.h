#pragma once
// One castle level of a seat ("Castle Data_00" to "Castle Data_03"): the price of the
// upgrade from it and the population experience the castle and land upgrades give.
#include "platform/sheets/SheetAsset.h"

struct CastleDOB {
    int Level = 0;
    int Price_iCastle = 0;
    int PopReward_iCastle = 0;
    int PopReward_iCastleLand = 0;

    static void Bind(SheetBinder<CastleDOB>& b) {
        b.Int("Level", &CastleDOB::Level);
        b.Int("Price_iCastle", &CastleDOB::Price_iCastle);
        b.Int("PopReward_iCastle", &CastleDOB::PopReward_iCastle);
        b.Int("PopReward_iCastleLand", &CastleDOB::PopReward_iCastleLand);
    }
};
