/*
 * Checks the vibrator that records calls instead of buzzing, and where the SDK number comes from.
 * An accepted call returns true, joins a static list in call order and is logged at debug level;
 * bad arguments return false and leave no record. The list outlives a test, so each vibrator test
 * clears it first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/android/AndroidVibrator.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"

using ::testing::ElementsAre;

namespace {

TEST(AndroidVibratorTest, RecordsWhatTheWrapperAsks) {
    AndroidVibrator::ClearCalls();
    std::vector<std::string> logged;
    std::vector<LogLevel> levels;
    int id = Log::Subscribe(
        [&](const LogMessage& m) {
            logged.push_back(m.message);
            levels.push_back(m.level);
        },
        LogLevel::Debug);
    // What the default log hears: a vibration every step would bury everything else.
    int shown = 0;
    // Subscribed without a level, this one must hear nothing, while the subscriber above asks for
    // debug messages and hears all seven.
    int shownId = Log::Subscribe([&](const LogMessage&) { ++shown; });

    EXPECT_TRUE(AndroidVibrator::Vibrate(80));
    // The default amplitude is recorded as -1, not replaced by a real strength.
    EXPECT_TRUE(AndroidVibrator::Vibrate(10, AndroidVibrator::DefaultAmplitude()));
    EXPECT_TRUE(AndroidVibrator::VibrateWaveform({0, 100, 50, 100}, -1));
    EXPECT_TRUE(AndroidVibrator::VibrateWaveform({0, 100, 50}, {0, 255, 0}, 1));
    EXPECT_TRUE(AndroidVibrator::HasVibrator());
    EXPECT_TRUE(AndroidVibrator::HasAmplitudeControl());
    AndroidVibrator::Cancel();
    // Both callbacks refer to local variables, so they must be gone before the test returns.
    Log::Unsubscribe(id);
    Log::Unsubscribe(shownId);

    using K = VibratorCallKind;
    EXPECT_THAT(AndroidVibrator::Calls(),
                ElementsAre(VibratorCall{K::Vibrate, {80}, {}, -1}, VibratorCall{K::OneShot, {10}, {-1}, -1},
                            VibratorCall{K::Waveform, {0, 100, 50, 100}, {}, -1},
                            VibratorCall{K::WaveformAmplitudes, {0, 100, 50}, {0, 255, 0}, 1},
                            VibratorCall{K::HasVibrator, {}, {}, -1},
                            VibratorCall{K::HasAmplitudeControl, {}, {}, -1}, VibratorCall{K::Cancel, {}, {}, -1}));
    ASSERT_EQ(logged.size(), 7u);
    EXPECT_EQ(logged[0], "Vibrate 80 ms");
    EXPECT_EQ(logged[1], "Vibrate 10 ms at amplitude -1");
    EXPECT_THAT(levels, ::testing::Each(LogLevel::Debug));
    EXPECT_EQ(shown, 0);

    AndroidVibrator::ClearCalls();
    EXPECT_TRUE(AndroidVibrator::Calls().empty());
}

TEST(AndroidVibratorTest, RefusesWhatAndroidWouldRejectAndRecordsNothing) {
    AndroidVibrator::ClearCalls();
    EXPECT_EQ(AndroidVibrator::DefaultAmplitude(), -1);
    EXPECT_FALSE(AndroidVibrator::Vibrate(0));
    EXPECT_FALSE(AndroidVibrator::Vibrate(-5, 100));
    // Valid amplitudes are 1 to 255, plus -1 for the default. These three lie just outside, and
    // the two calls below test the ends of the range.
    for (int amplitude : {0, 256, -2}) EXPECT_FALSE(AndroidVibrator::Vibrate(50, amplitude)) << amplitude;
    EXPECT_TRUE(AndroidVibrator::Vibrate(50, 1));
    EXPECT_TRUE(AndroidVibrator::Vibrate(50, 255));
    EXPECT_FALSE(AndroidVibrator::VibrateWaveform({}, -1));
    // A pattern needs at least one duration above zero, and none may be negative.
    EXPECT_FALSE(AndroidVibrator::VibrateWaveform({0, 0}, -1));
    EXPECT_FALSE(AndroidVibrator::VibrateWaveform({10, -1}, -1));
    // The repeat value is an index into the pattern, so 2 is one past the end of two entries; of
    // the negative values, -1 is accepted as no repeat but -2 is not.
    EXPECT_FALSE(AndroidVibrator::VibrateWaveform({10, 20}, 2));
    EXPECT_FALSE(AndroidVibrator::VibrateWaveform({10, 20}, -2));
    // Amplitudes must match the durations in number, and each must stay within 255.
    EXPECT_FALSE(AndroidVibrator::VibrateWaveform({10, 20}, {100}, -1));
    EXPECT_FALSE(AndroidVibrator::VibrateWaveform({10, 20}, {100, 300}, -1));
    EXPECT_EQ(AndroidVibrator::Calls().size(), 2u);  // only the two good one-shots
}

TEST(AndroidOSTest, SdkIntComesFromTheSettingUnlessSet) {
    Settings::Clear();
    EXPECT_EQ(AndroidOS::SdkInt(), 30);
    Settings::SetInt("android.sdk_int", 25);
    EXPECT_EQ(AndroidOS::SdkInt(), 25);
    AndroidOS::SetSdkInt(26);
    EXPECT_EQ(AndroidOS::SdkInt(), 26);
    // -1 removes the override, so the setting's 25 shows again, not 26 or the built-in 30.
    AndroidOS::SetSdkInt(-1);
    EXPECT_EQ(AndroidOS::SdkInt(), 25);
    Settings::Clear();
}

}  // namespace
