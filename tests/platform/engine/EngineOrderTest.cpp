// Hostile orders and the frame's documented order: routines stopped from their own
// predicates, loads inside unload callbacks, waits entered mid-frame, shutdown.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/LogCapture.h"

namespace {

// The trace shared by these tests: callbacks, hooks and event subscribers append words to it, and
// a test compares the whole list with the order it expects. Being global, it can be reached from
// lambdas without captures, which matters for coroutine bodies that run on after the lambda object
// is gone. SetUp empties it; tests with several cases or a preparing frame empty it again
// themselves.
std::vector<std::string> g_log;

// Engine and scene registry are cleared separately, since a reset of the engine alone leaves the
// registered scenes in place. No scene is loaded here: an object made by a test without one lands
// in an untitled scene that is created on demand.
class OrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        SceneManager::ClearRegistry();
        g_log.clear();
    }
    void TearDown() override {
        Engine::Reset();
        SceneManager::ClearRegistry();
    }
};

// A component whose callbacks run whatever the test puts in them.
class Hooks : public Behaviour<Hooks> {
public:
    // An empty function is skipped, so a test fills in just the callbacks it watches. Each one is
    // handed the component, which lets a lambda without captures act on it. Since the three update
    // methods are overridden here, a Hooks component is walked in all three phases even while its
    // functions are empty.
    std::function<void(Hooks&)> onStart, onUpdate, onFixed, onLate, onDisable, onDestroy, onQuit;
    std::function<void(Hooks&, bool)> onPause;
    void Start() override {
        if (onStart) onStart(*this);
    }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override {
        if (onFixed) onFixed(*this);
    }
    void LateUpdate() override {
        if (onLate) onLate(*this);
    }
    void OnDisable() override {
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
    void OnApplicationQuit() override {
        if (onQuit) onQuit(*this);
    }
    void OnApplicationPause(bool p) override {
        if (onPause) onPause(*this, p);
    }
};

// A component with no frame callbacks at all, and one with LateUpdate only.
class Quiet : public Behaviour<Quiet> {};
class LateOnly : public Behaviour<LateOnly> {
public:
    int lates = 0;
    void LateUpdate() override { lates++; }
};

// Takes a function that makes the awaiter, so the wait is created inside the running routine and
// not by the caller. The function and the tag are passed by value and live in the coroutine frame;
// the log is a bare pointer and has to outlive the routine. A routine stopped during the wait
// never gets to write its tag.
Routine WaitThenLog(std::function<WaitAwaiter()> wait, std::vector<std::string>* log, std::string tag) {
    co_await wait();
    log->push_back(tag);
}

// ---- routines ----

TEST_F(OrderTest, PredicateThatStopsItsOwnRoutineEndsItThere) {
    struct Case {
        const char* name;
        bool waitWhile;
        bool byDeactivation;
    };
    const Case cases[] = {
        {"WaitUntil, stop by name", false, false},
        {"WaitWhile, stop by name", true, false},
        {"WaitUntil, owner deactivated", false, true},
        {"WaitWhile, owner deactivated", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        GameObject& g = GameObject::Create("Owner");
        Hooks& h = g.AddComponent<Hooks>();
        std::vector<std::string> log;
        int calls = 0;
        // Runs inside the predicate, while the engine is in the middle of evaluating the wait. The
        // references it captures hold because the routine is over before this round of the loop
        // ends.
        auto stopSelf = [&, by = c.byDeactivation] {
            calls++;
            if (by) g.SetActive(false);
            else h.StopCoroutine("Wait");
        };
        std::function<WaitAwaiter()> wait;
        // The predicate reads its own state after the stop: it must still be there.
        std::string tag(64, 'x');
        // Both predicates answer with the value that ends their wait, as the tag holds 64
        // characters: false for WaitWhile, true for WaitUntil. Without the stop the routine would
        // go on and log "after", so an empty log shows that the stop wins over the answer.
        if (c.waitWhile)
            wait = [stopSelf, tag] {
                return WaitWhile([stopSelf, tag] {
                    stopSelf();
                    return tag.size() != 64;
                });
            };
        else
            wait = [stopSelf, tag] {
                return WaitUntil([stopSelf, tag] {
                    stopSelf();
                    return tag.size() == 64;
                });
            };
        Coroutine co = h.StartCoroutine("Wait", WaitThenLog(wait, &log, "after"));
        Engine::RunFrames(3);
        // Three frames but one call: once stopped, the predicate is not asked again. A stopped
        // routine also counts as done and no longer as running.
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(co.done());
        EXPECT_EQ(Routines::RunningCount(), 0);
    }
}

TEST_F(OrderTest, FrameWaitsNeverCompleteInTheFrameTheyWereEntered) {
    struct Case {
        const char* name;
        std::function<WaitAwaiter()> wait;
        const char* from;  // "Start", "Update", "FixedUpdate", "LateUpdate", "delayed", "sceneLoaded"
    };
    auto next = [] { return NextFrame(); };
    auto zero = [] { return WaitForSeconds(0); };
    auto realZero = [] { return WaitForSecondsRealtime(0); };
    // True from the start, so nothing but the rule under test holds the routine back for a frame.
    auto until = [] { return WaitUntil([] { return true; }); };
    const Case cases[] = {
        {"NextFrame from Update", next, "Update"},
        {"WaitForSeconds(0) from Update", zero, "Update"},
        {"WaitForSecondsRealtime(0) from Update", realZero, "Update"},
        {"WaitUntil(true) from Update", until, "Update"},
        {"NextFrame from Start", next, "Start"},
        {"WaitForSeconds(0) from Start", zero, "Start"},
        {"NextFrame from FixedUpdate", next, "FixedUpdate"},
        {"NextFrame from LateUpdate", next, "LateUpdate"},
        {"NextFrame from a delayed call", next, "delayed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Hooks& h = GameObject::Create("A").AddComponent<Hooks>();
        int startFrame = -1, resumeFrame = -1;
        auto begin = [&](Hooks& self) {
            // The Update, FixedUpdate and LateUpdate hooks fire again and again; only the first
            // call may start the routine, or a later one would overwrite the frame numbers.
            if (startFrame >= 0) return;
            startFrame = Time::frameCount();
            // The lambda has no captures on purpose of lifetime: the lambda object dies at the end
            // of this statement while the routine still waits. Its parameters are copied into the
            // coroutine frame and stay valid.
            self.StartCoroutine([](std::function<WaitAwaiter()> w, int* out) -> Routine {
                co_await w();
                *out = Time::frameCount();
            }(c.wait, &resumeFrame));
        };
        std::string from = c.from;
        if (from == "Start") h.onStart = begin;
        if (from == "Update") h.onUpdate = begin;
        if (from == "FixedUpdate") h.onFixed = begin;
        if (from == "LateUpdate") h.onLate = begin;
        if (from == "delayed") Time::DelayedCall(0, [&] { begin(h); });
        Engine::RunFrames(4);
        // Still -1 if the hook never ran. The first frame after a reset is number 1, so this also
        // rules out a routine started outside a frame.
        ASSERT_GE(startFrame, 1);
        // Entered in frame 1, the wait ends in frame 2, neither at once nor a frame late.
        EXPECT_EQ(resumeFrame, startFrame + 1);
    }
}

TEST_F(OrderTest, EndOfFrameWaitCompletesAfterDrawingOfTheSameFrameUnlessEnteredThere) {
    Hooks& h = GameObject::Create("A").AddComponent<Hooks>();
    Engine::SetDrawHook([] { g_log.push_back("draw" + std::to_string(Time::frameCount())); });
    int started = 0;
    h.onUpdate = [&](Hooks& self) {
        // Update runs in all three frames, but the routine is to be started in the first one only.
        if (started++) return;
        self.StartCoroutine([]() -> Routine {
            co_await WaitForEndOfFrame();
            g_log.push_back("eof" + std::to_string(Time::frameCount()));
            co_await WaitForEndOfFrame();  // entered in the end-of-frame pass: the next frame's
            g_log.push_back("eof" + std::to_string(Time::frameCount()));
        }());
    };
    Engine::RunFrames(3);
    // The first wait is entered in the Update of frame 1 and ends after that frame's draw. The
    // second is entered during the end-of-frame pass of frame 1, so it has to wait for the one
    // after draw2. By frame 3 the routine has ended and only the draw is left.
    EXPECT_EQ(g_log, (std::vector<std::string>{"draw1", "eof1", "draw2", "eof2", "draw3"}));
}

TEST_F(OrderTest, FrameOrderUpdateRoutinesDelayedTweensLateDrawEndOfFrame) {
    GameObject& g = GameObject::Create("A");
    Hooks& a = g.AddComponent<Hooks>();
    Hooks& b = GameObject::Create("B").AddComponent<Hooks>();
    a.onUpdate = [](Hooks&) { g_log.push_back("a.Update"); };
    b.onUpdate = [](Hooks&) { g_log.push_back("b.Update"); };
    a.onLate = [](Hooks&) { g_log.push_back("a.Late"); };
    b.onLate = [](Hooks&) { g_log.push_back("b.Late"); };
    Engine::SetTweenHook([](float, float) { g_log.push_back("tweens"); });
    Engine::SetDrawHook([] { g_log.push_back("draw"); });
    Engine::RunFrames(1);  // Start
    a.StartCoroutine([]() -> Routine {
        co_await NextFrame();
        g_log.push_back("routine");
        co_await WaitForEndOfFrame();
        g_log.push_back("endOfFrame");
    }());
    // A delay of 0 is due in the next frame that runs, at the point where delayed calls have their
    // turn.
    Time::DelayedCall(0, [] { g_log.push_back("delayed"); });
    // Drops what the preparing frame logged, so the list below holds exactly one frame.
    g_log.clear();
    Engine::RunFrames(1);
    // Each phase goes through both objects before the next one begins, which is why b.Update comes
    // ahead of a's routine. The routine shows up twice, as its second wait is entered and
    // completed within the same frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Update", "b.Update", "routine", "delayed", "tweens", "a.Late",
                                               "b.Late", "draw", "endOfFrame"}));
}

