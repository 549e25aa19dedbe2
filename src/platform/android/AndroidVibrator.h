#pragma once
// Desktop stand-in for Android's vibrator service (android.os.Vibrator with
// VibrationEffect). Nothing shakes: every call is logged and kept, so tests can see
// what the game asked for. Arguments the Android API would reject fail the same way.
#include <string>
#include <vector>

#include "platform/base/Result.h"

enum class VibratorCallKind {
    Vibrate,              // vibrate(milliseconds)
    OneShot,              // vibrate(createOneShot(milliseconds, amplitude))
    Waveform,             // vibrate(timings, repeat) or vibrate(createWaveform(timings, repeat))
    WaveformAmplitudes,   // vibrate(createWaveform(timings, amplitudes, repeat))
    HasVibrator,
    HasAmplitudeControl,
    Cancel,
};

struct VibratorCall {
    VibratorCallKind kind;
    std::vector<long> timings;   // {milliseconds} for the one-shot forms
    std::vector<int> amplitudes; // {amplitude} for OneShot
    int repeat = -1;
    friend bool operator==(const VibratorCall&, const VibratorCall&) = default;
};

class AndroidVibrator {
public:
    // VibrationEffect.DEFAULT_AMPLITUDE
    static constexpr int kDefaultAmplitude = -1;

    static Status Vibrate(long milliseconds);
    static Status Vibrate(long milliseconds, int amplitude);
    // repeat: index in timings to loop from, or -1 to play once.
    static Status VibrateWaveform(std::vector<long> timings, int repeat);
    static Status VibrateWaveform(std::vector<long> timings, std::vector<int> amplitudes, int repeat);
    static bool HasVibrator();
    static bool HasAmplitudeControl();
    static void Cancel();
    static int DefaultAmplitude() { return kDefaultAmplitude; }

    static std::vector<VibratorCall> Calls();
    static void ClearCalls();
};

class AndroidOS {
public:
    // Build.VERSION.SDK_INT: the setting "android.sdk_int" (30 unless set).
    static int SdkInt();
    // For tests; a negative value returns to the setting.
    static void SetSdkInt(int sdk);
    // Resources.getIdentifier(name, "style", the application's package): 0, as the
    // application ships no styles of its own (the framework's themes live elsewhere).
    static int StyleIdentifier(const std::string& name);
};
