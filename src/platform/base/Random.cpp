#include "platform/base/Random.h"

#include <random>

namespace {
std::mt19937& Engine() {
    static std::mt19937 engine(std::random_device{}());
    return engine;
}
}  // namespace

namespace Random {

void InitState(uint32_t seed) { Engine().seed(seed); }

int Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Engine());
}

float Range(float min, float max) {
    if (max <= min) return min;
    // 24 random bits over [0, 2^24] inclusive gives both ends.
    uint32_t bits = Engine()() % ((1u << 24) + 1);
    double t = static_cast<double>(bits) / static_cast<double>(1u << 24);
    return static_cast<float>(min + (max - min) * t);
}

float Value() { return Range(0.0f, 1.0f); }

double Value01Exclusive() {
    std::uniform_real_distribution<double> d(0.0, 1.0);
    return d(Engine());
}

}  // namespace Random
