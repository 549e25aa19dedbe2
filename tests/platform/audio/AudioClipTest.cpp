/*
 * Checks the clip table and both audio backends. The first part uses the silent backend for
 * lookup, registration, refusals and shutdown; the second starts audio through SDL, once with a
 * driver that does not exist to force the fallback, then with the dummy driver to play in real
 * time. The driver comes from an environment variable, which has to be set before Audio::Init.
 * Clip table, voices and play record are shared by the whole process, so the engine is reset and
 * audio shut down after each test.
 */
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <thread>

#include "AudioFixture.h"

namespace {

// Warnings are remembered by name: two unknown names asked for three times each give two warnings,
// not six.
TEST_F(AudioTest, UnknownClipIsNullAndWarnedOnceAName) {
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Audio::GetClip("nope"), nullptr);
        EXPECT_EQ(Audio::GetClip("other"), nullptr);
    }
    EXPECT_EQ(log.Count(LogLevel::Warning, {"nope"}), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, {"other"}), 1);
    // The very clip that was registered comes back, as the pointers are equal.
    EXPECT_EQ(Audio::GetClip("half"), m_half);
    // A new start warns afresh.
    Audio::Init(true);
    EXPECT_EQ(Audio::GetClip("nope"), nullptr);
    // One warning from before the new start and one from after it.
    EXPECT_EQ(log.Count(LogLevel::Warning, {"nope"}), 2);
}

// Length is samples divided by rate: 11025 / 22050 = 0.5 s. A rate of 0 gives length 0 and not a
// division by zero.
TEST_F(AudioTest, ClipLengthFollowsRateAndSamples) {
    EXPECT_FLOAT_EQ(m_half->length(), 0.5f);
    AudioClip c{"c", 22050, std::vector<int16_t>(11025)};
    EXPECT_FLOAT_EQ(c.length(), 0.5f);
    c.sampleRate = 0;
    EXPECT_EQ(c.length(), 0.0f);
}

// A clip that must be refused and the level of the one log line this causes. PrintTo makes gtest
// show the name in place of raw bytes.
struct BadClip {
    const char* name;
    AudioClip clip;
    LogLevel level;
    friend void PrintTo(const BadClip& c, std::ostream* os) { *os << c.name; }
};

class RegisterRefusedTest : public AudioTest, public ::testing::WithParamInterface<BadClip> {};

// The list of names is compared before and after, so a refused clip may neither join the table nor
// push another out.
TEST_P(RegisterRefusedTest, IsLoggedAndLeavesTheTable) {
    LogCapture log;
    auto names = Audio::ClipNames();
    AudioClipPtr got = Audio::RegisterClip(GetParam().clip);
    EXPECT_EQ(Audio::ClipNames(), names);
    EXPECT_EQ(log.At(GetParam().level).size(), 1u);
    if (GetParam().level == LogLevel::Warning) {
        // A second registration of a name keeps the first clip.
        EXPECT_EQ(got, m_half);
    } else {
        EXPECT_EQ(got, nullptr);
    }
}

// The first three break a rule, an empty name or a rate not above 0, and are errors. The last
// reuses the name "half" from the fixture, which is only a warning.
INSTANTIATE_TEST_SUITE_P(
    Audio, RegisterRefusedTest,
    ::testing::Values(BadClip{"NoName", {"", 1000, std::vector<int16_t>(10)}, LogLevel::Error},
                      BadClip{"ZeroRate", {"z", 0, std::vector<int16_t>(10)}, LogLevel::Error},
                      BadClip{"NegativeRate", {"n", -44100, std::vector<int16_t>(10)}, LogLevel::Error},
                      BadClip{"Duplicate", {"half", 1000, std::vector<int16_t>(10)}, LogLevel::Warning}),
    [](const auto& info) { return std::string(info.param.name); });

// A clip without samples may be registered, unlike one without a name or a rate. Playing it is
// recorded, but with length 0 it is over at once.
TEST_F(AudioTest, EmptyClipEndsAtOnce) {
    AudioClipPtr empty = Audio::RegisterClip({"empty", 1000, {}});
    ASSERT_NE(empty, nullptr);
    AudioSource& s = NewSource(empty);
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(Audio::Record().size(), 1u);
}

TEST_F(AudioTest, ShutdownEmptiesTableAndRecord) {
    NewSource(m_tick).Play();
    Audio::Shutdown();
    EXPECT_TRUE(Audio::ClipNames().empty());
    EXPECT_TRUE(Audio::Record().empty());
    EXPECT_EQ(Audio::backend(), AudioBackend::Silent);
}

