/*
 * Plays small animations on a three-bone skeleton and checks poses, completion events, queueing,
 * waiting and what remains when a skeleton goes. A test makes the component with Make, starts
 * animations on track 0 and holds the returned entries, then steps the clock by hand through
 * Animation::Update, which poses the bones and raises the entries' events. Routines that wait on
 * an entry resume in Engine::Frame, so those tests run both, frame first. The engine is global and
 * is reset around each test and again for each row that builds a new skeleton.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Animation.h"
#include "platform/render/Skeleton2D.h"
#include "support/LogCapture.h"

namespace {

// A hand: root, arm (1 right of the root), finger (1 right of the arm). "touch" turns the
// arm by 90 degrees over 0.5 s; "idle" (1 s) moves the root up by 2.
SkeletonData2DPtr Hand() {
    // Each call builds fresh data, so no two skeletons in these tests share it. Parents are named
    // and added before their children, and the indices AddBone returns are used for the keys and
    // the attachment.
    auto d = std::make_shared<SkeletonData2D>();
    int root = d->AddBone("root");
    int arm = d->AddBone("arm", "root", {1, 0});
    d->AddBone("finger", "arm", {1, 0});
    d->AddAttachment({"glove", arm, {0.5f, 0}, 0, {1, 1}, Color::White()});
    d->AddAnimation("touch", 0.5f).RotateKey(arm, 0, 0).RotateKey(arm, 0.5f, 90);
    // Both keys hold the same value, so the root stands at 2 from the first moment the animation
    // is applied. That makes its height a plain sign of whether "idle" is playing.
    d->AddAnimation("idle", 1).TranslateKey(root, 0, {0, 2}).TranslateKey(root, 1, {0, 2});
    d->AddAnimation("untouch", 0.25f).RotateKey(arm, 0, 90).RotateKey(arm, 0.25f, 0);
    return d;
}

class Skeleton2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        SceneManager::ClearRegistry();
    }
    void TearDown() override { Engine::Reset(); }
    SkeletonAnimation2D& Make() {
        GameObject& go = GameObject::Create("Hint");
        auto& s = go.AddComponent<SkeletonAnimation2D>();
        s.SetSkeletonData(Hand());
        return s;
    }
    // Gives the same delta to the scaled and the unscaled clock, so it suits tests that do not
    // tell the two apart.
    static void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i) Animation::Update(dt, dt);
    }
};

// Drives the routines of the tests.
class Runner : public Behaviour<Runner> {};

TEST_F(Skeleton2DTest, BonesFollowTheirParents) {
    SkeletonAnimation2D& s = Make();
    int finger = s.FindBone("finger");
    // In the rest pose the offsets add up: the arm at 1 and the finger 1 farther make 2.
    EXPECT_NEAR(s.BoneWorldPosition(finger).x, 2, 1e-5f);
    s.SetAnimation(0, "touch", false);
    // Five steps of 0.1 s reach the end of "touch". A one-shot animation holds its last pose
    // there, with the arm at 90 degrees.
    Steps(5, 0.1f);  // the arm has turned up: the finger stands above it
    Vector2 p = s.BoneWorldPosition(finger);
    EXPECT_NEAR(p.x, 1, 1e-4f);
    EXPECT_NEAR(p.y, 1, 1e-4f);
    EXPECT_NEAR(s.BoneWorldRotation(finger), 90, 1e-3f);
    // The offset (0.5, 0) belongs to the arm's space. Turned by 90 degrees it becomes (0, 0.5),
    // and added to the arm's place at (1, 0) it gives (1, 0.5).
    Vector2 glove = s.BoneToSkeleton(s.FindBone("arm"), s.skeletonData()->attachments()[0].offset);
    EXPECT_NEAR(glove.x, 1, 1e-4f);
    EXPECT_NEAR(glove.y, 0.5f, 1e-4f);
}

TEST_F(Skeleton2DTest, AnEntryCompletesAfterItsDurationOncePerPass) {
    struct Case {
        const char* name;
        bool loop;
        float dt;
        int steps;
        int completes;
    };
    // "touch" lasts 0.5 s. Twelve steps of 0.125 make 1.5 s, three passes, and 0.125 is exact in
    // binary, so the third end is not missed by rounding. One step of 2 s covers four passes and
    // has to report each of them, while a one-shot reports one however far the step goes.
    const Case cases[] = {
        {"one-shot, before its end", false, 0.1f, 4, 0},
        {"one-shot, after its end", false, 0.1f, 20, 1},
        {"one-shot, one long step", false, 3.0f, 1, 1},
        {"looping, three passes", true, 0.125f, 12, 3},
        {"looping, one step over four passes", true, 2.0f, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        SkeletonAnimation2D& s = Make();
        TrackEntryPtr e = s.SetAnimation(0, "touch", c.loop);
        ASSERT_TRUE(e);
        int heard = 0;
        e->Complete.Subscribe([&](TrackEntry&) { ++heard; });
        Steps(c.steps, c.dt);
        EXPECT_EQ(heard, c.completes);
        EXPECT_EQ(e->completeCount(), c.completes);
    }
}

TEST_F(Skeleton2DTest, TheAwaitableResumesARoutineAfterTheCompletion) {
    SkeletonAnimation2D& s = Make();
    Runner& r = s.gameObject().AddComponent<Runner>();
    std::vector<std::string> log;
    // The lambda has a name because the coroutine reaches its captures through the closure object,
    // which must live until the routine has finished. A temporary would be gone at the first
    // resume.
    auto flame = [&]() -> Routine {
        TrackEntryPtr e = s.SetAnimation(0, "touch", false);
        co_await e->WaitForComplete();
        log.push_back("completed at " + std::to_string(e->completeCount()));
        s.SetAnimation(0, "idle", true);
    };
    r.StartCoroutine(flame());
    // The engine's frame resumes routines; the animation slot is stepped by hand here.
    for (int i = 0; i < 4; ++i) {
        Engine::Frame(0.1f);
        Animation::Update(0.1f, 0.1f);
    }
    // Only 0.4 s have been played so far, short of the 0.5 s that "touch" lasts.
    EXPECT_TRUE(log.empty());
    for (int i = 0; i < 3; ++i) {
        Engine::Frame(0.1f);
        Animation::Update(0.1f, 0.1f);
    }
    // The completion comes during an animation step, and the routine goes on in a following frame,
    // which the second loop leaves room for.
    EXPECT_EQ(log, std::vector<std::string>{"completed at 1"});
    EXPECT_EQ(s.GetCurrent(0)->animationName(), "idle");
}

TEST_F(Skeleton2DTest, AWaitOnAReplacedEntryEndsOnlyWhenAskedTo) {
    for (bool includeEnd : {false, true}) {
        SCOPED_TRACE(includeEnd ? "with end" : "complete only");
        Engine::Reset();
        SkeletonAnimation2D& s = Make();
        Runner& r = s.gameObject().AddComponent<Runner>();
        bool resumed = false;
        auto wait = [&]() -> Routine {
            TrackEntryPtr e = s.SetAnimation(0, "touch", false);
            co_await e->WaitForComplete(includeEnd);
            resumed = true;
        };
        r.StartCoroutine(wait());
        // The routine has already run up to its wait, so this replaces the "touch" entry it is
        // waiting on. That entry now ends without completing.
        s.SetAnimation(0, "idle", true);  // replaced before it completes
        for (int i = 0; i < 20; ++i) {
            Engine::Frame(0.1f);
            Animation::Update(0.1f, 0.1f);
        }
        // The loop played 2 s, four times the length of "touch", so a wait for completion alone
        // that has not resumed by now was not simply short of time.
        EXPECT_EQ(resumed, includeEnd);
    }
}

TEST_F(Skeleton2DTest, AQueuedAnimationStartsAfterTheFirst) {
    struct Case {
        const char* name;
        float delay;
        float startsAt;  // seconds after the first began
    };
    // A delay of 0 or less counts from the first animation's end, so -0.25 starts at 0.5 - 0.25 =
    // 0.25 s. A positive one counts from the first animation's start.
    const Case cases[] = {
        {"right after its end", 0, 0.5f},
        {"a little before its end", -0.25f, 0.25f},
        {"at a fixed delay", 0.75f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        SkeletonAnimation2D& s = Make();
        TrackEntryPtr first = s.SetAnimation(0, "touch", false);
        TrackEntryPtr second = s.AddAnimation(0, "idle", true, c.delay);
        ASSERT_TRUE(second);
        bool firstEnded = false;
        first->End.Subscribe([&](TrackEntry&) { firstEnded = true; });
        // A sixteenth is exact in binary, so the summed time is too, and the starts fall exactly
        // on steps 4, 8 and 12. The limit on t stops the loop if the second animation does not
        // start.
        const float dt = 1.0f / 16;
        float t = 0;
        while (s.GetCurrent(0) == first && t < 5) {
            Animation::Update(dt, dt);
            t += dt;
        }
        EXPECT_FLOAT_EQ(t, c.startsAt);
        EXPECT_TRUE(second->started());
        EXPECT_TRUE(firstEnded);
        EXPECT_NEAR(s.BoneWorldPosition(s.FindBone("root")).y, 2, 1e-5f) << "the second animation is applied";
    }
}

TEST_F(Skeleton2DTest, AnAnimationAddedToAnEmptyTrackWaitsItsDelay) {
    SkeletonAnimation2D& s = Make();
    TrackEntryPtr e = s.AddAnimation(0, "idle", true, 0.5f);
    Steps(4, 0.1f);
    EXPECT_FALSE(e->started());
    EXPECT_NEAR(s.BoneWorldPosition(s.FindBone("root")).y, 0, 1e-5f);
    // Two more steps bring the time to 0.6 s, clear of the 0.5 s delay, so the result does not
    // hang on how five tenths add up.
    Steps(2, 0.1f);
    EXPECT_TRUE(e->started());
    EXPECT_NEAR(s.BoneWorldPosition(s.FindBone("root")).y, 2, 1e-5f);
}

TEST_F(Skeleton2DTest, TimeScalesAndTheUnscaledClock) {
    struct Case {
        const char* name;
        float componentScale, entryScale;
        bool unscaled;
        float scaledDelta;
        float expectTrackTime;  // after one step with an unscaled delta of 0.1
    };
    // The track time is the chosen clock's delta times both scales: 0.1 * 0.5 = 0.05 and 0.1 * 2 =
    // 0.2. With the game stopped the scaled delta is 0, and just the unscaled component moves on.
    const Case cases[] = {
        {"plain", 1, 1, false, 0.1f, 0.1f},
        {"component at half speed", 0.5f, 1, false, 0.1f, 0.05f},
        {"entry at double speed", 1, 2, false, 0.1f, 0.2f},
        {"game time stopped", 1, 1, false, 0, 0},
        {"game time stopped, unscaled", 1, 1, true, 0, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        SkeletonAnimation2D& s = Make();
        s.timeScale = c.componentScale;
        s.unscaledTime = c.unscaled;
        TrackEntryPtr e = s.SetAnimation(0, "idle", true);
        e->timeScale = c.entryScale;
        Animation::Update(c.scaledDelta, 0.1f);
        EXPECT_NEAR(e->trackTime(), c.expectTrackTime, 1e-6f);
    }
}

TEST_F(Skeleton2DTest, HandlersMayReplaceTheAnimationOrDestroyTheObject) {
    SkeletonAnimation2D& s = Make();
    TrackEntryPtr e = s.SetAnimation(0, "touch", true);
    int completes = 0;
    e->Complete.Subscribe([&](TrackEntry&) {
        ++completes;
        s.SetAnimation(0, "untouch", false);  // re-entrant: the track changes under the step
    });
    // 5 s over a 0.5 s animation would make ten completions. Once the first handler has replaced
    // the entry, the remaining nine must not be raised on it.
    Steps(1, 5.0f);  // ten passes in one step: the first replaces the entry
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(e->ended());
    EXPECT_EQ(s.GetCurrent(0)->animationName(), "untouch");

    TrackEntryPtr u = s.GetCurrent(0);
    GameObject& go = s.gameObject();
    // The handler destroys the object in the middle of its own step. The entry itself lives on
    // through u, so it can still be asked afterwards.
    u->Complete.Subscribe([&](TrackEntry&) { Object::Destroy(go); });
    Steps(1, 1.0f);
    Engine::Frame(0.1f);  // the object goes
    // More steps after the object has gone: the update must no longer reach the destroyed
    // component.
    Steps(3, 1.0f);
    EXPECT_TRUE(u->ended()) << "an entry of a destroyed skeleton reads as ended";
}

TEST_F(Skeleton2DTest, AnEntryHeldPastItsSkeletonStillReads) {
    TrackEntryPtr kept;
    {
        SkeletonAnimation2D& s = Make();
        kept = s.SetAnimation(0, "touch", false);
        // Replacing the data drops the component's hold on the old set, so the kept entry has to
        // hold on to what its name and duration are read from.
        s.SetSkeletonData(Hand());  // the old data has no other owner now
    }
    Engine::Reset();
    EXPECT_TRUE(kept->ended());
    EXPECT_EQ(kept->animationName(), "touch");
    EXPECT_FLOAT_EQ(kept->duration(), 0.5f);
}

TEST_F(Skeleton2DTest, UnknownAnimationsAreLoggedAndReturnNull) {
    LogCapture log;
    SkeletonAnimation2D& s = Make();
    EXPECT_EQ(s.SetAnimation(0, "wave", true), nullptr);
    // A negative track is refused in the same way as an unknown name: null comes back and one
    // error is logged, which makes two in all.
    EXPECT_EQ(s.AddAnimation(-1, "idle", true), nullptr);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "wave"));
    EXPECT_EQ(log.At(LogLevel::Error).size(), 2u);
}

}  // namespace
