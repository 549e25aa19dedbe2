#pragma once
// Every random draw of the game goes through here, so a seeded run repeats.
#include <cstdint>

namespace Random {

void InitState(uint32_t seed);
// Uniform in [min, max); returns min when max <= min.
int Range(int min, int max);
// Uniform in [min, max], both ends included.
float Range(float min, float max);
// Uniform in [0, 1], both ends included.
float Value();
// Uniform in [0, 1): for floor(r * n) style picks.
double Value01Exclusive();

}  // namespace Random
