/*
 * Runs the sound manager, the music, the effects source and the sound switch on a silent backend
 * and judges them by recorded one-shots, volumes and mute flags. Each test begins in a loaded
 * scene with a GameMgr and the game's sound objects, fed by short generated clips. The GameMgr
 * holds the switch and is replaced on each load, while the SoundManager and its music survive, so
 * several tests load the scene again to see that the survivor obeys the new one. Fades are tweens
 * and move only while the engine runs frames.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "GameTestFixture.h"
#include "content/Sounds.h"
#include "core/AudioSourceInit.h"
#include "core/GameMgr.h"
#include "core/SoundManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Random.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "scenes/SoundBuilder.h"
#include "stage/LevelDataMgr.h"

namespace {

constexpr const char* kScene = "SoundTestScene";

// At 1000 samples a second the length is simple to read: 0.2 seconds gives 200 samples and 4
// seconds gives 4000.
AudioClipPtr Clip(const std::string& name, float seconds = 0.2f) {
    AudioClip c;
    c.name = name;
    c.sampleRate = 1000;
    c.samples.assign(static_cast<size_t>(seconds * 1000), 500);
    return Audio::RegisterClip(std::move(c));
}

// A scene with its own GameMgr and the game's sound objects, as the master scene has.
class SoundTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        ResetManagers<GameMgr, LevelDataMgr, SoundManager>();
        ASSERT_EQ(Audio::Init(true), AudioBackend::Silent);
        // Registered before the scene loads, because the manager's table is expected to hold
        // exactly these effects.
        for (const char* n : {"start", "dead", "arrow_fire_00", "arrow_fire_01", "cannon_fire_00"}) Clip(n);
        Clip(content::kMusicClip, 4.0f);
        // Without this hook the engine's frames would not move the tweens, and a fade would never
        // progress.
        Engine::SetTweenHook([](float scaled, float unscaled) { Tweens::Update(scaled, unscaled); });
        SceneManager::RegisterScene(kScene, [](Scene& s) {
            s.CreateRoot("GameMgr").AddComponent<GameMgr>();
            scenes::AddSound(s);
        });
        LoadAgain();
    }
    void TearDown() override {
        ResetManagers<GameMgr, LevelDataMgr, SoundManager>();
        GameTestFixture::TearDown();
        SceneManager::ClearRegistry();
        // Comes last, after the scene objects with their sources have been torn down.
        Audio::Shutdown();
    }

    // The scene again: a new GameMgr; the manager and its music stay.
    static void LoadAgain() {
        SceneManager::LoadScene(kScene);
        // Two frames let the new GameMgr read the stored switch and the sources take it over.
        Engine::RunFrames(2);
    }

    static SoundManager& Sound() { return *SoundManager::getInstance(); }
    // Looked up on each call because a scene load replaces the GameMgr; a reference kept from
    // before would dangle.
    static GameMgr& Game() { return *GameMgr::getInstance(); }
    static AudioSource& Sfx() { return *GameObject::Find("SFX")->GetComponent<AudioSource>(); }
    static AudioSource& Music() { return *Sound().bgmSource(); }

    // One-shots started since the last clear, by clip name and source.
    static std::vector<PlayRecord> OneShots() {
        std::vector<PlayRecord> out;
        // Keeps the one-shots only, so the looping music does not upset the counts.
        for (auto& r : Audio::Record())
            if (r.oneShot) out.push_back(r);
        return out;
    }

    // The scene does not hand its effects source to the manager, so tests that play effects do it
    // here. Clearing the record leaves out whatever started during the load.
    void SetUpEffects() {
        Sound().SetSFXSource(&Sfx());
        Audio::ClearRecord();
    }
};

TEST_F(SoundTest, TheSceneHoldsEveryEffectAndTheLoopingMusic) {
    ASSERT_NE(Sound().bgmSource(), nullptr);
    EXPECT_EQ(Sound().bgmSource()->gameObject().name(), "BGM");
    EXPECT_TRUE(Music().isPlaying());
    EXPECT_TRUE(Music().loop());
    EXPECT_FLOAT_EQ(Sound().originBGMVolume(), Music().volume());
    std::set<std::string> names;
    for (auto& c : Sound().m_audioClips) names.insert(c->name);
    // The music clip is registered like the effects but must stay out of their table.
    EXPECT_EQ(names.count(content::kMusicClip), 0u);
    EXPECT_EQ(names, (std::set<std::string>{"start", "dead", "arrow_fire_00", "arrow_fire_01", "cannon_fire_00"}));
    // Both sources follow the switch.
    EXPECT_NE(Music().GetComponent<AudioSourceInit>(), nullptr);
    EXPECT_NE(Sfx().GetComponent<AudioSourceInit>(), nullptr);
}

TEST_F(SoundTest, PlaySoundGoesToTheGivenSourceOrElseTheEffectsSource) {
    SetUpEffects();
    GameObject& trap = GameObject::Create("Trap");
    AudioSource& own = trap.AddComponent<AudioSource>();
    // Keeps the new source from starting by itself, so what is recorded for it comes from
    // PlaySound.
    own.SetPlayOnAwake(false);

    Sound().PlaySound("start", 0.5f, nullptr);
    Sound().PlaySound("dead", 0.25f, &own);
    Sound().PlaySound("start", 1.0f, nullptr);  // overlaps the first
    auto shots = OneShots();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].clip, "start");
    EXPECT_EQ(shots[0].source, Sfx().id());
    EXPECT_FLOAT_EQ(shots[0].volume, 0.5f);
    EXPECT_EQ(shots[1].clip, "dead");
    EXPECT_EQ(shots[1].source, own.id());
    EXPECT_FLOAT_EQ(shots[1].volume, 0.25f);
    EXPECT_EQ(shots[2].source, Sfx().id());
    int startsPlaying = 0;
    // Each match adds one. No frame has run since the calls, so both "start" voices must still be
    // there: the second overlaps the first and doesn't cut it off.
    for (auto& v : Audio::Voices()) startsPlaying += v.clip == "start";
    EXPECT_EQ(startsPlaying, 2);
}

TEST_F(SoundTest, AMissingNameIsLoggedAndPlaysNothing) {
    SetUpEffects();
    LogCapture log;
    Sound().PlaySound("no_such_clip", 1, nullptr);
    Sound().PlayRandomSound("barrel_fire", 2, 1);  // no barrel variants in this table
    EXPECT_TRUE(OneShots().empty());
    EXPECT_TRUE(log.Has(LogLevel::Log, "no_such_clip is not Contained audioClipsDic"));
    EXPECT_TRUE(log.HasContaining(LogLevel::Log, " is not Contained audioClipsDic"));
    // The random pick may be barrel_fire_00 or barrel_fire_01, so the search uses their common
    // beginning and expects a single line.
    EXPECT_EQ(log.Count(LogLevel::Log, {"barrel_fire_0", "is not Contained"}), 1);
}

// Leaves out SetUpEffects on purpose, so the manager has no source to fall back on.
TEST_F(SoundTest, WithoutAnEffectsSourceTheSoundIsReportedNotLost) {
    Audio::ClearRecord();
    LogCapture log;
    Sound().PlaySound("start", 1, nullptr);
    EXPECT_TRUE(OneShots().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, {"no effects source", "start"}), 1);
}

TEST_F(SoundTest, RandomVariantsAreNumberedWithTwoDigits) {
    SetUpEffects();
    struct Case {
        const char* base;
        int count;
        std::set<std::string> allowed;
    };
    const Case cases[] = {
        {"cannon_fire", 1, {"cannon_fire_00"}},
        {"arrow_fire", 2, {"arrow_fire_00", "arrow_fire_01"}},
    };
    // A fixed seed makes the draws the same in each run, so the check that both arrow variants
    // come up can't fail by chance.
    Random::InitState(7);
    for (const Case& c : cases) {
        Audio::ClearRecord();
        for (int i = 0; i < 40; ++i) Sound().PlayRandomSound(c.base, c.count, 0.8f);
        std::set<std::string> seen;
        for (auto& r : OneShots()) {
            EXPECT_EQ(r.source, Sfx().id());
            seen.insert(r.clip);
        }
        EXPECT_EQ(OneShots().size(), 40u) << c.base;
        EXPECT_EQ(seen, c.allowed) << c.base;  // every variant comes up, no other
    }
}

TEST_F(SoundTest, WithSoundOffNothingPlays) {
    SetUpEffects();
    Game().Set_SoundOn(false);
    Sound().PlaySound("start", 1, nullptr);
    // Naming a source must not get round the switch either.
    Sound().PlaySound("start", 1, &Sfx());
    Sound().PlayRandomSound("arrow_fire", 2, 1);
    EXPECT_TRUE(OneShots().empty());
}

TEST_F(SoundTest, FadesGoToPointOneAndBackInHalfASecond) {
    const float origin = Sound().originBGMVolume();
    // A fade out can be seen only if the music starts above the volume it fades to.
    ASSERT_GT(origin, SoundManager::kFadeOutVolume);
    Sound().BGM_Fade(false);
    // After 15 frames the fade is still under way; the 20 that follow take it past its end.
    Engine::RunFrames(15);
    EXPECT_GT(Music().volume(), SoundManager::kFadeOutVolume);
    EXPECT_LT(Music().volume(), origin);
    Engine::RunFrames(20);
    EXPECT_FLOAT_EQ(Music().volume(), SoundManager::kFadeOutVolume);
    // A fade in the middle of another takes over from where the first got to.
    Sound().BGM_Fade(true);
    Engine::RunFrames(10);
    // Turns round a fade in that is only 10 frames old. If that tween were still running, the
    // volume would not settle at the faded level.
    Sound().BGM_Fade(false);
    Engine::RunFrames(40);
    EXPECT_FLOAT_EQ(Music().volume(), SoundManager::kFadeOutVolume);
    Sound().BGM_Fade(true);
    Engine::RunFrames(40);
    EXPECT_FLOAT_EQ(Music().volume(), origin);
}

TEST_F(SoundTest, AFadeWithSoundOffChangesNothingAndTheNextStartsFromThere) {
    // A value away from the fade-out level, so that a fade that ran in spite of the switch would
    // show.
    Music().SetVolume(0.3f);
    Game().Set_SoundOn(false);
    Sound().BGM_Fade(false);
    Sound().BGM_Fade(true);
    Engine::RunFrames(40);
    EXPECT_FLOAT_EQ(Music().volume(), 0.3f);
    // The volume alone could hide a waiting tween, so this checks that none was started.
    EXPECT_FALSE(Tweens::IsTweening(&Music()));

    Game().Set_SoundOn(true);
    Sound().BGM_Fade(true);
    Engine::RunFrames(2);
    EXPECT_GE(Music().volume(), 0.3f);
    // Two frames in, the volume must still be close to 0.3. A fade that first jumped to either end
    // would leave this narrow range.
    EXPECT_LT(Music().volume(), 0.35f);
    Engine::RunFrames(40);
    EXPECT_FLOAT_EQ(Music().volume(), Sound().originBGMVolume());
}

TEST_F(SoundTest, TheSwitchReachesEveryEnabledSource) {
    std::vector<AudioSource*> extra;
    for (const char* n : {"Roller", "Spear", "Castle"}) {
        GameObject& g = GameObject::Create(n);
        extra.push_back(&g.AddComponent<AudioSource>());
        g.AddComponent<AudioSourceInit>();
    }
    GameObject& off = GameObject::Create("Disabled");
    AudioSource& offSource = off.AddComponent<AudioSource>();
    // Disabled before its first frame, so it never joins the switch and its source must stay
    // unmuted below.
    off.AddComponent<AudioSourceInit>().SetEnabled(false);
    // Gives the new components a frame to start listening before the switch is turned.
    Engine::RunFrames(1);

    std::vector<AudioSource*> all = extra;
    all.push_back(&Music());
    all.push_back(&Sfx());
    Game().Set_SoundOn(false);
    for (AudioSource* s : all) EXPECT_TRUE(s->mute()) << s->gameObject().name();
    EXPECT_FALSE(offSource.mute());
    Game().Set_SoundOn(true);
    for (AudioSource* s : all) EXPECT_FALSE(s->mute()) << s->gameObject().name();
}

TEST_F(SoundTest, AStoredSwitchOffMutesTheSourcesAFrameAfterTheyStart) {
    // Written before the load, so the new scene's GameMgr finds the switch off when it reads the
    // store.
    ObscuredPrefs::SetInt("Toggle_Sound", 0);
    SceneManager::LoadScene(kScene);
    GameObject& g = GameObject::Create("Late");
    AudioSource& late = g.AddComponent<AudioSource>();
    g.AddComponent<AudioSourceInit>();
    EXPECT_FALSE(late.mute());  // the scene's GameMgr has its frame to read the store
    Engine::RunFrames(2);
    EXPECT_TRUE(late.mute());
    EXPECT_TRUE(Sfx().mute());
    EXPECT_TRUE(Music().mute());
}

// The music outlives the scene that made it; each scene load brings a new GameMgr.
TEST_F(SoundTest, TheSurvivingMusicFollowsTheSwitchOfEachNewScene) {
    AudioSource* music = &Music();
    GameMgr* first = &Game();
    LoadAgain();
    // Confirms the setup first: the test means something only if the GameMgr is new and the music
    // is the old one.
    ASSERT_NE(&Game(), first);
    ASSERT_EQ(&Music(), music);  // the manager, its music and its table stayed
    EXPECT_EQ(Object::FindObjectsOfType<SoundManager>().size(), 1u);

    Game().Set_SoundOn(false);
    EXPECT_TRUE(music->mute());
    EXPECT_TRUE(Sfx().mute());  // the new scene's own effects source
    Game().Set_SoundOn(true);
    EXPECT_FALSE(music->mute());

    // The switch saved off before a load: the new scene's GameMgr reads it and the music obeys.
    ObscuredPrefs::SetInt("Toggle_Sound", 0);
    LoadAgain();
    EXPECT_TRUE(music->mute());
    ObscuredPrefs::SetInt("Toggle_Sound", 1);
    LoadAgain();
    EXPECT_FALSE(music->mute());
    // Turned off directly this time, to show that after several loads the music still hears the
    // current GameMgr and not just the stored value.
    Game().Set_SoundOn(false);
    EXPECT_TRUE(music->mute());
}

TEST_F(SoundTest, ASourceDestroyedWithItsSceneLeavesNothingBehind) {
    GameMgr* first = &Game();
    // Read before the load, because the first GameMgr is gone afterwards and its pointer must not
    // be used.
    int muted = first->_OnSoundMuted.Count();
    EXPECT_GE(muted, 2);  // the music and the effects
    LoadAgain();
    // The old GameMgr is gone; the new one keeps the survivor and the new scene's source
    // only (the duplicate manager's music went at the end of the load's frame).
    Game().Set_SoundOn(false);
    Game().Set_SoundOn(true);
    // Exactly two listeners, the music and the new effects source. A third would be left over from
    // a destroyed source or from the duplicate manager's music.
    EXPECT_EQ(Game()._OnSoundMuted.Count(), 2);
    EXPECT_EQ(Game()._OnSoundUnmuted.Count(), 2);
    EXPECT_FALSE(Music().mute());
}

}  // namespace