TEST_F(OrderTest, ExceptionInNestedRoutineEndsTheParentLoggedOnce) {
    Hooks& h = GameObject::Create("A").AddComponent<Hooks>();
    struct Case {
        const char* name;
        bool throwAtOnce;  // before the child's first wait, or after it
    };
    for (Case c : {Case{"throws at once", true}, Case{"throws after a frame", false}}) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        // Made anew for each case, so the count of errors below starts from nothing.
        LogCapture log;
        // The flag is a parameter and not a capture, so it lives in the coroutine frame and can
        // still be read whenever the body runs.
        auto child = [](bool atOnce) -> Routine {
            if (!atOnce) co_await NextFrame();
            throw std::runtime_error("boom");
        };
        Coroutine co = h.StartCoroutine("Parent", [](Routine inner) -> Routine {
            // The child is moved into the parent, which waits for it here. Its exception must end
            // the parent at this point, so neither of the two entries below may be written.
            co_await std::move(inner);
            g_log.push_back("parent ran on");
            co_await NextFrame();
            g_log.push_back("parent ran on later");
        }(child(c.throwAtOnce)));
        Engine::RunFrames(3);
        EXPECT_TRUE(g_log.empty());
        EXPECT_TRUE(co.done());
        // The one error names the routine that was started, "Parent", together with the text of
        // the exception. The exception concerns two routines, yet it must not be reported for each
        // of them.
        EXPECT_EQ(log.Count(LogLevel::Error, {"Parent", "boom"}), 1);
        EXPECT_EQ(Routines::RunningCount(), 0);
    }
}

