/*
 * Checks AudioSource and AudioListener on the silent backend, where a sound ends by the engine's
 * unscaled frame clock and not by a device. Tests start sounds, run frames and then read two
 * views: Audio::Voices, the sounds still held, paused ones included, and Audio::Record, the plays
 * that were accepted, with volume and start time. A voice's volume is source volume times one-shot
 * scale times master volume, and zero under mute. The later tests destroy sources at awkward
 * moments, where no voice may outlive its source.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

#include "AudioFixture.h"

namespace {

// ---- play, stop, pause, loop ----

struct StateCase {
    // Also becomes part of the test's name, for which gtest takes only letters, digits and
    // underscores.
    const char* name;
    // Run on a new source that holds the 1 s clip and has not played yet.
    std::function<void(AudioSource&)> steps;
    bool playing;
    // Kept apart from playing, because a paused source is not playing and yet still holds its
    // voices.
    size_t voices;
    friend void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
};

class PlayStateTest : public AudioTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(PlayStateTest, EndsInState) {
    AudioSource& s = NewSource(m_second);
    GetParam().steps(s);
    EXPECT_EQ(s.isPlaying(), GetParam().playing);
    EXPECT_EQ(VoicesOf(s).size(), GetParam().voices);
}

// The 1 s clip lasts 60 frames, so 61 are just past its end, and 200 are more than three rounds of
// a loop. Pause keeps the voices; Stop, disabling the component and deactivating the object drop
// them, one-shots included.
INSTANTIATE_TEST_SUITE_P(
    Audio, PlayStateTest,
    ::testing::Values(
        StateCase{"Idle", [](AudioSource&) {}, false, 0},
        StateCase{"Play", [](AudioSource& s) { s.Play(); }, true, 1},
        StateCase{"PlayTwiceRestartsOneVoice", [](AudioSource& s) { s.Play(); s.Play(); }, true, 1},
        StateCase{"PlayStop", [](AudioSource& s) { s.Play(); s.Stop(); }, false, 0},
        StateCase{"PlayPause", [](AudioSource& s) { s.Play(); s.Pause(); }, false, 1},
        StateCase{"PlayPauseUnPause", [](AudioSource& s) { s.Play(); s.Pause(); s.UnPause(); }, true, 1},
        StateCase{"PausePlayResumes", [](AudioSource& s) { s.Play(); s.Pause(); s.Play(); }, true, 1},
        StateCase{"PlayThenPast", [](AudioSource& s) { s.Play(); Engine::RunFrames(61); }, false, 0},
        StateCase{"LoopPast", [](AudioSource& s) { s.SetLoop(true); s.Play(); Engine::RunFrames(200); }, true, 1},
        StateCase{"LoopStop", [](AudioSource& s) { s.SetLoop(true); s.Play(); Engine::RunFrames(200); s.Stop(); },
                  false, 0},
        StateCase{"OneShotOnly", [](AudioSource& s) { s.PlayOneShot(s.clip()); }, true, 1},
        StateCase{"StopEndsOneShots", [](AudioSource& s) { s.Play(); s.PlayOneShot(s.clip()); s.Stop(); }, false, 0},
        StateCase{"PauseHoldsOneShots", [](AudioSource& s) { s.PlayOneShot(s.clip()); s.Pause(); }, false, 1},
        StateCase{"DisableStops", [](AudioSource& s) { s.Play(); s.SetEnabled(false); }, false, 0},
        StateCase{"DeactivateStops", [](AudioSource& s) { s.Play(); s.gameObject().SetActive(false); }, false, 0},
        StateCase{"PlayWhileDisabledIgnored", [](AudioSource& s) { s.SetEnabled(false); s.Play(); }, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the end to the exact frame: the clip sounds through the last frame but one and is over
// after the last.
TEST_F(AudioTest, NonLoopingClipEndsWhenItsLengthHasRun) {
    for (auto& clip : {m_tick, m_half, m_second}) {
        AudioSource& s = NewSource(clip);
        s.Play();
        // Rounded to the nearest, because a float product such as 0.1 * 60 can fall just under 6
        // and a cast would make it 5. The three clips give 6, 30 and 60 frames.
        int frames = static_cast<int>(std::lround(clip->length() * 60));
        Engine::RunFrames(frames - 1);
        EXPECT_TRUE(s.isPlaying()) << clip->name << " ended a frame early";
        Engine::RunFrames(1);
        EXPECT_FALSE(s.isPlaying()) << clip->name << " outlived its length";
    }
}

// Time scale 0 stops the game's scaled clock, yet the half second clip is over after 30 frames.
TEST_F(AudioTest, SoundsRunInUnscaledTime) {
    AudioSource& s = NewSource(m_half);
    Time::SetTimeScale(0);
    s.Play();
    Seconds(0.5f);
    EXPECT_FALSE(s.isPlaying());
}

// 0.25 s before the pause and 0.2 s after it make 0.45 s, still short of the clip's 0.5; the last
// 0.05 s complete it. The 2 s under the pause count for nothing.
TEST_F(AudioTest, PauseHoldsTheClipsClock) {
    AudioSource& s = NewSource(m_half);
    s.Play();
    Seconds(0.25f);
    s.Pause();
    Seconds(2.0f);
    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    Seconds(0.2f);
    EXPECT_TRUE(s.isPlaying());
    Seconds(0.05f);
    EXPECT_FALSE(s.isPlaying());
}

// Twice 0.4 s would be past the end of the 0.5 s clip, so it can only still be playing because the
// second Play began at zero. The single voice shows that the first one was replaced.
TEST_F(AudioTest, PlayRestartsTheMainClipFromItsStart) {
    AudioSource& s = NewSource(m_half);
    s.Play();
    Seconds(0.4f);
    s.Play();
    Seconds(0.4f);
    EXPECT_TRUE(s.isPlaying());
    ASSERT_EQ(VoicesOf(s).size(), 1u);
    EXPECT_NEAR(VoicesOf(s)[0].elapsed, 0.4f, 1e-3f);
}

// Three voices: the one-shot held by the pause, the main clip and the tick started last. Play
// lifts the pause of the whole source, not just of its main clip.
TEST_F(AudioTest, PlayOnAPausedSourceResumesItsOneShotsToo) {
    AudioSource& s = NewSource(m_second);
    s.PlayOneShot(m_half);
    s.Pause();
    s.Play();
    EXPECT_FALSE(s.isPaused());
    s.PlayOneShot(m_tick);
    auto v = VoicesOf(s);
    ASSERT_EQ(v.size(), 3u);
    for (auto& voice : v) EXPECT_FALSE(voice.paused) << voice.clip;
}

TEST_F(AudioTest, LoopIsReadAtPlay) {
    AudioSource& s = NewSource(m_half);
    s.SetLoop(true);
    s.Play();
    s.SetLoop(false);  // the playing voice keeps looping
    Seconds(2);
    EXPECT_TRUE(s.isPlaying());
    // The new Play reads the flag again, now false, so half a second is enough to end the clip.
    s.Play();
    Seconds(0.5f);
    EXPECT_FALSE(s.isPlaying());
}

// The source is added directly and not through NewSource, which would switch play on awake off.
TEST_F(AudioTest, PlayOnAwakePlaysAtEveryEnable) {
    GameObject& g = GameObject::Create("Music");
    // Inactive first, so that clip and loop are set before the first enable starts the sound.
    g.SetActive(false);
    AudioSource& s = g.AddComponent<AudioSource>();
    s.SetClip(m_second);
    s.SetLoop(true);
    EXPECT_FALSE(s.isPlaying());
    g.SetActive(true);
    EXPECT_TRUE(s.isPlaying());
    g.SetActive(false);
    EXPECT_FALSE(s.isPlaying());
    g.SetActive(true);
    EXPECT_TRUE(s.isPlaying());
    // One play for each of the two enables.
    ASSERT_EQ(Audio::Record().size(), 2u);
}

// A source without a clip and a null one-shot each give a warning of their own, and neither enters
// the record.
TEST_F(AudioTest, PlayWithoutClipWarnsAndPlaysNothing) {
    LogCapture log;
    AudioSource& s = NewSource();
    s.Play();
    s.PlayOneShot(nullptr);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(Audio::Record().empty());
    EXPECT_EQ(log.At(LogLevel::Warning).size(), 2u);
}

// Six refused calls, three of each kind, share one warning. It names the object, here the default
// name from NewSource.
TEST_F(AudioTest, PlayOnDisabledSourceWarnsOnce) {
    LogCapture log;
    AudioSource& s = NewSource(m_tick);
    s.SetEnabled(false);
    for (int i = 0; i < 3; ++i) {
        s.Play();
        s.PlayOneShot(m_tick);
    }
    EXPECT_TRUE(Audio::Record().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, {"disabled", "Speaker"}), 1);
}

// ---- one-shots ----

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheMainClipAtTheirOwnVolumes) {
    AudioSource& s = NewSource(m_second);
    s.SetVolume(0.5f);
    s.Play();
    s.PlayOneShot(m_tick, 0.4f);
    s.PlayOneShot(m_half, 1.0f);
    s.PlayOneShot(m_tick, 0.2f);

    auto rec = Audio::Record();
    ASSERT_EQ(rec.size(), 4u);
    struct Want {
        const char* clip;
        float volume;
        bool oneShot;
    };
    // Volume is source volume times scale: 0.5 * 0.4 = 0.2, 0.5 * 1.0 = 0.5 and 0.5 * 0.2 = 0.1.
    // The record stands in the order of the plays.
    Want want[] = {{"second", 0.5f, false}, {"tick", 0.2f, true}, {"half", 0.5f, true}, {"tick", 0.1f, true}};
    for (size_t i = 0; i < rec.size(); ++i) {
        EXPECT_EQ(rec[i].clip, want[i].clip) << i;
        EXPECT_FLOAT_EQ(rec[i].volume, want[i].volume) << i;
        EXPECT_EQ(rec[i].oneShot, want[i].oneShot) << i;
        EXPECT_EQ(rec[i].source, s.id()) << i;
    }
    EXPECT_EQ(VoicesOf(s).size(), 4u);

    // Each ends by its own length; a new Play leaves the one-shots alone.
    Seconds(0.1f);
    // Both ticks of 0.1 s are over; the main clip and the longer one-shot are left.
    EXPECT_EQ(VoicesOf(s).size(), 2u);
    s.Play();
    // Still two, because Play replaces the main voice and does not add one.
    EXPECT_EQ(VoicesOf(s).size(), 2u);
    // The one-shot has now run 0.1 + 0.4 = 0.5 s and ends. The main clip, restarted at 0.1 s, has
    // 0.6 s to go.
    Seconds(0.4f);
    ASSERT_EQ(VoicesOf(s).size(), 1u);
    EXPECT_FALSE(VoicesOf(s)[0].oneShot);
}

// The second wait runs at a quarter of the speed: scaled time would put the second play at 1.25 s,
// unscaled time puts it at 2.
TEST_F(AudioTest, RecordKeepsTheUnscaledStartTime) {
    AudioSource& s = NewSource(m_tick);
    Seconds(1);
    s.PlayOneShot(m_tick);
    Time::SetTimeScale(0.25f);
    Seconds(1);
    s.PlayOneShot(m_tick);
    auto rec = Audio::Record();
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_NEAR(rec[0].time, 1.0f, 1e-3f);
    EXPECT_NEAR(rec[1].time, 2.0f, 1e-3f);
}

// The tick waits ten times its own length without ending. 0.1 s after UnPause it is over, while
// the main clip, paused before it had run at all, goes on.
TEST_F(AudioTest, OneShotOnAPausedSourceWaitsForUnPause) {
    AudioSource& s = NewSource(m_half);
    s.Play();
    s.Pause();
    s.PlayOneShot(m_tick);
    Seconds(1);
    EXPECT_EQ(VoicesOf(s).size(), 2u);
    EXPECT_FALSE(s.isPlaying());
    s.UnPause();
    Seconds(0.1f);
    EXPECT_EQ(VoicesOf(s).size(), 1u);
}

// ---- volume and mute ----

struct VolumeCase {
    const char* name;
    float set;
    float want;
    friend void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }
};

class VolumeClampTest : public AudioTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeClampTest, SourceAndMasterClampTo01) {
    AudioSource& s = NewSource(m_half);
    s.SetVolume(GetParam().set);
    EXPECT_FLOAT_EQ(s.volume(), GetParam().want);
    AudioListener::SetVolume(GetParam().set);
    EXPECT_FLOAT_EQ(AudioListener::volume(), GetParam().want);
    s.Play();
    ASSERT_EQ(Audio::Record().size(), 1u);
    EXPECT_FLOAT_EQ(Audio::Record()[0].volume, GetParam().want * GetParam().want);
}

// Infinity counts as too large and becomes 1. NaN needs care, since every ordered comparison with
// it is false and it can slip through a simple clamp; it has to become 0 before it spreads into
// the products.
INSTANTIATE_TEST_SUITE_P(Audio, VolumeClampTest,
                         ::testing::Values(VolumeCase{"Negative", -0.5f, 0}, VolumeCase{"Zero", 0, 0},
                                           VolumeCase{"Half", 0.5f, 0.5f}, VolumeCase{"One", 1, 1},
                                           VolumeCase{"AboveOne", 3, 1},
                                           VolumeCase{"Infinite", std::numeric_limits<float>::infinity(), 1},
                                           VolumeCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The product is limited, not the scale: 0.5 * 4 = 2 becomes 1, where a scale cut to 1 would give
// 0.5. Under mute the result must be 0 even for an infinite scale, although 0 times infinity is
// NaN in floating point.
TEST_F(AudioTest, OneShotScaleCannotPushPastFullVolume) {
    AudioSource& s = NewSource(m_tick);
    s.SetVolume(0.5f);
    s.PlayOneShot(m_tick, 4.0f);
    s.PlayOneShot(m_tick, std::numeric_limits<float>::infinity());
    s.SetMute(true);
    s.PlayOneShot(m_tick, std::numeric_limits<float>::infinity());
    auto rec = Audio::Record();
    ASSERT_EQ(rec.size(), 3u);
    EXPECT_FLOAT_EQ(rec[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(rec[1].volume, 1.0f);
    EXPECT_FLOAT_EQ(rec[2].volume, 0.0f);
}

TEST_F(AudioTest, MutedSourceRecordsVolumeZeroAndRunsItsClock) {
    AudioSource& s = NewSource(m_half);
    s.SetVolume(0.8f);
    s.SetMute(true);
    s.Play();
    s.PlayOneShot(m_tick, 1);
    for (auto& r : Audio::Record()) EXPECT_EQ(r.volume, 0.0f) << r.clip;
    EXPECT_TRUE(s.isPlaying());
    // Unmuting mid-clip brings the voice up where it is; it still ends on time.
    Seconds(0.25f);
    s.SetMute(false);
    // The tick ended at 0.1 s while muted, so only the main voice is left, now at the source's
    // 0.8.
    ASSERT_EQ(VoicesOf(s).size(), 1u);
    EXPECT_FLOAT_EQ(VoicesOf(s)[0].volume, 0.8f);
    Seconds(0.25f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, VolumeChangesReachWhatPlays) {
    AudioSource& s = NewSource(m_second);
    s.Play();
    s.PlayOneShot(m_half, 0.5f);
    s.SetVolume(0.4f);
    AudioListener::SetVolume(0.5f);
    auto v = VoicesOf(s);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_FLOAT_EQ(v[0].volume, 0.2f);
    EXPECT_FLOAT_EQ(v[1].volume, 0.1f);
}

// ---- the listener ----

TEST_F(AudioTest, ListenerPauseHoldsEverySoundButNotIsPlaying) {
    AudioSource& a = NewSource(m_half, "A");
    AudioSource& b = NewSource(m_half, "B");
    a.Play();
    b.Play();
    // This source is held twice, by its own pause and by the listener's, to show later that the
    // two are separate.
    b.Pause();
    AudioListener::SetPause(true);
    Seconds(2);
    // isPlaying looks at the source's own pause only, so this source counts as playing although
    // its voice is held.
    EXPECT_TRUE(a.isPlaying());
    for (auto& v : Audio::Voices()) EXPECT_TRUE(v.paused);
    // A sound started under the pause waits for it too.
    a.PlayOneShot(m_tick);
    Seconds(1);
    EXPECT_EQ(VoicesOf(a).size(), 2u);
    AudioListener::SetPause(false);
    // Enough for the whole half second clip, which had not advanced before the pause, and for the
    // tick started under it.
    Seconds(0.5f);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_TRUE(VoicesOf(a).empty());
    // The source's own pause outlasts the listener's.
    ASSERT_EQ(VoicesOf(b).size(), 1u);
    EXPECT_TRUE(VoicesOf(b)[0].paused);
    // Paused before a single frame had run, so nothing of the clip has been used up.
    EXPECT_NEAR(VoicesOf(b)[0].elapsed, 0.0f, 1e-6f);
}

// The warning comes with the second listener, and switching that one off and on again does not
// repeat it. A listener alone gives none.
TEST_F(AudioTest, ASecondListenerIsWarnedAboutOnce) {
    LogCapture log;
    GameObject& cam = GameObject::Create("Camera");
    cam.AddComponent<AudioListener>();
    EXPECT_EQ(AudioListener::count(), 1);
    EXPECT_TRUE(log.At(LogLevel::Warning).empty());
    GameObject& other = GameObject::Create("Other");
    other.AddComponent<AudioListener>();
    other.SetActive(false);
    other.SetActive(true);
    EXPECT_EQ(AudioListener::count(), 2);
    EXPECT_EQ(log.Count(LogLevel::Warning, {"audio listeners"}), 1);
    Object::Destroy(other);
    // The destruction is carried out as the frame runs, so the count is read after it.
    Engine::RunFrames(1);
    EXPECT_EQ(AudioListener::count(), 1);
    Engine::Reset();  // no callbacks, yet the count follows
    EXPECT_EQ(AudioListener::count(), 0);
}

// ---- lifetimes ----

class Shooter : public Behaviour<Shooter> {
public:
    // Checked through get() at each update and cleared after the shot, so that only one sound is
    // fired.
    Handle<AudioSource> source;
    AudioClipPtr clip;
    void Update() override {
        // Plays and destroys the same frame: the sound must go with the source.
        if (AudioSource* s = source.get()) {
            s->PlayOneShot(clip);
            Object::Destroy(s->gameObject());
            source = nullptr;
        }
    }
};

// Plays on its sibling source from the destruction callbacks.
class LastWord : public Behaviour<LastWord> {
public:
    AudioClipPtr clip;
    // Depending on which component was added first, the sibling source may or may not have been
    // disabled by now.
    void OnDisable() override { GetComponent<AudioSource>()->PlayOneShot(clip); }
    void OnDestroy() override { GetComponent<AudioSource>()->PlayOneShot(clip); }
};

// Both orders of the components must end the same way: nothing played, nothing recorded, and one
// warning although OnDisable and OnDestroy both try.
TEST_F(AudioTest, PlaysFromDestructionCallbacksAreRefusedWhicheverComesFirst) {
    for (bool sourceFirst : {true, false}) {
        SCOPED_TRACE(sourceFirst ? "source first" : "source last");
        GameObject& g = GameObject::Create("Dying");
        // The source has no clip and does not play by itself, so a play in the record could only
        // come from LastWord.
        if (sourceFirst) g.AddComponent<AudioSource>().SetPlayOnAwake(false);
        g.AddComponent<LastWord>().clip = m_half;
        if (!sourceFirst) g.AddComponent<AudioSource>().SetPlayOnAwake(false);
        // A new capture for each round, so that the count of 1 stands for one dying object.
        LogCapture log;
        Object::Destroy(g);
        Engine::RunFrames(1);
        EXPECT_TRUE(Audio::Voices().empty());
        EXPECT_TRUE(Audio::Record().empty());
        EXPECT_EQ(log.Count(LogLevel::Warning, {"disabled audio source"}), 1);
    }
}

TEST_F(AudioTest, SourceDestroyedWhilePlayingStopsItsSounds) {
    AudioSource& s = NewSource(m_second);
    s.SetLoop(true);
    s.Play();
    s.PlayOneShot(m_half);
    // Copied out now, because the source must not be touched once the frame has destroyed it.
    int id = s.id();
    Object::Destroy(s.gameObject());
    Engine::RunFrames(1);
    for (auto& v : Audio::Voices()) EXPECT_NE(v.source, id);
    // Longer than either clip, in case a looping voice would start another round.
    Seconds(2);
    EXPECT_TRUE(Audio::Voices().empty());
}

// The play stays in the record although its voice is gone: it was accepted first and ended with
// its source. The second frame shows that the shooter does not fire again.
TEST_F(AudioTest, SourceDestroyedInACallbackRightAfterPlaying) {
    AudioSource& s = NewSource(m_second);
    Shooter& shooter = GameObject::Create("Shooter").AddComponent<Shooter>();
    shooter.source = s;
    shooter.clip = m_half;
    Engine::RunFrames(2);
    EXPECT_EQ(Audio::Record().size(), 1u);
    EXPECT_TRUE(Audio::Voices().empty());
}

// Only the component goes here; its game object stays, and the sound must end all the same.
TEST_F(AudioTest, DestroyingTheComponentAloneStopsIt) {
    AudioSource& s = NewSource(m_second);
    s.Play();
    Object::Destroy(s);
    Engine::RunFrames(1);
    EXPECT_TRUE(Audio::Voices().empty());
}

TEST_F(AudioTest, EngineResetLetsPlayingSoundsGo) {
    NewSource(m_second).Play();
    NewSource(m_second).PlayOneShot(m_half);
    ASSERT_EQ(Audio::Voices().size(), 2u);
    Engine::Reset();  // wipes without callbacks
    EXPECT_TRUE(Audio::Voices().empty());
}

// Shutdown ends the voices and empties the table, so the lookup by name fails. The source still
// holds its clip, and a later Play works without a new Audio::Init.
TEST_F(AudioTest, ShutdownUnderLiveSourcesIsSafe) {
    AudioSource& s = NewSource(m_half);
    s.Play();
    Audio::Shutdown();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(Audio::GetClip("half"), nullptr);
    // The source keeps its clip and goes on, silently.
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    Object::Destroy(s.gameObject());
    Engine::RunFrames(1);
    EXPECT_TRUE(Audio::Voices().empty());
}

// Clip, volume and loop come over from the template, but not the id. Voices are matched to sources
// by id, so with a shared one, stopping the first copy could silence the second.
TEST_F(AudioTest, CopiesAreSourcesOfTheirOwn) {
    GameObject& tmpl = Object::CreateTemplate("Trap");
    AudioSource& t = tmpl.AddComponent<AudioSource>();
    t.SetClip(m_half);
    t.SetVolume(0.3f);
    t.SetLoop(true);
    GameObject& a = Object::Instantiate(tmpl);
    GameObject& b = Object::Instantiate(tmpl);
    AudioSource* sa = a.GetComponent<AudioSource>();
    AudioSource* sb = b.GetComponent<AudioSource>();
    ASSERT_TRUE(sa && sb);
    EXPECT_NE(sa->id(), sb->id());
    EXPECT_NE(sa->id(), t.id());
    EXPECT_FLOAT_EQ(sa->volume(), 0.3f);
    EXPECT_TRUE(sa->isPlaying());  // played on awake, looping
    EXPECT_TRUE(sb->isPlaying());
    sa->Stop();
    EXPECT_FALSE(sa->isPlaying());
    EXPECT_TRUE(sb->isPlaying());
    EXPECT_FALSE(t.isPlaying());  // nothing in a template runs
}

}  // namespace

namespace {

// The engine's clock is a float: far into a session its steps are coarse, and a clip
// must still end on its frame, give or take one.
TEST_F(AudioTest, ClipLengthHoldsLateInASession) {
    // 20 minutes of frames. Near 1200 s neighbouring floats lie about 0.00012 apart, so steps of
    // 1/60 s no longer add up exactly.
    Engine::RunFrames(60 * 60 * 20);
    AudioSource& s = NewSource(m_half);
    s.Play();
    // The clip lasts 30 frames. It must still sound after 29 and be over after 31; frame 30 itself
    // may go either way.
    Engine::RunFrames(29);
    EXPECT_TRUE(s.isPlaying());
    Engine::RunFrames(2);
    EXPECT_FALSE(s.isPlaying());
}

}  // namespace
