// Tweens tied to the life of engine objects: a tween never outlives what it writes to.
// The setters write into the objects themselves, so a tween applied after its target
// went is a use after free (the sanitizer build catches it).
#include <functional>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "platform/engine/Engine.h"

namespace {

// Holds the float inside the component, so a late write would land in the memory of a destroyed
// object.
class Mover : public Behaviour<Mover> {
public:
    float value = 0;
};

// What every tween of a case reports, kept outside the objects that die.
struct Journal {
    // Counts setter calls for MoverTween, but OnUpdate calls for the tweens made through Counted.
    int sets = 0;
    int updates = 0;
    int completes = 0;
    int kills = 0;
};

// The callbacks keep a reference to the journal, so it has to outlive the tween.
TweenRef Watched(TweenRef t, Journal& j) {
    return t.OnUpdate([&j] { ++j.updates; }).OnComplete([&j] { ++j.completes; }).OnKill([&j] { ++j.kills; });
}

// A float of the mover, counted.
TweenRef MoverTween(Mover& m, Journal& j, float duration = 1) {
    // A bare pointer, which keeps nothing alive: the tween must be tied to the mover, its object
    // or scene, or sit in a sequence that is.
    Mover* p = &m;
    return Watched(Tween::Float([p] { return p->value; },
                                [p, &j](float v) {
                                    p->value = v;
                                    ++j.sets;
                                },
                                10.0f, duration),
                   j);
}

// A Transform tween, counted through OnUpdate (its setter is the engine's own).
TweenRef Counted(TweenRef t, Journal& j) { return Watched(t, j).OnUpdate([&j] { ++j.sets; }); }

// The engine's pointer overloads are refused at compile time: the token cannot be forgotten.
template <class P>
concept CanTargetPointer = requires(TweenRef t, P p) { t.SetTarget(p); };
// The same question for the form with an explicit life token; that form is meant for plain
// addresses.
template <class P>
concept CanTargetPointerWithToken = requires(TweenRef t, P p) { t.SetTarget(p, std::weak_ptr<const void>{}); };
// Object pointers convert to const void* by themselves, so without the refusal SetTarget(&mover)
// would compile and tie the tween to an address instead of a life.
static_assert(!CanTargetPointer<Mover*>);
static_assert(!CanTargetPointer<const Component*>);
static_assert(!CanTargetPointer<GameObject*>);
static_assert(!CanTargetPointer<Transform*>);
static_assert(!CanTargetPointer<Scene*>);
static_assert(!CanTargetPointerWithToken<Mover*>);
static_assert(!CanTargetPointerWithToken<GameObject*>);
static_assert(CanTargetPointer<int*>);  // other identities still go by address
static_assert(CanTargetPointer<std::nullptr_t>);
static_assert(CanTargetPointerWithToken<const void*>);

class TweenLifeTest : public EngineTweenTest {
protected:
    void SetUp() override {
        EngineTweenTest::SetUp();
        // The scene is built anew on each load, so a test can reset the engine and load again to
        // get a fresh knight and mover.
        SceneManager::RegisterScene("Level", [](Scene& s) { s.CreateRoot("Knight").AddComponent<Mover>(); });
        ASSERT_NE(SceneManager::LoadScene("Level"), nullptr);
        m_knight = GameObject::Find("Knight");
        ASSERT_NE(m_knight, nullptr);
        m_mover = m_knight->GetComponent<Mover>();
    }

    // Frames whose tween phase is driven by hand: the engine's hook is gone after a reset.
    static void TweenFrames(int n) {
        // Each frame is 0.1 s, so a tween of 0.1 s ends in the first one.
        for (int i = 0; i < n; ++i) Tweens::Update(0.1f, 0.1f);
    }

