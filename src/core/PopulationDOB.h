#pragma once
// One population level and the experience that fills it ("Population Data").
#include "platform/sheets/SheetAsset.h"

struct PopulationDOB {
    int Level = 0;
    int Max_iPopulationExp = 0;

    static void Bind(SheetBinder<PopulationDOB>& b) {
        b.Int("Level", &PopulationDOB::Level);
        b.Int("Max_iPopulationExp", &PopulationDOB::Max_iPopulationExp);
    }
};
