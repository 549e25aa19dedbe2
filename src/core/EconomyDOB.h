#pragma once
// One shield skin and its price in coins ("Economy Data").
#include "platform/sheets/SheetAsset.h"

struct EconomyDOB {
    int Index = 0;
    int ShieldPrice = 0;

    static void Bind(SheetBinder<EconomyDOB>& b) {
        b.Int("Index", &EconomyDOB::Index);
        b.Int("ShieldPrice", &EconomyDOB::ShieldPrice);
    }
};