TEST_F(OrderTest, WaitUntilWaitWhileAndCoroutineWait) {
    Hooks& h = GameObject::Create("A").AddComponent<Hooks>();
    bool flag = false;
    std::vector<std::string> log;
    // This wait and the next one have opposite conditions on the same flag, so both end in the
    // frame after it is set, in the order in which they were started.
    h.StartCoroutine(WaitThenLog([&] { return WaitUntil([&] { return flag; }); }, &log, "until"));
    h.StartCoroutine(WaitThenLog([&] { return WaitWhile([&] { return !flag; }); }, &log, "while"));
    Coroutine child = h.StartCoroutine(WaitThenLog([] { return WaitForSeconds(0.1f); }, &log, "child"));
    h.StartCoroutine([](Coroutine c, std::vector<std::string>* l) -> Routine {
        // Waits for a routine that was started on its own and that other code holds too, unlike a
        // child handed over with co_await.
        co_await c.Wait();
        l->push_back("after child");
    }(child, &log));
    // Three frames are 0.05 s, less than the child's 0.1 s, and the flag is still false, so none
    // of the four routines may have gone on.
    Engine::RunFrames(3);
    EXPECT_TRUE(log.empty());
    flag = true;
    Engine::RunFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"until", "while"}));
    // The child needs about six frames in all. The routine waiting for it must log after it, never
    // ahead of it.
    EXPECT_TRUE(Engine::RunUntil([&] { return log.size() == 4; }, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"until", "while", "child", "after child"}));
    // Waiting on a routine that already ended, or never started, still takes a frame.
    log.clear();
    h.StartCoroutine([](Coroutine c, std::vector<std::string>* l) -> Routine {
        co_await c.Wait();
        // An empty handle with no routine behind it. This is the second wait in a row, each
        // costing a frame, so "done" arrives in the second of the two frames run below.
        co_await Coroutine().Wait();
        l->push_back("done");
    }(child, &log));
    EXPECT_TRUE(log.empty());
    Engine::RunFrames(2);
    EXPECT_EQ(log, std::vector<std::string>{"done"});
}

// ---- delayed calls ----

