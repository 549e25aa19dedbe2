/*
 * Checks the game's registered audio clips by reading their 16-bit samples rather than by playing
 * them. The fixture brings audio up and registers the clips before each test and shuts audio down
 * afterwards, so tests share no clips. One table drives the length and loudness checks, and its
 * size also fixes how many clips may exist. Level figures come from one helper, used for the
 * effects and the music alike.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "content/Sounds.h"
#include "platform/audio/Audio.h"
#include "support/LogCapture.h"

namespace {

// Every clip the game plays by name (numbered variants as the random picks name them),
// with the length a listener would expect of it.
struct Expected {
    const char* name;
    float minSeconds, maxSeconds;
};

// Bounds in seconds, shared between rows: kShort is both the longest a button click may last and
// the shortest an arrow shot may last.
constexpr float kBlip = 0.02f, kShort = 0.1f, kMid = 0.25f, kLong = 1.5f;

// Keep one row per registered effect: RegisteringAgainKeepsTheClipsQuietly compares this table's
// size with the registered names, so a clip added without a row fails there.
const Expected kClips[] = {
    {"start", kMid, kLong},          {"victory", kMid, kLong},         {"highscore", kMid, kLong},
    {"dead", kMid, kLong},           {"button_click", kBlip, kShort},  {"button_back", kBlip, kShort},
    {"shield_on", kShort, 0.6f},     {"EnemyKill", kShort, 0.8f},      {"move_00", 0.05f, 0.3f},
    {"move_01", 0.05f, 0.3f},        {"arrow_fire_00", kShort, 0.5f},  {"arrow_fire_01", kShort, 0.5f},
    {"barrel_fire_00", kShort, 0.6f}, {"barrel_fire_01", kShort, 0.6f}, {"barrel_fire_02", kShort, 0.6f},
    {"cannon_fire_00", kMid, 1.0f},  {"cannon_fire_01", kMid, 1.0f},   {"arrow_hit_00", kShort, 0.5f},
    {"arrow_hit_01", kShort, 0.5f},  {"arrow_hit_02", kShort, 0.5f},   {"barrel_hit_00", kShort, 0.5f},
    {"barrel_hit_01", kShort, 0.5f}, {"cannon_hit_00", kShort, 0.8f},  {"spear", kShort, 0.5f},
    {"spear_pull", kShort, 0.6f},    {"roller_hit", kShort, 0.6f},     {"trap_destroy", kMid, 1.0f},
    {"CoinPop", kShort, 0.5f},       {"PopulationPop", 0.05f, 0.4f},   {"purchase", kMid, 1.0f},
    {"roulette_tick", kBlip, 0.08f}, {"roulette_change", kMid, 1.0f},  {"upgrade_done", kMid, kLong},
    {"firework_00", kMid, kLong},    {"firework_01", kMid, kLong},     {"firework_02", kMid, kLong},
};

class SoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::Init(true);
        content::RegisterSounds();
    }
    void TearDown() override { Audio::Shutdown(); }

    struct Levels {
        float peak = 0, rms = 0;
        int fullScale = 0;  // samples at the 16-bit limit: clipped
    };
    static Levels Measure(const AudioClip& c) {
        Levels l;
        double sum = 0;
        for (int16_t s : c.samples) {
            // Dividing by 32768 maps the lowest sample, -32768, to exactly 1, and 16384 to 0.5.
            float v = std::abs(s / 32768.0f);
            l.peak = std::max(l.peak, v);
            // Summed in double, since a float total would lose small squares over many thousands
            // of samples.
            sum += v * v;
            l.fullScale += s >= 32767 || s <= -32767;
        }
        // An empty clip gives 0 instead of dividing zero by zero, and so fails the loudness checks
        // as silent.
        l.rms = c.samples.empty() ? 0 : static_cast<float>(std::sqrt(sum / c.samples.size()));
        return l;
    }
};

TEST_F(SoundsTest, EveryNamedClipSoundsAsLongAsItShouldWithHeadroom) {
    for (const Expected& e : kClips) {
        SCOPED_TRACE(e.name);
        AudioClipPtr c = Audio::GetClip(e.name);
        // Fatal, because the lines below dereference the clip; the first missing name ends the
        // test for the rows after it.
        ASSERT_NE(c, nullptr);
        EXPECT_GE(c->length(), e.minSeconds);
        EXPECT_LE(c->length(), e.maxSeconds);
        Levels l = Measure(*c);
        EXPECT_GT(l.rms, 0.01f) << "silent";
        EXPECT_GT(l.peak, 0.35f);   // about -6 dBFS ...
        EXPECT_LT(l.peak, 0.71f);   // ... and never above -3
        EXPECT_EQ(l.fullScale, 0);
        // Fades at both ends: no click as it starts or stops.
        EXPECT_LT(std::abs(c->samples.front()), 300);
        // 300 is under one percent of full scale.
        EXPECT_LT(std::abs(c->samples.back()), 300);
    }
}

TEST_F(SoundsTest, MusicLoopsWithoutASeam) {
    AudioClipPtr c = Audio::GetClip(content::kMusicClip);
    ASSERT_NE(c, nullptr);
    EXPECT_GE(c->length(), 4.0f);
    Levels l = Measure(*c);
    EXPECT_GT(l.rms, 0.02f);
    EXPECT_LT(l.peak, 0.71f);
    // The step from the last sample round to the first is no bigger than steps inside.
    int largest = 0;
    // Starts at 1 as each sample is compared with the one before it. The subtraction is done in
    // int, so even a swing from -32768 to 32767 fits.
    for (size_t i = 1; i < c->samples.size(); ++i)
        largest = std::max(largest, std::abs(c->samples[i] - c->samples[i - 1]));
    // The bound is a quarter of the largest inner step, in whole numbers: a largest step of 1003
    // allows 250 at the wrap.
    EXPECT_LE(std::abs(c->samples.front() - c->samples.back()), largest / 4);
}

TEST_F(SoundsTest, VariantsDiffer) {
    const char* pairs[][2] = {{"arrow_fire_00", "arrow_fire_01"}, {"arrow_hit_00", "arrow_hit_02"},
                              {"move_00", "move_01"}, {"firework_00", "firework_01"}};
    for (auto& p : pairs) EXPECT_NE(Audio::GetClip(p[0])->samples, Audio::GetClip(p[1])->samples) << p[0];
}

TEST_F(SoundsTest, RegisteringAgainKeepsTheClipsQuietly) {
    AudioClipPtr before = Audio::GetClip("dead");
    size_t count = Audio::ClipNames().size();
    // Created after SetUp has registered once, so only the second registration's messages are
    // captured.
    LogCapture log;
    content::RegisterSounds();
    // Compares the handles, not the samples: a rebuilt clip with equal sound would fail.
    EXPECT_EQ(Audio::GetClip("dead"), before);
    EXPECT_EQ(Audio::ClipNames().size(), count);
    EXPECT_TRUE(log.At(LogLevel::Warning).empty());
    EXPECT_EQ(count, std::size(kClips) + 1);  // and the music; nothing unnamed
}

}  // namespace
