/*
 * Checks the utility helpers, the vibration wrapper and event logging by comparing exact values,
 * recorded calls and written JSON lines. The first tests call static helpers directly and seed the
 * shared generator where random draws matter. The vibration tests set an SDK number, call the
 * wrapper and compare the list that AndroidVibrator kept. The last group also resets the game
 * managers and points analytics at a file in the fixture's data folder. SDK number, call record
 * and analytics path are shared by the whole process, so the fixtures reset them in TearDown.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "GameTestFixture.h"
#include "core/GameMgr.h"
#include "core/VelmorUtilities.h"
#include "platform/analytics/Analytics.h"
#include "platform/android/AndroidVibrator.h"
#include "platform/base/Random.h"
#include "stage/LevelDataMgr.h"

namespace {

using Velmor::Utilities;

TEST(VelmorUtilitiesTest, CheckingSpecialText) {
    for (char c : std::string("~!@#$%^&*()=+|\\/:;?\"<>'")) {
        EXPECT_TRUE(Utilities::CheckingSpecialText(std::string("ab") + c + "cd")) << c;
        // A one-character string covers a match with nothing before or after it.
        EXPECT_TRUE(Utilities::CheckingSpecialText(std::string(1, c))) << c;
    }
    // Space, hyphen and underscore are allowed, and so is empty text. The Chinese names are
    // multi-byte UTF-8 with no byte in the ASCII range, so a search for the symbols above must not
    // hit them.
    for (const char* ok : {"", "KnightAbc", "0123456789", "a b  c", "-", "_", "my-name_01", "骑士城堡", "勇者 七号"})
        EXPECT_FALSE(Utilities::CheckingSpecialText(ok)) << ok;
}

TEST(VelmorUtilitiesTest, RoundingIsHalfToEven) {
    struct Case {
        float value;
        int expected;
    };
    // Halves tell the rule apart from std::round, which would turn 0.5 into 1 and 2.5 into 3.
    for (Case c : {Case{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}})
        EXPECT_EQ(Utilities::RoundToInt(c.value), c.expected) << c.value;

    EXPECT_EQ(Utilities::PowToInt(2.0f, 10.0f), 1024);
    // 2.5 to the power 1 gives 2 and 1.5 gives 2 as well: the power is rounded half to even, not
    // cut off, which would make the second one 1.
    EXPECT_EQ(Utilities::PowToInt(2.5f, 1.0f), 2);
    EXPECT_EQ(Utilities::PowToInt(1.5f, 1.0f), 2);
    EXPECT_FLOAT_EQ(Utilities::Pow(2.0f, 0.5f), std::sqrt(2.0f));
    // A range of one value: the draw is 2.5, rounded to even.
    EXPECT_EQ(Utilities::RandomRoundToInt(2.5f, 2.5f), 2);
}

// 2.675f is about 2.67499995. Multiplied by 100 in single precision it becomes exactly 267.5,
// which rounds to 268 and gives 2.68, so that case catches scaling done in float.
TEST(VelmorUtilitiesTest, RoundToFloat) {
    struct Case {
        float value;
        int digits;
        float expected;
    };
    for (Case c : {Case{1.25f, 1, 1.2f},   // exactly half: to even
                   {0.125f, 2, 0.12f},    // exactly half: to even
                   {1.35f, 1, 1.4f},      // the float lies just above 1.35
                   {2.675f, 2, 2.67f},    // the float lies just below 2.675
                   {3.14159f, 3, 3.142f},
                   {-1.25f, 1, -1.2f},
                   {0.3f, 0, 0.0f}})
        EXPECT_FLOAT_EQ(Utilities::RoundToFloat(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
}

TEST(VelmorUtilitiesTest, ClampAndIsExistInArray) {
    EXPECT_EQ(Utilities::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Utilities::Clamp(-1, 0, 3), 0);
    EXPECT_EQ(Utilities::Clamp(2, 0, 3), 2);
    EXPECT_FALSE(Utilities::IsExistInArray(0, {}));
    EXPECT_TRUE(Utilities::IsExistInArray(2, {1, 2}));
    EXPECT_FALSE(Utilities::IsExistInArray(3, {1, 2}));
}

TEST(VelmorUtilitiesTest, GambleAndRandomBounds) {
    // A fixed seed makes the 2000 draws the same in each run, so a failure can be repeated.
    Random::InitState(12345);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(Utilities::SucceedInGamble(1.0f));
        // The losing chance lies below zero; whether a chance of exactly 0 can win is left open
        // here.
        ASSERT_FALSE(Utilities::SucceedInGamble(-0.01f));
        ASSERT_EQ(Utilities::RandomValue(4, 5), 4);  // the upper bound is excluded
        // The float overload may return either end of its range, unlike the integer one above.
        float f = Utilities::RandomValue(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
}

TEST(VelmorUtilitiesTest, ShuffleListIsARepeatablePermutation) {
    std::vector<int> original(20);
    std::iota(original.begin(), original.end(), 0);

    std::vector<int> a = original, b = original, c = original;
    Random::InitState(1);
    Utilities::ShuffleList(a, 7);
    Random::InitState(2);  // the game's generator plays no part
    Random::Range(0, 10);
    // Comparing addresses shows that the list is shuffled in place and returned by reference, not
    // copied.
    EXPECT_EQ(&Utilities::ShuffleList(b, 7), &b);
    Utilities::ShuffleList(c, 8);

    EXPECT_EQ(a, b);
    EXPECT_NE(a, original);
    EXPECT_NE(a, c);
    // Sorting brings back 0 to 19 only if the shuffle lost and doubled nothing. It must come after
    // the inequality checks, because once sorted a and c are equal.
    std::sort(a.begin(), a.end());
    std::sort(c.begin(), c.end());
    EXPECT_EQ(a, original);
    EXPECT_EQ(c, original);

    std::vector<std::string> words = {"arrow", "barrel", "cannon"}, again = words;
    Utilities::ShuffleList(words, 3);
    Utilities::ShuffleList(again, 3);
    EXPECT_EQ(words, again);
    std::vector<std::string> none;
    EXPECT_TRUE(Utilities::ShuffleList(none, 3).empty());
}

// The target is the index the element has in the result. Moving 0 to 2 takes 'a' out, leaving b c
// d, and puts it back at index 2: b c a d.
TEST(VelmorUtilitiesTest, MoveIdx) {
    using V = std::vector<char>;
    struct Case {
        int from, to;
        V expected;
    };
    for (const Case& c : {Case{0, 2, {'b', 'c', 'a', 'd'}}, Case{3, 0, {'d', 'a', 'b', 'c'}},
                          Case{1, 1, {'a', 'b', 'c', 'd'}}, Case{2, 3, {'a', 'b', 'd', 'c'}}}) {
        V list = {'a', 'b', 'c', 'd'};
        EXPECT_EQ(Utilities::MoveIdx(list, c.from, c.to), c.expected) << c.from << "->" << c.to;
    }
    // Capturing starts after the valid moves, so the two messages belong to the two bad calls:
    // index 2 is one past the end of a two-element list, and -1 lies before it. Both leave the
    // list as it was.
    LogCapture log;
    V list = {'a', 'b'};
    EXPECT_EQ(Utilities::MoveIdx(list, 2, 0), (V{'a', 'b'}));
    EXPECT_EQ(Utilities::MoveIdx(list, 0, -1), (V{'a', 'b'}));
    EXPECT_EQ(log.messages().size(), 2u);
}

TEST(VelmorUtilitiesTest, RandomNormalVectorIsAUnitVectorInThePositiveOctant) {
    Random::InitState(99);
    for (int i = 0; i < 200; ++i) {
        Vector3 v = Utilities::RandomNormalVector();
        ASSERT_NEAR(glm::length(v), 1.0f, 1e-5f);
        // The smallest component being at least zero covers all three at once.
        ASSERT_GE(std::min({v.x, v.y, v.z}), 0.0f);
    }
}

}  // namespace

// ---- Vibration over the Android stand-in ----

namespace {

using Velmor::Vibration;
using K = VibratorCallKind;

// Empties the call record before and after each test, and in TearDown drops the SDK override with
// -1, so that neither reaches the next test.
class VibrationTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        AndroidVibrator::ClearCalls();
    }
    void TearDown() override {
        AndroidOS::SetSdkInt(-1);
        AndroidVibrator::ClearCalls();
        GameTestFixture::TearDown();
    }
};

// Each case lists the complete call record in order. On 25 the amplitudes are dropped:
// Vibrate(100, 50) is recorded as a plain 100 ms call. On 30 the same call becomes a one-shot at
// amplitude 50, and a call without an amplitude gets the default one.
TEST_F(VibrationTest, OsVersionPicksPlainOrEffectForms) {
    struct Case {
        int sdk;
        // A record holds the kind, the durations, the amplitudes and the repeat index, which is -1
        // where nothing repeats.
        std::vector<VibratorCall> expected;
        bool amplitudeControl;
    };
    // Durations alternate between off and on, starting with off: 0 off, 40 on, 20 off, 40 on. The
    // amplitudes pair with them entry by entry.
    const std::vector<long> t = {0, 40, 20, 40};
    const std::vector<int> a = {0, 255, 0, 128};
    const std::vector<Case> cases = {
        {25,
         {{K::Vibrate, {100}, {}, -1}, {K::Vibrate, {100}, {}, -1}, {K::Waveform, t, {}, 1}, {K::Waveform, t, {}, 2},
          {K::HasVibrator, {}, {}, -1}, {K::Cancel, {}, {}, -1}},
         false},
        {30,
         {{K::OneShot, {100}, {AndroidVibrator::kDefaultAmplitude}, -1}, {K::OneShot, {100}, {50}, -1},
          {K::Waveform, t, {}, 1}, {K::WaveformAmplitudes, t, a, 2}, {K::HasVibrator, {}, {}, -1},
          {K::HasAmplitudeControl, {}, {}, -1}, {K::Cancel, {}, {}, -1}},
         true},
    };
    for (const Case& c : cases) {
        AndroidOS::SetSdkInt(c.sdk);
        // Without this the second case would still hold the calls of the first.
        AndroidVibrator::ClearCalls();
        Vibration vib;
        vib.Vibrate(100);
        vib.Vibrate(100, 50);
        vib.CreateWaveform(t, 1);
        vib.CreateWaveform(t, a, 2);
        EXPECT_TRUE(vib.HasVibrator());
        // On 25 the answer is false and no query is recorded, so the wrapper decides this without
        // asking the vibrator.
        EXPECT_EQ(vib.HasAmplituideControl(), c.amplitudeControl) << c.sdk;
        vib.Cancel();
        EXPECT_EQ(AndroidVibrator::Calls(), c.expected) << "SDK " << c.sdk;
    }
}

TEST_F(VibrationTest, VersionIsReadOnEveryCall) {
    // The wrapper is built under 30 but used under 25. The plain call shows that it does not keep
    // the version it was built with.
    AndroidOS::SetSdkInt(30);
    Vibration vib;
    AndroidOS::SetSdkInt(25);
    vib.Vibrate(60);
    EXPECT_EQ(AndroidVibrator::Calls(), (std::vector<VibratorCall>{{K::Vibrate, {60}, {}, -1}}));
}

}  // namespace

// ---- Vibration switch and analytics events ----

namespace {

class UtilitiesWithGameTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        // The managers are reset before and after, so a vibration switch set by one test does not
        // carry over to another.
        ResetManagers<GameMgr, LevelDataMgr>();
        AndroidOS::SetSdkInt(25);
        AndroidVibrator::ClearCalls();
        Analytics::SetFile(m_dataDir / "analytics.jsonl");
    }
    void TearDown() override {
        Analytics::SetFile({});
        AndroidOS::SetSdkInt(-1);
        AndroidVibrator::ClearCalls();
        ResetManagers<GameMgr, LevelDataMgr>();
        GameTestFixture::TearDown();
    }
    // Gives an empty list if the file does not exist, and throws on a line that is not JSON.
    std::vector<nlohmann::json> Events() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(m_dataDir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

TEST_F(UtilitiesWithGameTest, VibrateObeysTheSwitch) {
    Singleton<GameMgr>::getInstance()->Set_VibrateOn(false);
    Utilities::Vibrate(true);
    Utilities::Vibrate(false);
    EXPECT_TRUE(AndroidVibrator::Calls().empty());

    // With the switch on, true asks for 80 ms and false for 10 ms, in plain form because SetUp
    // chose SDK 25.
    Singleton<GameMgr>::getInstance()->Set_VibrateOn(true);
    Utilities::Vibrate(true);
    Utilities::Vibrate(false);
    EXPECT_EQ(AndroidVibrator::Calls(),
              (std::vector<VibratorCall>{{K::Vibrate, {80}, {}, -1}, {K::Vibrate, {10}, {}, -1}}));
}

// The first two parts joined by a hyphen make the event name. The second part is the parameter key
// and the third its value; with only two parts the second serves as both, giving castle: castle. A
// single part in a list logs an error and writes no event, so four calls leave three events.
TEST_F(UtilitiesWithGameTest, LogEventNamesAndParameters) {
    Utilities::LogEvent("rank-share");
    Utilities::LogEvent(std::vector<std::string>{"Pattern", "start", "Stage_normal_0003"});
    Utilities::LogEvent(std::vector<std::string>{"Upgrade", "castle"});
    LogCapture log;
    Utilities::LogEvent(std::vector<std::string>{"Pattern"});
    EXPECT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages().front().level, LogLevel::Error);

    auto events = Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["kind"], "custom");
    EXPECT_EQ(events[0]["name"], "rank-share");
    // The contains check goes first because operator[] on a non-const object inserts a missing
    // key.
    EXPECT_TRUE(!events[0].contains("params") || events[0]["params"].empty());
    EXPECT_EQ(events[1]["name"], "Pattern-start");
    EXPECT_EQ(events[1]["params"], (nlohmann::json{{"start", "Stage_normal_0003"}}));
    EXPECT_EQ(events[2]["name"], "Upgrade-castle");
    EXPECT_EQ(events[2]["params"], (nlohmann::json{{"castle", "castle"}}));
}

}  // namespace
