// The game's pause holds every sound, and lets go only of its own hold: a listener's pause
// or a source's pause from before outlasts it, and the listener's pause ending under it
// brings nothing back.
#include "AudioFixture.h"

namespace {

using Application::PauseReason;

TEST_F(AudioTest, TheGamesPauseHoldsEverySoundApartFromTheOtherPauses) {
    AudioSource& music = NewSource(m_second, "Music");
    music.SetLoop(true);
    AudioSource& held = NewSource(m_half, "Held");
    music.Play();
    held.Play();
    held.Pause();
    Seconds(0.25f);
    auto elapsed = [&] { return VoicesOf(music).at(0).elapsed; };
    const float before = elapsed();

    Application::SetPaused(PauseReason::Background, true);
    EXPECT_TRUE(Audio::heldForGamePause());
    EXPECT_FALSE(AudioListener::pause()) << "the listener's own setting is not touched";
    Seconds(1);
    for (const VoiceInfo& v : Audio::Voices()) EXPECT_TRUE(v.paused) << v.clip;
    EXPECT_FLOAT_EQ(elapsed(), before);
    // A sound started under the pause waits for its end.
    music.PlayOneShot(m_tick);
    Seconds(0.5f);
    EXPECT_EQ(VoicesOf(music).size(), 2u);

    // The listener pauses and lets go under the game's pause: still held.
    AudioListener::SetPause(true);
    AudioListener::SetPause(false);
    for (const VoiceInfo& v : Audio::Voices()) EXPECT_TRUE(v.paused) << v.clip;

    // The listener pauses again; the game's pause ends: the listener's still holds.
    AudioListener::SetPause(true);
    Application::SetPaused(PauseReason::Background, false);
    EXPECT_FALSE(Audio::heldForGamePause());
    Seconds(0.5f);
    for (const VoiceInfo& v : Audio::Voices()) EXPECT_TRUE(v.paused) << v.clip;
    EXPECT_FLOAT_EQ(elapsed(), before);

    AudioListener::SetPause(false);
    Seconds(0.5f);
    EXPECT_FALSE(VoicesOf(music).at(0).paused);
    EXPECT_NEAR(elapsed(), before + 0.5f, 1e-3f);
    EXPECT_EQ(VoicesOf(music).size(), 1u) << "the tick played out once both let go";
    // The source's own pause outlasts both.
    ASSERT_EQ(VoicesOf(held).size(), 1u);
    EXPECT_TRUE(VoicesOf(held)[0].paused);
}

// A reset ends the pause, and with it the hold on the sounds.
TEST_F(AudioTest, AnEngineResetUnderThePauseLetsTheSoundsGo) {
    AudioSource& music = NewSource(m_second, "Music");
    music.SetLoop(true);
    music.Play();
    Application::SetPaused(PauseReason::FullScreenAd, true);
    EXPECT_TRUE(Audio::heldForGamePause());
    Engine::Reset();
    EXPECT_FALSE(Audio::heldForGamePause());
}

}  // namespace
