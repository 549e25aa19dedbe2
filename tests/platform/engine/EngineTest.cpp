/*
 * Drives the engine frame by frame and checks what scripted components experience: callback order,
 * routines, deferred destruction, scenes, messages, events, cloning, transforms, lookups and
 * pooling. Engine, scene registry and journal are process-wide, so the fixture resets them around
 * a test, and no test may rely on what another left behind. Where time matters a test advances it
 * with RunFrames, sixty frames to the second, and then reads the journal or the fields of a
 * component. References to engine objects dangle once destruction has been carried out, so checks
 * after that point go through handles or lookups.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/LogCapture.h"

namespace {

// Records its callbacks into a shared journal.
std::vector<std::string> g_journal;

class Probe : public Behaviour<Probe> {
public:
    // Read when a callback fires, not when the component is added. A tag assigned after
    // AddComponent on an active object misses Awake and OnEnable, which are journaled under "p".
    std::string tag = "p";
    int updates = 0;
    int fixedUpdates = 0;
    void Awake() override { g_journal.push_back(tag + ".Awake"); }
    void OnEnable() override { g_journal.push_back(tag + ".OnEnable"); }
    void Start() override { g_journal.push_back(tag + ".Start"); }
    void Update() override {
        // Journals the first update and merely counts the rest, so exact journal comparisons don't
        // depend on how many frames a test runs.
        if (updates++ == 0) g_journal.push_back(tag + ".Update");
    }
    // Counted but not journaled: the number of steps in a frame depends on accumulated time, so
    // entries here would disturb the exact journal comparisons.
    void FixedUpdate() override { fixedUpdates++; }
    void OnDisable() override { g_journal.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_journal.push_back(tag + ".OnDestroy"); }
};

class Receiver : public Behaviour<Receiver> {
public:
    std::vector<std::string> got;
    void Awake() override {
        // Binds a message name to a method, with the parameter type taken from the method. This
        // happens in the creation step, so a receiver that has not been awakened has bound nothing
        // yet.
        Answer("AttackStart", &Receiver::AttackStart);
        Answer("ActiveTrap", &Receiver::ActiveTrap);
        Answer("SetCount", &Receiver::SetCount);
    }
    void AttackStart() { got.push_back("AttackStart"); }
    void ActiveTrap(bool on) { got.push_back(on ? "ActiveTrap:true" : "ActiveTrap:false"); }
    void SetCount(int n) { got.push_back("SetCount:" + std::to_string(n)); }
};

// Routines that append to the log only after their wait is over, so the order of the entries is
// the order in which the waits ended.
class Waiter : public Behaviour<Waiter> {
public:
    std::vector<std::string> log;
    Routine Scaled(float s) {
        co_await WaitForSeconds(s);
        log.push_back("scaled");
    }
    Routine Real(float s) {
        co_await WaitForSecondsRealtime(s);
        log.push_back("real");
    }
    Routine Fixed() {
        co_await WaitForFixedUpdate();
        log.push_back("fixed");
    }
    Routine Frames(int n) {
        // Suspends once per frame, so Frames(3) logs when it is resumed for the third time; with n
        // of 0 it would log without waiting.
        for (int i = 0; i < n; ++i) co_await NextFrame();
        log.push_back("frames");
    }
    Routine Inner() {
        log.push_back("inner.begin");
        co_await NextFrame();
        log.push_back("inner.end");
    }
    Routine Outer() {
        // Outer goes on only when Inner has run to its end, and does so in the same frame, without
        // a wait of its own.
        co_await Inner();
        log.push_back("outer.end");
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        SceneManager::ClearRegistry();
        // Cleared after the reset, so that anything leftover Probes write while the engine drops
        // them is discarded too.
        g_journal.clear();
    }
    void TearDown() override {
        Engine::Reset();
        SceneManager::ClearRegistry();
    }
};

TEST_F(EngineTest, CreationStepRunsAtAddAndStartBeforeFirstUpdate) {
    GameObject& g = GameObject::Create("A");
    g.AddComponent<Probe>();
    // No frame has run yet: both entries come from inside AddComponent, while Start waits for the
    // first frame.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    Engine::RunFrames(1);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update"}));
}

TEST_F(EngineTest, InactiveObjectDefersCreationStepUntilFirstActivation) {
    GameObject& g = GameObject::Create("A");
    g.SetActive(false);
    Probe& p = g.AddComponent<Probe>();
    Engine::RunFrames(2);
    EXPECT_TRUE(g_journal.empty());
    EXPECT_EQ(p.updates, 0);
    g.SetActive(true);
    // SetActive itself runs the postponed Awake and OnEnable, before any further frame.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    Engine::RunFrames(1);
    EXPECT_EQ(p.updates, 1);
}

TEST_F(EngineTest, DeactivationStopsRoutinesAndDisablingDoesNot) {
    GameObject& g = GameObject::Create("A");
    Waiter& w = g.AddComponent<Waiter>();
    w.StartCoroutine("Frames", w.Frames(3));
    w.SetEnabled(false);  // disabling the component keeps its routines, as the common engines do
    // One frame more than the three the routine waits for.
    Engine::RunFrames(4);
    EXPECT_EQ(w.log, std::vector<std::string>{"frames"});
    w.StartCoroutine("Frames", w.Frames(3));
    g.SetActive(false);
    // Deactivating the object stops the routine within the call, so the name is free again at
    // once.
    EXPECT_FALSE(w.IsRoutineRunning("Frames"));
    g.SetActive(true);
    // Five frames would be enough for the three-frame wait, so the unchanged log shows that
    // reactivation does not resume a stopped routine.
    Engine::RunFrames(5);
    EXPECT_EQ(w.log, std::vector<std::string>{"frames"});
}

TEST_F(EngineTest, StartingOnInactiveObjectIsRefused) {
    GameObject& g = GameObject::Create("A");
    Waiter& w = g.AddComponent<Waiter>();
    g.SetActive(false);
    // A refused start still returns a handle. It reports done from the outset, and nothing is
    // added to the running count.
    Coroutine c = w.StartCoroutine("Frames", w.Frames(1));
    EXPECT_TRUE(c.done());
    EXPECT_EQ(Routines::RunningCount(), 0);
}

TEST_F(EngineTest, DestructionIsDeferredAndHandlesGoNull) {
    GameObject& g = GameObject::Create("A");
    GameObject& child = g.CreateChild("B");
    // The component sits on the child while the parent is destroyed, so the checks on hp and the
    // journal also prove that destruction reaches the whole subtree.
    Probe& p = child.AddComponent<Probe>();
    Handle<GameObject> hg(g);
    Handle<Probe> hp(p);
    Engine::RunFrames(1);
    Object::Destroy(g);
    EXPECT_TRUE(hg);  // still there until the end of the frame
    EXPECT_EQ(GameObject::Find("A"), &g);
    Engine::RunFrames(1);
    EXPECT_FALSE(hg);
    EXPECT_FALSE(hp);
    // From here on g, child and p refer to freed objects; only the handles and a fresh lookup may
    // be used.
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    EXPECT_EQ(g_journal.back(), "p.OnDestroy");
}

TEST_F(EngineTest, DelayedDestructionUsesScaledTime) {
    GameObject& g = GameObject::Create("A");
    Handle<GameObject> h(g);
    Object::Destroy(g, 0.5f);
    // 29 frames are about 0.483 s, short of the 0.5 s delay, and 31 are about 0.517 s, past it.
    // Frame 30 lands on the limit itself, where float rounding would decide, so it is not checked.
    Engine::RunFrames(29);
    EXPECT_TRUE(h);
    Engine::RunFrames(2);
    EXPECT_FALSE(h);
}

TEST_F(EngineTest, SingleLoadUnloadsAllButSurvivorsAdditiveKeeps) {
    SceneManager::RegisterScene("One", [](Scene& s) { s.CreateRoot("InOne"); });
    SceneManager::RegisterScene("Two", [](Scene& s) { s.CreateRoot("InTwo"); });
    SceneManager::LoadScene("One");
    GameObject& keeper = GameObject::Create("Keeper");
    Object::DontDestroyOnLoad(keeper);
    SceneManager::LoadScene("Two", LoadSceneMode::Additive);
    // The surviving object adds nothing to the count: One and Two make 2.
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_NE(GameObject::Find("InOne"), nullptr);
    // An additive load leaves the active scene as it was.
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "One");

    // Scenes are indexed in order of registration, so One is 0 and Two is 1. The additively loaded
    // Two is replaced by a new one as well, which leaves a count of 1.
    SceneManager::LoadScene(1, LoadSceneMode::Single);
    // The old scenes are invisible at once, even before their objects are gone.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(GameObject::Find("InOne"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Two");
    // The frame carries out the pending destruction, so the two lookups after it show what really
    // outlived the load.
    Engine::RunFrames(1);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    EXPECT_NE(GameObject::Find("InTwo"), nullptr);
}

TEST_F(EngineTest, SceneBeingUnloadedIsInvisibleToLookups) {
    SceneManager::RegisterScene("Master", [](Scene& s) { s.CreateRoot("Root"); });
    SceneManager::RegisterScene("Level", [](Scene& s) { s.CreateRoot("LevelRoot").AddComponent<Probe>(); });
    SceneManager::LoadScene("Master");
    SceneManager::LoadScene("Level", LoadSceneMode::Additive);
    AsyncOperation op = SceneManager::UnloadSceneAsync("Level");
    // The unload finishes during a frame, yet name, path and type lookups must already ignore the
    // scene here.
    EXPECT_FALSE(op.isDone());
    EXPECT_EQ(SceneManager::GetSceneByName("Level"), nullptr);
    EXPECT_EQ(GameObject::Find("LevelRoot"), nullptr);
    EXPECT_TRUE(Object::FindObjectsOfType<Probe>().empty());
    Engine::RunFrames(1);
    EXPECT_TRUE(op.isDone());
}

TEST_F(EngineTest, AsyncLoadCompletesOnALaterFrameAndAwakesWholeScene) {
    // Creation steps run once the whole scene exists, so lookups inside them find siblings.
    struct Finder : Behaviour<Finder> {
        bool found = false;
        // Records whether the sibling that is created after this component's own object can
        // already be found.
        void Awake() override { found = GameObject::Find("Late") != nullptr; }
    };
    static bool s_found = false;
    SceneManager::RegisterScene("S", [](Scene& s) {
        // On an object created directly, Awake would run inside AddComponent, before Late exists,
        // and found would stay false. During a load it is held back until the builder function has
        // returned.
        s.CreateRoot("Early").AddComponent<Finder>();
        s.CreateRoot("Late");
    });
    AsyncOperation op = SceneManager::LoadSceneAsync("S");
    EXPECT_FALSE(op.isDone());
    EXPECT_EQ(SceneManager::GetSceneByName("S"), nullptr);
    Engine::RunFrames(1);
    EXPECT_TRUE(op.isDone());
    GameObject* early = GameObject::Find("Early");
    // Asserted rather than expected, because the next statement dereferences the pointer.
    ASSERT_NE(early, nullptr);
    s_found = early->GetComponent<Finder>()->found;
    EXPECT_TRUE(s_found);
}

TEST_F(EngineTest, MessagesReachAnsweringComponentsAndRequireReceiver) {
    GameObject& root = GameObject::Create("Enemies");
    Receiver& a = root.CreateChild("E1").AddComponent<Receiver>();
    GameObject& off = root.CreateChild("E2");
    // Added while its object is still active, so its answers are bound. It stays silent later
    // because the object is inactive, not because it lacks a binding.
    Receiver& b = off.AddComponent<Receiver>();
    off.SetActive(false);
    LogCapture log;
    // True means that at least one component answered; E1 is enough, although E2 hears nothing.
    EXPECT_TRUE(BroadcastMessage(root, "ActiveTrap", true));
    EXPECT_TRUE(BroadcastMessage(root, "SetCount", 3));
    EXPECT_EQ(a.got, (std::vector<std::string>{"ActiveTrap:true", "SetCount:3"}));
    EXPECT_TRUE(b.got.empty());  // inactive objects hear nothing

    // SendMessage asks the given object alone and not its children, so E1 does not count. The
    // missing receiver gives false and one logged error.
    EXPECT_FALSE(SendMessage(root, "AttackStart"));  // root itself has no receiver
    EXPECT_EQ(log.At(LogLevel::Error).size(), 1u);
    EXPECT_FALSE(BroadcastMessage(root, "Nobody", {}, SendMessageOptions::DontRequireReceiver));
    // Still the single error from SendMessage: with DontRequireReceiver a message nobody answers
    // returns false without logging.
    EXPECT_EQ(log.At(LogLevel::Error).size(), 1u);
}

TEST_F(EngineTest, TimeScaleZeroStopsScaledWaitsAndFixedStepsButNotRealWaits) {
    GameObject& g = GameObject::Create("A");
    Waiter& w = g.AddComponent<Waiter>();
    Probe& p = g.AddComponent<Probe>();
    Engine::RunFrames(1);
    int fixedBefore = p.fixedUpdates;
    Time::SetTimeScale(0);
    w.StartCoroutine("S", w.Scaled(0.1f));
    w.StartCoroutine("R", w.Real(0.1f));
    w.StartCoroutine("F", w.Fixed());
    // 30 frames are half a second of real time, well past the 0.1 s real wait, while scaled time
    // stands still and yields no fixed step.
    Engine::RunFrames(30);
    EXPECT_EQ(w.log, std::vector<std::string>{"real"});
    EXPECT_EQ(p.fixedUpdates, fixedBefore);
    Time::SetTimeScale(1);
    Engine::RunFrames(10);
    // Ten frames give about 0.167 s of scaled time. The first fixed step is due after 0.02 s and
    // the scaled wait after 0.1 s, hence this order.
    EXPECT_EQ(w.log, (std::vector<std::string>{"real", "fixed", "scaled"}));
}

TEST_F(EngineTest, FixedStepsFollowScaledTime) {
    GameObject& g = GameObject::Create("A");
    Probe& p = g.AddComponent<Probe>();
    Engine::RunFrames(60);  // one second: 50 steps of 0.02 s
    EXPECT_NEAR(p.fixedUpdates, 50, 1);
    Time::SetTimeScale(0.5f);
    int before = p.fixedUpdates;
    Engine::RunFrames(60);
    // Half a second of scaled time at 0.02 s a step gives 25. The tolerance of one allows for the
    // remainder carried between frames and for rounding.
    EXPECT_NEAR(p.fixedUpdates - before, 25, 1);
}

TEST_F(EngineTest, NestedRoutinesAndStopByName) {
    GameObject& g = GameObject::Create("A");
    Waiter& w = g.AddComponent<Waiter>();
    w.StartCoroutine("Outer", w.Outer());
    // StartCoroutine runs the body at once up to its first wait, through the nested routine as
    // well.
    EXPECT_EQ(w.log, std::vector<std::string>{"inner.begin"});
    Engine::RunFrames(1);
    EXPECT_EQ(w.log, (std::vector<std::string>{"inner.begin", "inner.end", "outer.end"}));

    w.log.clear();
    w.StartCoroutine("Outer", w.Outer());
    w.StopCoroutine("Outer");
    Engine::RunFrames(3);
    // Stopping Outer by name also ends the Inner it is waiting for; otherwise "inner.end" would
    // follow on the next frame.
    EXPECT_EQ(w.log, std::vector<std::string>{"inner.begin"});
}

TEST_F(EngineTest, RoutineMayStopItself) {
    struct SelfStopper : Behaviour<SelfStopper> {
        int after = 0;
        Routine Run() {
            // Called while this body is running, so its coroutine frame must stay alive until the
            // wait below. After that wait it is never resumed, and after remains 0.
            StopCoroutine("Run");
            co_await NextFrame();
            after++;
        }
    };
    GameObject& g = GameObject::Create("A");
    auto& s = g.AddComponent<SelfStopper>();
    s.StartCoroutine("Run", s.Run());
    Engine::RunFrames(3);
    EXPECT_EQ(s.after, 0);
    EXPECT_EQ(Routines::RunningCount(), 0);
}

TEST_F(EngineTest, EventsSkipDestroyedSubscribers) {
    Event<int> ev;
    GameObject& g = GameObject::Create("A");
    Probe& p = g.AddComponent<Probe>();
    int calls = 0, free = 0;
    // Tied to the Probe's life, unlike the plain function below, which lasts until it is
    // unsubscribed by id.
    ev.Subscribe(&p, [&](int) { calls++; });
    int id = ev.Subscribe([&](int) { free++; });
    ev.Invoke(1);
    Object::Destroy(g);
    Engine::RunFrames(1);
    ev.Invoke(2);
    ev.Unsubscribe(id);
    ev.Invoke(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(free, 2);
    // The Probe's subscription was never removed by hand: one whose owner is destroyed no longer
    // counts as a listener.
    EXPECT_FALSE(ev.HasListeners());
}

TEST_F(EngineTest, InstantiateCopiesTreeKeepsNameAndRemapsInternalReferences) {
    struct Linker : Behaviour<Linker> {
        Transform* target = nullptr;
        // Without this the copy's pointer would still lead to the template's Tip, since a raw
        // pointer is copied as it stands.
        void RemapReferences(const CloneMap& map) override { target = map.Remap(target); }
    };
    GameObject& tmpl = Object::CreateTemplate("Arrow");
    GameObject& tip = tmpl.CreateChild("Tip");
    tmpl.AddComponent<Linker>().target = &tip.transform();
    tmpl.AddComponent<Probe>();
    EXPECT_TRUE(g_journal.empty());  // nothing in a template runs

    GameObject& parent = GameObject::Create("Projectiles");
    GameObject& copy = Object::Instantiate(tmpl, &parent.transform(), Vector3(1, 2, 3), Quaternion(1, 0, 0, 0));
    EXPECT_EQ(copy.name(), "Arrow");
    EXPECT_EQ(copy.transform().parent(), &parent.transform());
    EXPECT_EQ(copy.transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(copy.GetComponent<Linker>()->target, copy.transform().Find("Tip"));
    // Exactly one pair of entries: the copy wakes up on instantiation, while the template stays
    // silent.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    EXPECT_EQ(GameObject::Find("Projectiles/Arrow"), &copy);
}

TEST_F(EngineTest, TransformWorldPoseAndReparenting) {
    GameObject& a = GameObject::Create("A");
    GameObject& b = GameObject::Create("B");
    a.transform().SetPosition(Vector3(10, 0, 0));
    a.transform().SetLocalScale(Vector3(2, 2, 2));
    a.transform().SetLocalEulerAngles(Vector3(0, 90, 0));
    b.transform().SetPosition(Vector3(10, 0, 5));
    b.transform().SetParent(&a.transform(), true);
    Vector3 p = b.transform().position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    // Keeping the world pose under a parent of scale 2 gives B a local scale of 0.5, and 2 * 0.5
    // is 1.
    EXPECT_NEAR(b.transform().lossyScale().x, 1, 1e-4);
    b.transform().SetParent(nullptr, false);  // keeps the local pose instead
    // B was 5 units from A, which is 2.5 in A's scaled space. Detached with that local position it
    // lies 2.5 from the origin, no longer at (10, 0, 5).
    EXPECT_NE(b.transform().position(), p);
    EXPECT_EQ(b.transform().GetSiblingIndex(), 1);
    b.transform().SetAsFirstSibling();
    EXPECT_EQ(b.transform().GetSiblingIndex(), 0);

    a.transform().SetLocalScale(Vector3(-1, 1, 1));  // negative scale mirrors
    GameObject& c = a.CreateChild("C");
    c.transform().SetLocalPosition(Vector3(1, 0, 0));
    // The factor -1 flips the side but keeps the length, so C is still 1 away from A.
    EXPECT_NEAR(glm::distance(c.transform().position(), a.transform().position()), 1, 1e-4);
}

TEST_F(EngineTest, LookupsByNamePathTypeAndOrder) {
    GameObject& objects = GameObject::Create("Objects");
    objects.CreateChild("Projectiles").CreateChild("Flying");
    objects.AddComponent<Probe>().tag = "first";
    GameObject& second = GameObject::Create("Second");
    second.AddComponent<Probe>().tag = "second";
    GameObject& hidden = second.CreateChild("Hidden");
    hidden.AddComponent<Probe>();
    hidden.SetActive(false);

    EXPECT_NE(GameObject::Find("Objects/Projectiles/Flying"), nullptr);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    auto all = Object::FindObjectsOfType<Probe>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->tag, "first");
    // The argument includes inactive objects, which adds the Probe on Hidden to the two found
    // before.
    EXPECT_EQ(Object::FindObjectsOfType<Probe>(true).size(), 3u);
    EXPECT_EQ(objects.transform().Find("Projectiles")->GetChild(0)->gameObject().name(), "Flying");
}

TEST_F(EngineTest, PoolReusesDespawnedCopiesAndNotifies) {
    struct Pooled : Behaviour<Pooled> {
        int spawned = 0, despawned = 0;
        void OnSpawned() override { spawned++; }
        void OnDespawned() override { despawned++; }
    };
    GameObject& tmpl = Object::CreateTemplate("Ball");
    tmpl.AddComponent<Pooled>();
    GameObject& parent = GameObject::Create("Projectiles");
    GameObject& a = ObjectPool::Spawn(tmpl, &parent.transform(), Vector3(0), Quaternion(1, 0, 0, 0));
    ObjectPool::Despawn(a);
    ObjectPool::Despawn(a);  // idempotent
    EXPECT_FALSE(a.activeSelf());
    GameObject& b = ObjectPool::Spawn(tmpl, &parent.transform(), Vector3(5, 0, 0), Quaternion(1, 0, 0, 0));
    // The same object comes back, so a and b are two names for one copy and its counters carry on.
    EXPECT_EQ(&a, &b);
    EXPECT_TRUE(b.activeInHierarchy());
    // The first spawn of a fresh copy notifies as well as the reuse, which makes two; the repeated
    // despawn notified only once.
    EXPECT_EQ(b.GetComponent<Pooled>()->spawned, 2);
    EXPECT_EQ(b.GetComponent<Pooled>()->despawned, 1);
}

TEST_F(EngineTest, QuitCallbacksRunOnce) {
    struct Quitter : Behaviour<Quitter> {
        int quits = 0;
        void OnApplicationQuit() override { quits++; }
    };
    auto& q = GameObject::Create("A").AddComponent<Quitter>();
    Engine::SendApplicationQuit();
    Engine::SendApplicationQuit();
    EXPECT_EQ(q.quits, 1);
    EXPECT_TRUE(Application::isQuitting());
}

}  // namespace