TEST_F(OrderTest, DelayedCallsScaledRealtimeOwnersAndTimeScaleZero) {
    struct Case {
        const char* name;
        float timeScale;
        bool realtime;
        int owner;  // 0 none, 1 component (destroyed), 2 object (destroyed), 3 component (kept)
        bool expectCalled;
    };
    const Case cases[] = {
        {"scaled", 1, false, 0, true},
        {"scaled at time scale 0", 0, false, 0, false},
        {"realtime at time scale 0", 0, true, 0, true},
        {"scaled at half speed is late", 0.5f, false, 0, false},
        {"component owner destroyed", 1, false, 1, false},
        {"object owner destroyed", 1, false, 2, false},
        {"component owner kept", 1, false, 3, true},
        {"realtime, owner destroyed", 0, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        GameObject& g = GameObject::Create("Owner");
        Hooks& h = g.AddComponent<Hooks>();
        Time::SetTimeScale(c.timeScale);
        int calls = 0;
        auto fn = [&] { calls++; };
        if (c.owner == 0) Time::DelayedCall(0.3f, fn, c.realtime);
        else if (c.owner == 2) Time::DelayedCall(0.3f, fn, g, c.realtime);
        else Time::DelayedCall(0.3f, fn, h, c.realtime);
        // Owner 1 is the component, but its whole object is destroyed, so the component goes with
        // it.
        if (c.owner == 1 || c.owner == 2) Object::Destroy(g);
        // At full speed the 0.3 s are up after about 18 of these frames. At half speed 30 frames
        // bring only 0.25 s of scaled time, so that call is still pending here; at time scale 0
        // only the realtime calls advance.
        Engine::RunFrames(30);  // 0.5 s real
        EXPECT_EQ(calls, c.expectCalled ? 1 : 0);
        Engine::RunFrames(60);
        // After 90 frames the half-speed call has had 0.75 s and is due as well, so the count may
        // differ from the one above. What must hold for each case is that no call runs twice.
        EXPECT_LE(calls, 1);
    }
}

TEST_F(OrderTest, SceneUnloadDropsDelayedCallsAndSubscriptionsOfItsObjects) {
    SceneManager::RegisterScene("One", [](Scene& s) { s.CreateRoot("Thing").AddComponent<Hooks>(); });
    SceneManager::RegisterScene("Two", [](Scene&) {});
    SceneManager::LoadScene("One");
    Hooks* h = GameObject::Find("Thing")->GetComponent<Hooks>();
    int calls = 0, unloaded = 0;
    // Four calls with the same scene object behind them, tied to it in different ways: by the
    // component, by its object and by a life token passed directly. All of them have to go when
    // the scene does.
    Time::DelayedCall(0, [&] { calls++; }, *h);  // due this very frame
    Time::DelayedCall(5, [&] { calls++; }, *h);
    Time::DelayedCall(5, [&] { calls++; }, h->gameObject());
    Time::DelayedCall(5, [&] { calls++; }, false, h->LifeToken());
    SceneManager::sceneLoaded().Subscribe(*h, [&](Scene*, LoadSceneMode) {});
    SceneManager::sceneUnloaded().Subscribe(h, [&](const std::string&) { unloaded++; });
    EXPECT_EQ(Time::PendingDelayedCalls(), 4);
    // Update comes before the delayed calls in a frame, so the scene is already being replaced
    // when the call with delay 0 gets its turn.
    h->onUpdate = [](Hooks&) { SceneManager::LoadScene("Two"); };
    Engine::RunFrames(2);
    EXPECT_EQ(calls, 0);  // its owner was unloading when the first came due
    // The subscriber belongs to the scene being unloaded, so it does not hear of that unload
    // itself.
    EXPECT_EQ(unloaded, 0);
    EXPECT_EQ(Time::PendingDelayedCalls(), 0);
    EXPECT_EQ(SceneManager::sceneLoaded().Count(), 0);
    EXPECT_EQ(SceneManager::sceneUnloaded().Count(), 0);
}

// ---- scenes ----

TEST_F(OrderTest, SceneLoadedAndUnloadedEvents) {
    // The root is named "In" plus the scene's name, which lets the subscriber below find it from
    // the name alone.
    SceneManager::RegisterScene("One", [](Scene& s) { s.CreateRoot("InOne"); });
    SceneManager::RegisterScene("Two", [](Scene& s) { s.CreateRoot("InTwo"); });
    SceneManager::sceneLoaded().Subscribe([](Scene* s, LoadSceneMode m) {
        // Raised once the scene's objects exist and ran their creation step.
        g_log.push_back("loaded " + s->name() + (m == LoadSceneMode::Single ? " single" : " additive") +
                        (GameObject::Find("In" + s->name()) ? " found" : ""));
    });
    SceneManager::sceneUnloaded().Subscribe([](const std::string& n) { g_log.push_back("unloaded " + n); });
    SceneManager::LoadScene("One");
    SceneManager::LoadScene("Two", LoadSceneMode::Additive);
    AsyncOperation op = SceneManager::UnloadSceneAsync("One");
    EXPECT_EQ(g_log.size(), 2u);  // the unload event waits for the destruction
    Engine::RunFrames(1);
    EXPECT_TRUE(op.isDone());
    // A single load by default, so it replaces Two, the one scene left by now.
    AsyncOperation load = SceneManager::LoadSceneAsync("One");
    Engine::RunFrames(1);
    EXPECT_TRUE(load.isDone());
    // The last two entries belong to one load: the new scene is announced first, while "unloaded
    // Two" waits until the old objects have been destroyed.
    EXPECT_EQ(g_log, (std::vector<std::string>{"loaded One single found", "loaded Two additive found", "unloaded One",
                                               "loaded One single found", "unloaded Two"}));
}

TEST_F(OrderTest, LoadInsideOnDisableOfASingleLoadLeavesOnlyTheOuterScene) {
    SceneManager::RegisterScene("Old", [](Scene& s) {
        // Eight components give eight OnDisable calls during the load of Outer, each a chance to
        // load another scene in the middle of it.
        for (int i = 0; i < 8; ++i) s.CreateRoot("Old" + std::to_string(i)).AddComponent<Hooks>();
    });
    SceneManager::RegisterScene("Inner", [](Scene& s) { s.CreateRoot("InInner"); });
    SceneManager::RegisterScene("Outer", [](Scene& s) { s.CreateRoot("InOuter"); });
    SceneManager::LoadScene("Old");
    // Several scenes, so that the list of scenes grows while it is walked.
    for (int i = 0; i < 4; ++i) SceneManager::LoadScene("Inner", LoadSceneMode::Additive);
    int loads = 0;
    for (Hooks* h : Object::FindObjectsOfType<Hooks>())
        h->onDisable = [&](Hooks&) {
            // The first three calls load Inner from inside the running load; later ones only
            // count. The loads are single ones, so each tries to replace what the outer load is
            // setting up.
            if (loads++ < 3) SceneManager::LoadScene("Inner");
        };
    Scene* outer = SceneManager::LoadScene("Outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_GT(loads, 0);
    // Checked before any frame has run: the nested loads must be settled by the time LoadScene
    // returns, and the pointer it returned must be the active scene.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene(), outer);
    // Lets the pending destruction happen, after which no object of an Inner scene may be left.
    Engine::RunFrames(1);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_NE(GameObject::Find("InOuter"), nullptr);
    EXPECT_EQ(GameObject::Find("InInner"), nullptr);
}

TEST_F(OrderTest, NoStrayUntitledSceneOutlivesASingleLoad) {
    SceneManager::RegisterScene("One", [](Scene& s) { s.CreateRoot("InOne").AddComponent<Hooks>(); });
    SceneManager::RegisterScene("Two", [](Scene& s) { s.CreateRoot("InTwo"); });
    SceneManager::RegisterScene("Three", [](Scene&) {});

    // An OnDisable of a single load's old scene makes an object: it goes into the new scene.
    SceneManager::LoadScene("One");
    // A handle turns false once its object is destroyed, so it can be asked after the unload,
    // where a plain pointer would dangle.
    Handle<GameObject> made;
    GameObject::Find("InOne")->GetComponent<Hooks>()->onDisable = [&](Hooks&) { made = &GameObject::Create("Made"); };
    SceneManager::LoadScene("Two");
    ASSERT_TRUE(made);
    ASSERT_NE(made->scene(), nullptr);
    EXPECT_EQ(made->scene()->name(), "Two");
    EXPECT_TRUE(made->activeInHierarchy());
    Engine::RunFrames(1);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    // Made now belongs to Two, so it goes when this load replaces that scene.
    SceneManager::LoadScene("Three");
    Engine::RunFrames(1);
    EXPECT_FALSE(made);

    // Unloading the last scene makes no scene; an object made then gets an untitled one,
    // which the next single load removes like any other.
    SceneManager::UnloadSceneAsync("Three");
    // The scene leaves the count at once, before a frame has run. The second check makes sure that
    // the frame does not bring a new one.
    EXPECT_EQ(SceneManager::sceneCount(), 0);
    Engine::RunFrames(1);
    EXPECT_EQ(SceneManager::sceneCount(), 0);
    Handle<GameObject> stray(&GameObject::Create("Stray"));
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    SceneManager::LoadScene("Two");
    Engine::RunFrames(1);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetSceneAt(0)->name(), "Two");
    EXPECT_FALSE(stray);
}

TEST_F(OrderTest, DontDestroyOnLoadMarksRootsOnlyAndRefusesChildren) {
    SceneManager::RegisterScene("One", [](Scene& s) { s.CreateRoot("Parent").CreateChild("Child"); });
    SceneManager::RegisterScene("Two", [](Scene&) {});
    SceneManager::LoadScene("One");
    LogCapture log;
    Object::DontDestroyOnLoad(*GameObject::Find("Parent/Child"));
    EXPECT_EQ(log.Count(LogLevel::Error, {"DontDestroyOnLoad only works for root GameObjects"}), 1);
    // Taken before the load, so the test can ask after the frame whether the object still exists.
    Handle<GameObject> parent(GameObject::Find("Parent"));
    SceneManager::LoadScene("Two");
    Engine::RunFrames(1);
    EXPECT_FALSE(parent);  // the child's mark did not drag its root across
}

// ---- objects ----

TEST_F(OrderTest, PooledCopyWithNoParentBehavesLikeAFreshCopy) {
    SceneManager::RegisterScene("One", [](Scene&) {});
    SceneManager::RegisterScene("Two", [](Scene&) {});
    // Made before any scene is loaded, so it is tied to neither One nor Two and serves both rounds
    // of the loop.
    GameObject& tmpl = Object::CreateTemplate("Ball");
    tmpl.AddComponent<Quiet>();
    for (bool reused : {false, true}) {
        SCOPED_TRACE(reused ? "reused copy" : "fresh copy");
        SceneManager::LoadScene("One");
        // Spawning and despawning a copy first leaves an idle one in the pool for the next Spawn
        // to take. It was last used at position 0, so the check for (1, 2, 3) shows that a reused
        // copy is placed anew.
        if (reused) {
            GameObject& first = ObjectPool::Spawn(tmpl, nullptr, Vector3(0), Quaternion(1, 0, 0, 0));
            ObjectPool::Despawn(first);
        }
        GameObject& copy = ObjectPool::Spawn(tmpl, nullptr, Vector3(1, 2, 3), Quaternion(1, 0, 0, 0));
        EXPECT_EQ(copy.scene(), SceneManager::GetActiveScene());
        EXPECT_EQ(copy.transform().parent(), nullptr);
        EXPECT_EQ(copy.transform().position(), Vector3(1, 2, 3));
        EXPECT_TRUE(copy.activeInHierarchy());
        Handle<GameObject> h(copy);
        SceneManager::LoadScene("Two");
        Engine::RunFrames(1);
        EXPECT_FALSE(h);  // dies with its scene
    }
}

TEST_F(OrderTest, TemplatesGoWithTheSceneOrOwnerThatMadeThemAndStayInert) {
    // Static, so that the scene builder can reach it without a capture. It keeps its content when
    // the test is repeated in one process, hence the clear.
    static std::vector<Handle<GameObject>> made;
    made.clear();
    SceneManager::RegisterScene("Level", [](Scene& s) {
        GameObject& t = Object::CreateTemplate("Arrow");
        // Would leave an entry if the template itself were ever started like a normal object; the
        // trace is expected to be empty after all the rounds.
        t.AddComponent<Hooks>().onStart = [](Hooks&) { g_log.push_back("template ran"); };
        made.emplace_back(t);
        s.CreateRoot("LevelRoot");
    });
    SceneManager::RegisterScene("Empty", [](Scene&) {});
    for (int i = 0; i < 5; ++i) {
        SceneManager::LoadScene("Level");
        Engine::RunFrames(1);
        SceneManager::LoadScene("Empty");
        Engine::RunFrames(1);
    }
    // Shows that the builder really ran five times, since the loop after it would also pass on an
    // empty list.
    ASSERT_EQ(made.size(), 5u);
    for (auto& h : made) EXPECT_FALSE(h);
    EXPECT_EQ(Object::TemplateCount(), 0);
    EXPECT_TRUE(g_log.empty());

    // Tied to an owner: goes with it; pooled idle copies of it go too.
    Hooks& owner = GameObject::Create("Owner").AddComponent<Hooks>();
    // With an owner given, the template's life hangs on that component and not on a scene.
    GameObject& t = Object::CreateTemplate("Ball", owner);
    Handle<GameObject> ht(t);
    GameObject& idle = ObjectPool::Spawn(t, nullptr, Vector3(0), Quaternion(1, 0, 0, 0));
    Handle<GameObject> hidle(idle);
    // The copy is now idle in the pool, where nothing but its template ties it to the owner.
    // Destroying the owner must reach it through the template.
    ObjectPool::Despawn(idle);
    Object::Destroy(owner.gameObject());
    Engine::RunFrames(2);
    EXPECT_FALSE(ht);
    EXPECT_FALSE(hidle);
    EXPECT_EQ(Object::TemplateCount(), 0);
}

// ---- callback lists ----

TEST_F(OrderTest, OnlyTheCallbacksATypeDefinesAreWalkedInCreationOrder) {
    // The result is a set of bits, one for each update phase the type overrides, and 0 for none.
    // It depends on the type alone, so instances without an object will do.
    EXPECT_EQ(Quiet().UpdateCallbacks(), 0u);
    EXPECT_EQ(LateOnly().UpdateCallbacks(), unsigned(Component::kLateUpdate));
    EXPECT_EQ(Hooks().UpdateCallbacks(), unsigned(Component::kAllUpdates));

    // Order is creation order, also for one enabled later; a component added or removed
    // during the walk is handled safely.
    Hooks& a = GameObject::Create("A").AddComponent<Hooks>();
    // Disabled for the first frame, then enabled again. Its place at the head of the order must
    // come from its creation, not from the later enabling.
    a.SetEnabled(false);
    Hooks& b = GameObject::Create("B").AddComponent<Hooks>();
    LateOnly& late = GameObject::Create("L").AddComponent<LateOnly>();
    GameObject::Create("Q").AddComponent<Quiet>();
    Handle<Hooks> victim(&GameObject::Create("V").AddComponent<Hooks>());
    a.onUpdate = [](Hooks&) { g_log.push_back("a"); };
    b.onUpdate = [&](Hooks& self) {
        g_log.push_back("b");
        // In frame 3 this adds a component and destroys another while the list is being walked.
        // The victim, which comes after b, still updates in that frame and is gone in the next;
        // the added one first updates in frame 4.
        if (Time::frameCount() == 3) {
            self.gameObject().AddComponent<Hooks>().onUpdate = [](Hooks&) { g_log.push_back("added"); };
            if (victim) Object::Destroy(*victim);
        }
    };
    victim->onUpdate = [](Hooks&) { g_log.push_back("v"); };
    Engine::RunFrames(1);
    a.SetEnabled(true);
    Engine::RunFrames(4);
    // By frame: b v, then a b v twice, then a b added twice. The component added in frame 3 comes
    // last because it was created last.
    EXPECT_EQ(g_log, (std::vector<std::string>{"b", "v", "a", "b", "v", "a", "b", "v", "a", "b", "added", "a", "b",
                                               "added"}));
    EXPECT_EQ(late.lates, 5);
}

// ---- input and application events ----

TEST_F(OrderTest, InputEdgesWithinOneFrame) {
    struct Case {
        const char* name;
        std::vector<bool> feeds;  // presses and releases fed before one frame
        bool wasHeld;
        bool down, held, up;
    };
    const Case cases[] = {
        {"press", {true}, false, true, true, false},
        {"press and release", {true, false}, false, true, false, true},
        {"release", {false}, true, false, false, true},
        {"release and press again", {false, true}, true, true, true, true},
        {"repeated press is one edge", {true, true}, false, true, true, false},
        {"held", {}, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::Reset();
        if (c.wasHeld) {
            // The press made here leaves an edge of its own, which the BeginFrame below clears.
            // Only the held state remains for the case to start from.
            Input::FeedMouseButton(0, true);
            Input::FeedKey(KeyCode::Space, true);
        }
        Input::BeginFrame();
        for (bool f : c.feeds) {
            Input::FeedMouseButton(0, f);
            Input::FeedKey(KeyCode::Space, f);
        }
        EXPECT_EQ(Input::GetMouseButtonDown(0), c.down);
        EXPECT_EQ(Input::GetMouseButton(0), c.held);
        EXPECT_EQ(Input::GetMouseButtonUp(0), c.up);
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Space), c.down);
        EXPECT_EQ(Input::GetKey(KeyCode::Space), c.held);
        EXPECT_EQ(Input::GetKeyUp(KeyCode::Space), c.up);
        // The held mouse button counts as one touch. A press and release within the frame leaves
        // none, though both edges are reported.
        EXPECT_EQ(Input::touchCount(), c.held ? 1 : 0);
        Input::BeginFrame();  // edges last one frame; the held state stays
        EXPECT_FALSE(Input::GetMouseButtonDown(0) || Input::GetMouseButtonUp(0));
        EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space) || Input::GetKeyUp(KeyCode::Space));
        EXPECT_EQ(Input::GetKey(KeyCode::Space), c.held);
    }
    // Nothing was fed for either of these, and KeyCode::Count is no key to press; both must read
    // as not held.
    EXPECT_FALSE(Input::GetMouseButton(3));
    EXPECT_FALSE(Input::GetKey(KeyCode::Count));
}

