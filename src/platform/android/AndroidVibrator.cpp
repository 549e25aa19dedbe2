/*
 * Checks each vibration request, logs it and appends the accepted ones to one mutex-guarded list,
 * which Calls copies out and ClearCalls empties. A request that fails its check goes through
 * Refuse instead, so it leaves a warning and an error Status but no entry in the list. The
 * capability queries and Cancel have nothing to check and are recorded directly. The SDK level is
 * separate state: an atomic override that wins over the setting while it is not negative.
 */
#include "platform/android/AndroidVibrator.h"

#include <fmt/ranges.h>

#include <atomic>
#include <mutex>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"

namespace {

struct Recorder {
    std::mutex mutex;
    std::vector<VibratorCall> calls;
};

// Built on first use, so a call made during static initialization still finds a constructed
// recorder.
Recorder& State() {
    static Recorder r;
    return r;
}

void Record(VibratorCall call) {
    Recorder& r = State();
    std::lock_guard lock(r.mutex);
    r.calls.push_back(std::move(call));
}

// -1 means no override; 0 and up replace the setting.
std::atomic<int> g_sdkOverride{-1};

// The one-shot rule: 0 is refused here, while CheckWaveform accepts it as the amplitude of a
// single step.
bool ValidAmplitude(int a) { return a == AndroidVibrator::kDefaultAmplitude || (a >= 1 && a <= 255); }

// The checks VibrationEffect.createWaveform makes.
Status CheckWaveform(const std::vector<long>& timings, const std::vector<int>* amplitudes, int repeat) {
    if (timings.empty()) return Status::Fail("timing array is empty");
    // The cast keeps the comparison signed: against an unsigned size, a repeat of -1 would turn
    // into a huge number and be refused. With three timings, -1 to 2 pass and 3 fails.
    if (repeat < -1 || repeat >= static_cast<int>(timings.size()))
        return Status::Fail(fmt::format("repeat index {} is outside the {} timings", repeat, timings.size()));
    bool anyTime = false;
    for (long t : timings) {
        if (t < 0) return Status::Fail(fmt::format("timing {} is negative", t));
        anyTime = anyTime || t > 0;
    }
    // Single zeros are fine: {0, 50} passes, {0, 0} does not.
    if (!anyTime) return Status::Fail("every timing is zero");
    // Null comes from the overload without amplitudes, which skips these checks.
    if (amplitudes) {
        if (amplitudes->size() != timings.size())
            return Status::Fail(fmt::format("{} amplitudes for {} timings", amplitudes->size(), timings.size()));
        for (int a : *amplitudes)
            if (a != AndroidVibrator::kDefaultAmplitude && (a < 0 || a > 255))
                return Status::Fail(fmt::format("amplitude {} is outside 0..255", a));
    }
    return {};
}

// Hands the Status back unchanged, so a caller can log and return in one statement.
Status Refuse(const std::string& call, Status s) {
    Log::Warning("Vibrator {} refused: {}", call, s.error());
    return s;
}

}  // namespace

Status AndroidVibrator::Vibrate(long milliseconds) {
    if (milliseconds <= 0)
        return Refuse("vibrate", Status::Fail(fmt::format("duration {} ms is not positive", milliseconds)));
    Log::Debug("Vibrate {} ms", milliseconds);
    Record({VibratorCallKind::Vibrate, {milliseconds}, {}, -1});
    return {};
}

Status AndroidVibrator::Vibrate(long milliseconds, int amplitude) {
    if (milliseconds <= 0)
        return Refuse("one-shot", Status::Fail(fmt::format("duration {} ms is not positive", milliseconds)));
    if (!ValidAmplitude(amplitude))
        return Refuse("one-shot", Status::Fail(fmt::format("amplitude {} is outside 1..255", amplitude)));
    Log::Debug("Vibrate {} ms at amplitude {}", milliseconds, amplitude);
    Record({VibratorCallKind::OneShot, {milliseconds}, {amplitude}, -1});
    return {};
}

Status AndroidVibrator::VibrateWaveform(std::vector<long> timings, int repeat) {
    if (Status s = CheckWaveform(timings, nullptr, repeat); !s) return Refuse("waveform", s);
    Log::Debug("Vibrate waveform [{}] repeat {}", fmt::join(timings, ", "), repeat);
    // The move empties timings, so this has to follow the log line that prints them.
    Record({VibratorCallKind::Waveform, std::move(timings), {}, repeat});
    return {};
}

Status AndroidVibrator::VibrateWaveform(std::vector<long> timings, std::vector<int> amplitudes, int repeat) {
    if (Status s = CheckWaveform(timings, &amplitudes, repeat); !s) return Refuse("waveform", s);
    Log::Debug("Vibrate waveform [{}] amplitudes [{}] repeat {}", fmt::join(timings, ", "),
              fmt::join(amplitudes, ", "), repeat);
    Record({VibratorCallKind::WaveformAmplitudes, std::move(timings), std::move(amplitudes), repeat});
    return {};
}

// The desktop plays the part of a phone that has a vibrator with amplitude control.
bool AndroidVibrator::HasVibrator() {
    Log::Debug("Vibrator hasVibrator: true");
    Record({VibratorCallKind::HasVibrator, {}, {}, -1});
    return true;
}

bool AndroidVibrator::HasAmplitudeControl() {
    Log::Debug("Vibrator hasAmplitudeControl: true");
    Record({VibratorCallKind::HasAmplitudeControl, {}, {}, -1});
    return true;
}

void AndroidVibrator::Cancel() {
    Log::Debug("Vibrator cancel");
    Record({VibratorCallKind::Cancel, {}, {}, -1});
}

// The copy is made under the lock; calls recorded later don't change what the caller holds.
std::vector<VibratorCall> AndroidVibrator::Calls() {
    Recorder& r = State();
    std::lock_guard lock(r.mutex);
    return r.calls;
}

void AndroidVibrator::ClearCalls() {
    Recorder& r = State();
    std::lock_guard lock(r.mutex);
    r.calls.clear();
}

int AndroidOS::SdkInt() {
    int over = g_sdkOverride.load();
    return over >= 0 ? over : Settings::GetInt("android.sdk_int", 30);
}

void AndroidOS::SetSdkInt(int sdk) { g_sdkOverride.store(sdk); }

int AndroidOS::StyleIdentifier(const std::string&) { return 0; }