    // Both point into the world made by SetUp and dangle once that world is reset or the knight
    // destroyed. Tests that reset between cases look the objects up again.
    GameObject* m_knight = nullptr;
    Mover* m_mover = nullptr;
};

// The ways a target can go. The first three take effect in the course of a frame, the reset at
// once.
enum class End { DestroyComponent, DestroyObject, UnloadScene, ResetEngine };

struct LifeCase {
    const char* name;
    // Makes the tween on the freshly loaded knight and its mover, reporting to the journal.
    std::function<TweenRef(GameObject&, Mover&, Journal&)> make;
    End end;
};

// How each case makes its tween: tied by SetTarget, or by a Transform constructor.
TweenRef ToComponent(GameObject&, Mover& m, Journal& j) { return MoverTween(m, j).SetTarget(m); }
// The target need not be the thing written to: the mover goes with its object, so a tie to the
// object covers it too.
TweenRef ToObject(GameObject& g, Mover& m, Journal& j) { return MoverTween(m, j).SetTarget(g); }
TweenRef ToTransform(GameObject& g, Mover& m, Journal& j) { return MoverTween(m, j).SetTarget(g.transform()); }
TweenRef ToScene(GameObject& g, Mover& m, Journal& j) { return MoverTween(m, j).SetTarget(*g.scene()); }
// No SetTarget here: the factory itself ties the tween to the transform. The same goes for the
// factories below.
TweenRef Move(GameObject& g, Mover&, Journal& j) { return Counted(Tween::Move(g.transform(), Vector3(5, 0, 0), 1), j); }
TweenRef LocalMove(GameObject& g, Mover&, Journal& j) {
    return Counted(Tween::LocalMove(g.transform(), Vector3(5, 0, 0), 1), j);
}
TweenRef Scale(GameObject& g, Mover&, Journal& j) { return Counted(Tween::Scale(g.transform(), Vector3(2), 1), j); }
TweenRef Rotate(GameObject& g, Mover&, Journal& j) {
    return Counted(Tween::Rotate(g.transform(), Vector3(0, 90, 0), 1), j);
}
TweenRef LocalRotate(GameObject& g, Mover&, Journal& j) {
    return Counted(Tween::LocalRotate(g.transform(), Vector3(0, 0, 720), 1, false), j);
}
TweenRef Punch(GameObject& g, Mover&, Journal& j) {
    return Counted(Tween::PunchScale(g.transform(), Vector3(1), 1), j);
}
TweenRef Path(GameObject& g, Mover&, Journal& j) {
    // One group of three vectors: the first is where the path ends, the other two shape the way
    // there.
    return Counted(Tween::Path(g.transform(), {Vector3(3, 0, 0), Vector3(1, 1, 0), Vector3(2, 1, 0)}, 1), j);
}
// Retargeting a Transform tween moves its target, not the tie to what it writes.
TweenRef MoveRetargeted(GameObject& g, Mover& m, Journal& j) {
    GameObject& keeper = GameObject::Create("Keeper");
    // Lets the keeper survive the unloading of a scene, so the new target is still alive when the
    // knight goes and cannot be what ends the tween.
    Object::DontDestroyOnLoad(keeper);
    return Move(g, m, j).SetTarget(keeper);
}
// Clearing the target takes away the identity for lookups; the tween must still die with the
// transform.
TweenRef MoveUntargeted(GameObject& g, Mover& m, Journal& j) { return Move(g, m, j).SetTarget(nullptr); }

TEST_F(TweenLifeTest, TweenDiesWithItsTargetAndNeverTouchesItAgain) {
    const LifeCase cases[] = {
        {"component, component destroyed", ToComponent, End::DestroyComponent},
        {"component, object destroyed", ToComponent, End::DestroyObject},
        {"component, scene unloaded", ToComponent, End::UnloadScene},
        {"component, engine reset", ToComponent, End::ResetEngine},
        {"object, object destroyed", ToObject, End::DestroyObject},
        {"transform, object destroyed", ToTransform, End::DestroyObject},
        {"scene, scene unloaded", ToScene, End::UnloadScene},
        {"scene, engine reset", ToScene, End::ResetEngine},
        {"Move, object destroyed", Move, End::DestroyObject},
        {"LocalMove, scene unloaded", LocalMove, End::UnloadScene},
        {"Scale, engine reset", Scale, End::ResetEngine},
        {"Rotate, object destroyed", Rotate, End::DestroyObject},
        {"LocalRotate, engine reset", LocalRotate, End::ResetEngine},
        {"PunchScale, object destroyed", Punch, End::DestroyObject},
        {"Path, scene unloaded", Path, End::UnloadScene},
        {"Move retargeted to a survivor, object destroyed", MoveRetargeted, End::DestroyObject},
        {"Move untargeted, scene unloaded", MoveUntargeted, End::UnloadScene},
    };
    for (const LifeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty tween service and a new world, so nothing carries over
        // from the case before.
        Tweens::KillAll();
        Engine::Reset();
        // The reset dropped the hook that SetUp installed; without a new one RunFrames would not
        // move any tween.
        Engine::SetTweenHook([](float s, float u) { Tweens::Update(s, u); });
        ASSERT_NE(SceneManager::LoadScene("Level"), nullptr);
        GameObject* knight = GameObject::Find("Knight");
        ASSERT_NE(knight, nullptr);
        Mover& mover = *knight->GetComponent<Mover>();

        Journal j;
        // Endless, so the tween cannot finish by itself and being inactive later can only mean
        // that its target went.
        TweenRef t = c.make(*knight, mover, j).SetLoops(-1, LoopType::Yoyo);
        Engine::RunFrames(3);
        // Proves that the tween was really writing; otherwise the checks for silence below would
        // pass for a tween that never ran.
        ASSERT_GT(j.sets, 0);
        ASSERT_TRUE(t.IsActive());

        switch (c.end) {
        case End::DestroyComponent: Object::Destroy(mover); break;
        case End::DestroyObject: Object::Destroy(*knight); break;
        case End::UnloadScene: SceneManager::UnloadSceneAsync("Level"); break;
        case End::ResetEngine: Engine::Reset(); break;
        }
        // After a reset the objects are already gone, so the tween must be inactive without a
        // further frame.
        if (c.end != End::ResetEngine) Engine::RunFrames(1);  // the object goes at the end of the frame
        EXPECT_FALSE(t.IsActive());
        // Taken after the frame that removed the target, since the tween may still have written
        // during it while the object stood.
        const Journal before = j;
        // Driven by hand as well, because after a reset RunFrames alone no longer reaches the
        // tweens.
        TweenFrames(5);
        Engine::RunFrames(5);
        EXPECT_EQ(j.sets, before.sets);
        EXPECT_EQ(j.updates, before.updates);
        // The tween neither completes nor reports a kill: it goes without calling into anything
        // that may be dead.
        EXPECT_EQ(j.completes, 0);
        EXPECT_EQ(j.kills, 0);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

// Any kill of a tween whose world went (a KillAll after an engine reset above all) runs
// none of its callbacks: OnKill usually touches the target.
TEST_F(TweenLifeTest, KillsAfterTheTargetWentRunNoCallback) {
    struct KillCase {
        const char* name;
        // Gets both the handle and the old address, so ways to kill by handle, target or id fit
        // one table.
        std::function<void(TweenRef, const void*)> kill;
    } cases[] = {
        {"KillAll", [](TweenRef, const void*) { Tweens::KillAll(); }},
        {"Kill by target", [](TweenRef, const void* target) { Tweens::Kill(target); }},
        {"Kill by target, completing", [](TweenRef, const void* target) { Tweens::Kill(target, true); }},
        {"Kill by id", [](TweenRef, const void*) { Tweens::KillById("walk"); }},
        {"handle Kill", [](TweenRef t, const void*) { t.Kill(); }},
        {"handle Kill, completing", [](TweenRef t, const void*) { t.Kill(true); }},
        {"handle Restart", [](TweenRef t, const void*) { t.Restart(); }},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        ASSERT_NE(SceneManager::LoadScene("Level"), nullptr);
        Mover& mover = *GameObject::Find("Knight")->GetComponent<Mover>();
        Journal j;
        // The id is there for the KillById case.
        TweenRef t = MoverTween(mover, j).SetTarget(mover).SetId("walk");
        TweenFrames(2);
        // One write per frame; the count must stay at 2 from here on.
        ASSERT_EQ(j.sets, 2);
        // Kept as an identity to look up by. The object behind it is gone after the reset and the
        // address must not be dereferenced.
        const void* target = &mover;
        Engine::Reset();
        // No update runs between the reset and the kill, so the kill itself has to notice that the
        // target is dead.
        c.kill(t, target);
        EXPECT_EQ(j.kills, 0);
        EXPECT_EQ(j.completes, 0);
        // Completing would write the end value and a restart the start value; either would raise
        // the count to 3.
        EXPECT_EQ(j.sets, 2);
        TweenFrames(2);
        EXPECT_EQ(j.sets, 2);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

// The counterpart to the test above: silence is for dead targets, and a living one still gets its
// OnKill.
TEST_F(TweenLifeTest, TargetStillAliveWhenKilledHearsOnKill) {
    Journal j;
    MoverTween(*m_mover, j).SetTarget(*m_mover);
    Engine::RunFrames(1);
    Tweens::Kill(m_mover);
    EXPECT_EQ(j.kills, 1);
    EXPECT_FALSE(Tweens::IsTweening(m_mover));
}

// The world ends inside a callback: the tween's later callbacks of the same update are skipped.
TEST_F(TweenLifeTest, EngineResetInsideACallbackStopsTheRestOfTheUpdate) {
    Journal j;
    Mover* m = m_mover;
    TweenRef t = MoverTween(*m, j, 0).SetTarget(*m);  // zero duration: update and complete at once
    // Replaces the OnUpdate set by Watched, so the count is kept here.
    t.OnUpdate([&j] {
        ++j.updates;
        Engine::Reset();
    });
    TweenFrames(1);
    EXPECT_EQ(j.updates, 1);
    // Completion was due in this same update; the target has to be checked again after each
    // callback, not once per frame.
    EXPECT_EQ(j.completes, 0);
    EXPECT_EQ(j.kills, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenLifeTest, OnStepCompleteThatDestroysItsOwnTarget) {
    Journal j;
    int steps = 0;
    GameObject* knight = m_knight;
    // The object stays until the end of the frame, so the rest of this callback and update still
    // finds it.
    TweenRef t = MoverTween(*m_mover, j, 0.2f).SetTarget(*m_mover).SetLoops(-1).OnStepComplete([&steps, knight] {
        ++steps;
        Object::Destroy(*knight);
    });
    Engine::RunFrames(30);
    // 30 frames are about 0.5 s and the loop is 0.2 s long: a surviving tween would have counted a
    // second step at 0.4 s.
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(j.kills, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenLifeTest, OnCompleteThatDestroysItsOwnTarget) {
    Journal j;
    GameObject* knight = m_knight;
    // Takes the place of the OnComplete from Watched, so completes is counted here.
    MoverTween(*m_mover, j, 0.1f).SetTarget(*m_mover).OnComplete([&j, knight] {
        ++j.completes;
        Object::Destroy(*knight);
    });
    // Kept after finishing: the restart comes after the object went.
    Journal k;
    // Tied to the knight while writing into its mover; without auto-kill it is still held when the
    // object has gone.
    TweenRef kept = MoverTween(*m_mover, k, 0.1f).SetTarget(*knight).SetAutoKill(false).OnComplete([knight] {
        Object::Destroy(*knight);
    });
    // About 0.17 s, enough for both tweens of 0.1 s to finish and for the object to be removed.
    Engine::RunFrames(10);
    EXPECT_EQ(j.completes, 1);
    EXPECT_EQ(j.kills, 1);  // the object was still there when the tween ended
    const int sets = k.sets;
    // On a living target Restart would rewind at once through the setter, so an unchanged count
    // shows that it did nothing.
    kept.Restart();
    Engine::RunFrames(10);
    EXPECT_EQ(k.sets, sets);
    EXPECT_EQ(k.kills, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenLifeTest, SequenceGoesOnWithoutThePieceOfADeadTarget) {
    GameObject& other = GameObject::Create("Other");
    // Keeps the second target out of the unloading that takes the first one.
    Object::DontDestroyOnLoad(other);
    Mover& survivor = other.AddComponent<Mover>();
    Journal dead, live;
    int completed = 0;
    Sequence::Create()
        .Append(MoverTween(*m_mover, dead, 0.5f).SetTarget(*m_mover))
        .Append(MoverTween(survivor, live, 0.5f).SetTarget(survivor))
        .OnComplete([&] { ++completed; });
    Engine::RunFrames(6);  // 0.1 s into the first piece
    ASSERT_GT(dead.sets, 0);
    SceneManager::UnloadSceneAsync("Level");
    Engine::RunFrames(1);
    // Read after the unloading frame, in which the first piece may still have run.
    const int deadSets = dead.sets;
    // About 1.5 s, well past the one second of the whole timeline. The second piece must reach its
    // end and the sequence must complete, though the first never did.
    Engine::RunFrames(90);
    EXPECT_EQ(dead.sets, deadSets);
    EXPECT_EQ(dead.completes + dead.kills, 0);
    EXPECT_EQ(survivor.value, 10.0f);
    EXPECT_EQ(live.completes, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// A sequence tied to an object dies with it, its pieces too, silently.
TEST_F(TweenLifeTest, SequenceTiedToADeadTargetDiesWithItsPieces) {
    // The piece has no target of its own: what guards its writes into the mover is the tie of the
    // sequence to the knight.
    Journal a;
    int seqCallbacks = 0;
    Sequence::Create()
        .Append(MoverTween(*m_mover, a, 0.5f))
        .AppendCallback([&] { ++seqCallbacks; })
        .SetTarget(*m_knight)
        .OnComplete([&] { ++seqCallbacks; })
        .OnKill([&] { ++seqCallbacks; });
    Engine::RunFrames(3);
    Object::Destroy(*m_knight);
    Engine::RunFrames(1);
    const int sets = a.sets;
    // One second, past the end at 0.5 s, where the callback and OnComplete would have run.
    Engine::RunFrames(60);
    EXPECT_EQ(a.sets, sets);
    EXPECT_EQ(a.kills + a.completes, 0);
    // One counter for the callback, OnComplete and OnKill: zero means that none of them ran.
    EXPECT_EQ(seqCallbacks, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// A sequence callback that ends the world: the sequence stops there.
TEST_F(TweenLifeTest, SequenceCallbackThatResetsTheEngine) {
    Journal a, b;
    int completed = 0;
    Mover* m = m_mover;
    Sequence::Create()
        .Append(MoverTween(*m, a, 0.1f).SetTarget(*m))
        .AppendCallback([] { Engine::Reset(); })
        .Append(MoverTween(*m, b, 0.1f))  // untied, but its sequence is tied
        .SetTarget(*m_knight)
        .OnComplete([&] { ++completed; });
    // The first frame ends the first piece at 0.1 s and then runs the callback, so that piece has
    // completed before the world goes. Frames are driven by hand, as the reset takes the hook
    // away.
    TweenFrames(5);
    EXPECT_EQ(a.completes, 1);
    // The second piece would start at the time of the callback, in the same frame; one write would
    // go into a destroyed mover.
    EXPECT_EQ(b.sets, 0);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenLifeTest, TransformFactoriesEndOnTheirValues) {
    Transform& t = m_knight->transform();
    // The handles are dropped: the service keeps the tweens running. The three write different
    // parts of the transform and can overlap.
    Tween::Move(t, Vector3(1, 2, 3), 0.5f);
    Tween::Scale(t, Vector3(2, 2, 2), 0.5f);
    Tween::LocalRotate(t, Vector3(0, 45, 0), 0.5f);
    // Holds without any SetTarget, as the factories use the transform itself as the target.
    EXPECT_TRUE(Tweens::IsTweening(&t));
    // About 0.67 s, past the end of the 0.5 s tweens.
    Engine::RunFrames(40);
    EXPECT_NEAR(glm::distance(t.position(), Vector3(1, 2, 3)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(t.localScale(), Vector3(2)), 0, 1e-5f);
    EXPECT_NEAR(t.localEulerAngles().y, 45, 1e-3f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    Tween::Path(t, {Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(0.5f, 0.5f, 0)}, 0.5f);
    Tween::PunchScale(t, Vector3(1), 0.5f);
    Engine::RunFrames(40);
    // The path ends on the first vector of its group, not on the last one listed.
    EXPECT_NEAR(glm::distance(t.position(), Vector3(0)), 0, 1e-5f);
    // A punch swings around the scale it started from and must return to it, here the 2 left by
    // the tween above.
    EXPECT_NEAR(glm::distance(t.localScale(), Vector3(2)), 0, 1e-5f);
}

}  // namespace