TEST_F(OrderTest, PauseEventsReachAwokenComponentsOnly) {
    Hooks& on = GameObject::Create("On").AddComponent<Hooks>();
    GameObject& off = GameObject::Create("Off");
    // The object must be inactive before the component is added. In an active object the component
    // is awoken as it is added and would hear the pause.
    off.SetActive(false);
    Hooks& never = off.AddComponent<Hooks>();  // never awoken
    GameObject& gone = GameObject::Create("Gone");
    Hooks& dead = gone.AddComponent<Hooks>();
    std::vector<std::string> got;
    on.onPause = [&](Hooks&, bool p) { got.push_back(p ? "on paused" : "on resumed"); };
    never.onPause = [&](Hooks&, bool) { got.push_back("never"); };
    dead.onPause = [&](Hooks&, bool) { got.push_back("dead"); };
    // Destruction takes effect in the frame run below, so the pause is sent only after it. The
    // reference to the component must not be used from there on.
    Object::Destroy(gone);
    Engine::RunFrames(1);
    // A disabled component still hears it, as the common engines have it.
    Hooks& disabled = GameObject::Create("Disabled").AddComponent<Hooks>();
    disabled.SetEnabled(false);
    disabled.onPause = [&](Hooks&, bool p) { got.push_back(p ? "disabled paused" : "disabled resumed"); };
    // Delivered at once, without a frame in between. The first event reaches both listeners before
    // the second is sent, as the order below shows.
    Engine::SendApplicationPause(true);
    Engine::SendApplicationPause(false);
    EXPECT_EQ(got, (std::vector<std::string>{"on paused", "disabled paused", "on resumed", "disabled resumed"}));
}