// ---- the device ----

// SDL reads the driver from the environment at each audio start.
class DriverScope {
public:
    // The old value is copied, because the pointer from getenv may not survive the next setenv.
    explicit DriverScope(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) m_old = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~DriverScope() {
        // An empty old value is treated like none, and the variable is removed.
        if (m_old.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", m_old.c_str(), 1);
    }

private:
    std::string m_old;
};

TEST(AudioDevice, NoDeviceFallsBackToSilentWithOneWarning) {
    Engine::Reset();
    DriverScope driver("no_such_driver");
    LogCapture log;
    EXPECT_EQ(Audio::Init(false), AudioBackend::Silent);
    EXPECT_EQ(log.At(LogLevel::Warning).size(), 1u);
    EXPECT_TRUE(log.At(LogLevel::Log).empty());  // no line claims a device
    // Plays go on silently, with no warning of their own.
    AudioClipPtr clip = MakeClip("c", 0.1f);
    AudioSource& s = GameObject::Create("S").AddComponent<AudioSource>();
    s.PlayOneShot(clip);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(log.At(LogLevel::Warning).size(), 1u);
    // The engine goes first, so that the sources are gone before audio shuts down.
    Engine::Reset();
    Audio::Shutdown();
}

// SDL's dummy driver mixes in real time with no hardware: the mixer backend end to end.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        // A skip here passes over the test body, but TearDown still runs.
        if (Audio::Init(false) != AudioBackend::Mixer) GTEST_SKIP() << "SDL has no dummy audio driver here";
    }
    void TearDown() override {
        Engine::Reset();
        Audio::Shutdown();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the driver holds from
    // the audio start to the shutdown.
    DriverScope m_driver{"dummy"};

    // Waits in real time, at most a few seconds.
    static bool WaitUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 300; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // One last look, for a condition that became true during the final sleep.
        return done();
    }
};

// No engine frames are run here, so the end of a sound cannot come from the frame clock.
TEST_F(MixerTest, ClipEndsOnTheMixersWord) {
    AudioClipPtr clip = MakeClip("blip", 0.05f, 22050);
    AudioSource& s = GameObject::Create("S").AddComponent<AudioSource>();
    s.SetClip(clip);
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_TRUE(WaitUntil([&] { return !s.isPlaying(); }));
    // More one-shots than channels: the overflow is dropped with one warning, and the
    // channels come free again as the sounds end.
    LogCapture log;
    // All 40 plays start well within the 50 ms of the clip. 32 find a channel and 8 are dropped,
    // sharing one warning.
    for (int i = 0; i < 40; ++i) s.PlayOneShot(clip);
    EXPECT_EQ(log.Count(LogLevel::Warning, {"channels are busy"}), 1);
    EXPECT_EQ(Audio::Voices().size(), 32u);
    EXPECT_TRUE(WaitUntil([&] { return !s.isPlaying(); }));
    s.PlayOneShot(clip);
    EXPECT_TRUE(s.isPlaying());
}

// The clip lasts 20 ms, so a source still playing after 100 ms can only be looping.
TEST_F(MixerTest, LoopPauseAndStop) {
    AudioClipPtr clip = MakeClip("hum", 0.02f, 22050);
    AudioSource& s = GameObject::Create("S").AddComponent<AudioSource>();
    s.SetPlayOnAwake(false);
    s.SetClip(clip);
    s.SetLoop(true);
    s.Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(s.isPlaying());
    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
}

// Each round has 8 sources with 2 sounds each, and those with an odd index are destroyed while
// they sound. The frame carries that out, and 15 ms is half of the 30 ms clip, so Engine::Reset
// wipes the others in the middle of their sounds as well.
TEST_F(MixerTest, SourcesDestroyedMidSoundAreNeverCalledBack) {
    AudioClipPtr clip = MakeClip("burst", 0.03f, 22050);
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 8; ++i) {
            AudioSource& s = GameObject::Create("S").AddComponent<AudioSource>();
            s.SetPlayOnAwake(false);
            s.PlayOneShot(clip, 0.5f);
            s.SetClip(clip);
            s.Play();
            if (i % 2) Object::Destroy(s.gameObject());
        }
        Engine::RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        Engine::Reset();
    }
    EXPECT_TRUE(Audio::Voices().empty());
}

}  // namespace
