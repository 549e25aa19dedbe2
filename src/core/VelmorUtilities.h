#pragma once
// The maker's toolbox shared by every scene: vibration that obeys the switch,
// analytics events, random and rounding helpers, list shuffling and moving.
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Math.h"

namespace Velmor {

// The Android vibrator service. The OS version is asked on every call: the effect
// forms exist from version 26 on.
class Vibration {
public:
    Vibration();

    void Vibrate(long milliseconds);
    void Vibrate(long milliseconds, int amplitude);
    void CreateWaveform(const std::vector<long>& timings, int repeat);
    void CreateWaveform(const std::vector<long>& timings, const std::vector<int>& amplitudes, int repeat);
    bool HasVibrator();
    bool HasAmplituideControl();
    void Cancel();

private:
    int defaultAmplitude = 0;
};

class Utilities {
public:
    // Created on first use.
    static Vibration& vib();

    static void Vibrate(bool strong);
    static void LogEvent(const std::string& key);
    // Event keys[0] + "-" + keys[1] with one parameter keys[1] = the last key.
    static void LogEvent(const std::vector<std::string>& keys);

    static int Clamp(int index, int min, int max);
    static bool SucceedInGamble(float rate);
    // The second argument is the excluded upper bound.
    static int RandomValue(int min, int range);
    // Both ends included.
    static float RandomValue(float min, float range);
    static int RandomRoundToInt(float min, float range);
    static Vector3 RandomNormalVector();
    // Halves to even.
    static int RoundToInt(float value);
    static float RoundToFloat(float _value, int iDigit);
    static int PowToInt(float f, float p);
    static float Pow(float f, float p);
    // Characters that break names sent to the servers.
    static bool CheckingSpecialText(const std::string& txt);
    static bool IsExistInArray(int target, const std::vector<int>& array);

    // In place, with a generator of its own: the same seed gives the same order on
    // every platform, whatever the game's Random has drawn.
    template <typename T>
    static std::vector<T>& ShuffleList(std::vector<T>& list, int seed) {
        std::mt19937 gen(static_cast<std::uint32_t>(seed));
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            size_t j = i + UniformBelow(gen, static_cast<std::uint32_t>(list.size() - i));
            std::swap(list[i], list[j]);
        }
        return list;
    }

    // Removes the element at oldIndex and inserts it at newIndex; bad indices are
    // logged and leave the list as it was.
    template <typename T>
    static std::vector<T>& MoveIdx(std::vector<T>& list, int oldIndex, int newIndex) {
        const int count = static_cast<int>(list.size());
        if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex >= count) {
            Log::Error("MoveIdx: index {} or {} is outside a list of {}", oldIndex, newIndex, count);
            return list;
        }
        T item = std::move(list[oldIndex]);
        list.erase(list.begin() + oldIndex);
        list.insert(list.begin() + newIndex, std::move(item));
        return list;
    }

private:
    // Uniform in [0, n) by rejection: mt19937's output is fixed by the standard, the
    // standard distributions are not.
    static std::uint32_t UniformBelow(std::mt19937& gen, std::uint32_t n) {
        const std::uint32_t limit = UINT32_MAX - UINT32_MAX % n;
        std::uint32_t r;
        do {
            r = static_cast<std::uint32_t>(gen());
        } while (r >= limit);
        return r % n;
    }
};

}  // namespace Velmor