// ---- shutdown ----

TEST_F(OrderTest, ShutdownRunsQuitThenDisableThenDestroyEverywhereOnce) {
    SceneManager::RegisterScene("One", [](Scene& s) { s.CreateRoot("InScene").AddComponent<Hooks>(); });
    SceneManager::LoadScene("One");
    GameObject& keeper = GameObject::Create("Keeper");
    keeper.AddComponent<Hooks>();
    // The keeper lives outside scene One, so shutdown has to reach scene objects and persistent
    // ones alike.
    Object::DontDestroyOnLoad(keeper);
    int routineEnds = 0;
    for (Hooks* h : Object::FindObjectsOfType<Hooks>()) {
        // Copied into each callback, so the names can be logged during shutdown without asking the
        // component.
        std::string n = h->name();
        h->onQuit = [n](Hooks&) { g_log.push_back(n + ".Quit"); };
        h->onDisable = [n](Hooks&) {
            g_log.push_back(n + ".Disable");
            // A callback that makes an object or loads a scene at shutdown does no harm.
            GameObject::Create("LateComer").AddComponent<Hooks>().onDisable = [](Hooks&) { g_log.push_back("late"); };
            // Neither this scene nor LateComer may leave a trace: "late" must not appear in the
            // log, and no object or scene may remain after the shutdown.
            SceneManager::LoadScene("One");
        };
        h->onDestroy = [n](Hooks&) { g_log.push_back(n + ".Destroy"); };
        h->StartCoroutine([](int* ends) -> Routine {
            // The loop never ends by itself, so the destructor runs only when the engine destroys
            // the coroutine frame. The counter thus tells whether routines are really freed, once
            // for each of the two components.
            struct Guard {
                int* e;
                ~Guard() { ++*e; }
            } g{ends};
            for (;;) co_await NextFrame();
        }(&routineEnds));
    }
    Engine::RunFrames(1);
    Engine::Shutdown();
    // Quit callbacks first, then every disable, then every destroy.
    ASSERT_EQ(g_log.size(), 6u);
    // Two components with three callbacks each make the six entries. Only the part from the dot on
    // is compared, such as ".Quit" of "Keeper.Quit", so it stays open which of the two objects
    // goes first within a phase.
    EXPECT_EQ(g_log[0].substr(g_log[0].find('.')), ".Quit");
    EXPECT_EQ(g_log[1].substr(g_log[1].find('.')), ".Quit");
    EXPECT_EQ(g_log[2].substr(g_log[2].find('.')), ".Disable");
    EXPECT_EQ(g_log[3].substr(g_log[3].find('.')), ".Disable");
    EXPECT_EQ(g_log[4].substr(g_log[4].find('.')), ".Destroy");
    EXPECT_EQ(g_log[5].substr(g_log[5].find('.')), ".Destroy");
    EXPECT_EQ(routineEnds, 2);
    EXPECT_EQ(Engine::ObjectCount(), 0);
    EXPECT_EQ(SceneManager::sceneCount(), 0);
    EXPECT_FALSE(Application::isQuitting());  // the state is fresh again
    Engine::Shutdown();  // nothing left: nothing runs twice
    EXPECT_EQ(g_log.size(), 6u);
}

}  // namespace
