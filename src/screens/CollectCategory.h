#pragma once
// What a fly-in burst collects.
enum class COLLECT_CATEGORY { COIN = 0, POPULATION = 1 };
