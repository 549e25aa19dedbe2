/*
 * Puts small rules in front of platform calls for vibration, analytics, random draws and rounding.
 * Vibration drops amplitudes on Android versions that cannot take them, and Utilities::Vibrate
 * reaches it through one shared instance after asking GameMgr's switch. The integer helpers end in
 * RoundToInt, so they share one treatment of halves.
 */
#include "core/VelmorUtilities.h"

#include <algorithm>
#include <cmath>

#include "core/GameMgr.h"
#include "core/ParroxUtils.h"
#include "platform/analytics/Analytics.h"
#include "platform/android/AndroidVibrator.h"
#include "platform/format/Format.h"
#include "platform/base/Random.h"

namespace Velmor {

// ---- Vibration ----

namespace {
constexpr int kEffectsSdk = 26;  // VibrationEffect came with Android 8.0
}

// Below version 26 the default stays 0 and is not read, because Vibrate(milliseconds) then takes
// the form without an amplitude.
Vibration::Vibration() {
    if (AndroidOS::SdkInt() >= kEffectsSdk) defaultAmplitude = AndroidVibrator::DefaultAmplitude();
}

void Vibration::Vibrate(long milliseconds) {
    if (AndroidOS::SdkInt() < kEffectsSdk) {
        AndroidVibrator::Vibrate(milliseconds);
    } else {
        Vibrate(milliseconds, defaultAmplitude);
    }
}

void Vibration::Vibrate(long milliseconds, int amplitude) {
    if (AndroidOS::SdkInt() < kEffectsSdk) {
        AndroidVibrator::Vibrate(milliseconds);
    } else {
        AndroidVibrator::Vibrate(milliseconds, amplitude);
    }
}

void Vibration::CreateWaveform(const std::vector<long>& timings, int repeat) {
    AndroidVibrator::VibrateWaveform(timings, repeat);
}

// Below version 26 the amplitudes are dropped, but the timings and the repeat value still go
// through.
void Vibration::CreateWaveform(const std::vector<long>& timings, const std::vector<int>& amplitudes, int repeat) {
    if (AndroidOS::SdkInt() < kEffectsSdk) {
        AndroidVibrator::VibrateWaveform(timings, repeat);
    } else {
        AndroidVibrator::VibrateWaveform(timings, amplitudes, repeat);
    }
}

bool Vibration::HasVibrator() { return AndroidVibrator::HasVibrator(); }

bool Vibration::HasAmplituideControl() {
    if (AndroidOS::SdkInt() < kEffectsSdk) return false;
    return AndroidVibrator::HasAmplitudeControl();
}

void Vibration::Cancel() { AndroidVibrator::Cancel(); }

// ---- Utilities ----

Vibration& Utilities::vib() {
    static Vibration instance;
    return instance;
}

void Utilities::Vibrate(bool strong) {
    GameMgr* gameMgr = Singleton<GameMgr>::getInstance();
    // Without a GameMgr the switch cannot be asked, so nothing vibrates. A strong pulse lasts 80
    // ms, a weak one 10 ms.
    if (gameMgr && gameMgr->_VibrateOn()) vib().Vibrate(strong ? 80 : 10);
}

void Utilities::LogEvent(const std::string& key) { Analytics::CustomEvent(key, {}); }

void Utilities::LogEvent(const std::vector<std::string>& keys) {
    if (keys.size() < 2) {
        Log::Error("LogEvent needs at least two keys, got {}", keys.size());
        return;
    }
    // Keys {"stage", "clear", "12"} send the event "stage-clear" with the parameter clear = "12".
    // With just two keys the last is also keys[1], so the parameter's name and value are the same.
    Analytics::CustomEvent(keys[0] + "-" + keys[1], {{keys[1], keys.back()}});
}

int Utilities::Clamp(int index, int min, int max) {
    if (index < min) return min;
    if (index > max) return max;
    return index;
}

bool Utilities::SucceedInGamble(float rate) { return Random::Value() <= rate; }

int Utilities::RandomValue(int min, int range) { return Random::Range(min, range); }

float Utilities::RandomValue(float min, float range) { return Random::Range(min, range); }

// With an even draw from 0 to 3, the results 0 and 3 come up half as often as 1 and 2, because
// only half a unit of the range rounds to each end.
int Utilities::RandomRoundToInt(float min, float range) { return RoundToInt(RandomValue(min, range)); }

Vector3 Utilities::RandomNormalVector() { return ParroxUtils::RandomNormalVector(); }

int Utilities::RoundToInt(float value) { return Format::RoundToIntHalfEven(value); }

float Utilities::RoundToFloat(float _value, int iDigit) {
    return static_cast<float>(Format::RoundHalfEven(static_cast<double>(_value), iDigit));
}

// The power is rounded once, at the end: 1.5 squared is 2.25 and gives 2, while a result of
// exactly 2.5 also gives 2 and 3.5 gives 4.
int Utilities::PowToInt(float f, float p) { return RoundToInt(Pow(f, p)); }

float Utilities::Pow(float f, float p) { return std::pow(f, p); }

bool Utilities::CheckingSpecialText(const std::string& txt) {
    // All ASCII, so a byte search cannot match inside a UTF-8 sequence.
    return txt.find_first_of("~!@#$%^&*()=+|\\/:;?\"<>'") != std::string::npos;
}

bool Utilities::IsExistInArray(int target, const std::vector<int>& array) {
    return std::find(array.begin(), array.end(), target) != array.end();
}

}  // namespace Velmor
