/*
 * Pairs plain integer fields with columns of a sheet row.
 */
#pragma once
// One castle seat of the territory ("Occupy Data").
#include "platform/sheets/SheetAsset.h"

struct OccupyDOB {
    int Index = 0;
    int Max_iCastleLandLevel = 0;
    int Tax_iDefault = 0;
    int Tax_iPerCastleLevel = 0;
    int Tax_iPerCastleLandLevel = 0;
    int RequirePopLevel = 0;

    // Each string is the name handed to the binder, separate from the field's own name: renaming a
    // field leaves the string alone, and a new field needs its own line here.
    static void Bind(SheetBinder<OccupyDOB>& b) {
        b.Int("Index", &OccupyDOB::Index);
        b.Int("Max_iCastleLandLevel", &OccupyDOB::Max_iCastleLandLevel);
        b.Int("Tax_iDefault", &OccupyDOB::Tax_iDefault);
        b.Int("Tax_iPerCastleLevel", &OccupyDOB::Tax_iPerCastleLevel);
        b.Int("Tax_iPerCastleLandLevel", &OccupyDOB::Tax_iPerCastleLandLevel);
        b.Int("RequirePopLevel", &OccupyDOB::RequirePopLevel);
    }
};
