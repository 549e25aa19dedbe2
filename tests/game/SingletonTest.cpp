/*
 * Exercises the lookup that manager classes inherit: it finds the live component or creates one on
 * an object named after the type, and yields null once that type has seen the application quit.
 * Small managers cover the creation steps that matter, from the inherited one to overrides that
 * survive, do nothing or look up managers themselves. Scenes are registered as builder functions
 * and loaded by name, and frames are run so that pending starts and removals happen. Lookup state
 * is static for each type, so the fixture clears it around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Singleton.h"
#include "support/LogCapture.h"

namespace {

// Leaves Awake alone and so gets the inherited creation step, which keeps the object across scene
// loads and removes a later copy.
class BaseStepMgr : public Singleton<BaseStepMgr> {
public:
    int value = 0;
    // Shared by all instances, so a test sets it to 0 just before the part it wants to count.
    static inline int starts = 0;

protected:
    void Start() override { starts++; }
};

// A manager with a creation step of its own: it survives and never removes a copy.
class OwnStepMgr : public Singleton<OwnStepMgr> {
protected:
    void Awake() override { Object::DontDestroyOnLoad(gameObject()); }
};

// A per-scene manager (as GameMgr): its own creation step, no survival.
class SceneMgr : public Singleton<SceneMgr> {
public:
    Event<int> changed;

protected:
    // Empty but needed: it replaces the inherited step, which would carry the object over to the
    // next scene.
    void Awake() override {}
};

// Looks the per-scene manager up from its creation or enable step and listens to it.
class SceneMgrUser : public Behaviour<SceneMgrUser> {
public:
    SceneMgr* seenInAwake = nullptr;
    SceneMgr* seenInEnable = nullptr;
    int heard = 0;

protected:
    void Awake() override {
        seenInAwake = SceneMgr::getInstance();
    }
    void OnEnable() override {
        SceneMgr* m = SceneMgr::getInstance();
        // A lookup can yield null, as it does after the application has quit, and there is then
        // nothing to subscribe to.
        if (!m) return;
        seenInEnable = m;
        m->changed.Subscribe(this, [this](int) { heard++; });
    }
};

// Creation steps that look up managers while the lookup's lock is held.
class SelfLookupMgr : public Singleton<SelfLookupMgr> {
public:
    SelfLookupMgr* seenInAwake = nullptr;

protected:
    // Runs while getInstance is still creating this very object, so the nested call must hand back
    // the unfinished instance instead of starting another.
    void Awake() override { seenInAwake = SelfLookupMgr::getInstance(); }
};
class MgrB;
class MgrA : public Singleton<MgrA> {
public:
    MgrB* b = nullptr;

protected:
    void Awake() override;
};
class MgrB : public Singleton<MgrB> {
public:
    MgrA* a = nullptr;

protected:
    void Awake() override { a = MgrA::getInstance(); }
};
// Defined down here because the lookup needs the complete MgrB type, while MgrB in turn needs
// MgrA.
void MgrA::Awake() { b = MgrB::getInstance(); }

// Asks for a manager while it is disabled at shutdown.
class ShutdownLookup : public Behaviour<ShutdownLookup> {
public:
    // Static because the component that fills it is gone by the time the test reads it after the
    // shutdown.
    static inline std::vector<std::string> seen;

protected:
    void OnDisable() override { seen.push_back(BaseStepMgr::getInstance() ? "found" : "nothing"); }
};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Runs before and after each test, so a quit flag or instance left by one can't reach the
    // next. A manager type added to these tests needs its own line here.
    static void Reset() {
        Engine::Reset();
        SceneManager::ClearRegistry();
        BaseStepMgr::ResetStaticStateForTests();
        OwnStepMgr::ResetStaticStateForTests();
        SceneMgr::ResetStaticStateForTests();
        SelfLookupMgr::ResetStaticStateForTests();
        MgrA::ResetStaticStateForTests();
        MgrB::ResetStaticStateForTests();
    }
};

TEST_F(SingletonTest, FirstLookupCreatesObjectNamedAfterTypeThenReturnsSame) {
    BaseStepMgr* a = BaseStepMgr::getInstance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->gameObject().name(), "BaseStepMgr");
    EXPECT_EQ(BaseStepMgr::getInstance(), a);
    EXPECT_EQ(Object::FindObjectsOfType<BaseStepMgr>().size(), 1u);
}

TEST_F(SingletonTest, LookupAddsComponentToExistingObjectOfThatName) {
    GameObject& existing = GameObject::Create("BaseStepMgr");
    BaseStepMgr* m = BaseStepMgr::getInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(&m->gameObject(), &existing);
    // A count of one shows that the lookup used the object already there and made no second one.
    EXPECT_EQ(Engine::ObjectCount(), 1);
}

TEST_F(SingletonTest, ReloadedSceneCopyRemovesItselfAndOlderKeepsState) {
    SceneManager::RegisterScene("Master", [](Scene& s) { s.CreateRoot("Managers").AddComponent<BaseStepMgr>(); });
    SceneManager::RegisterScene("Other", [](Scene&) {});
    SceneManager::LoadScene("Master");
    BaseStepMgr* first = BaseStepMgr::getInstance();
    first->value = 42;
    SceneManager::LoadScene("Other");
    Engine::RunFrames(1);
    // The first manager has had its frame to start by now, so from here on the counter can only
    // show a start by the reloaded copy.
    BaseStepMgr::starts = 0;
    AsyncOperation reload = SceneManager::LoadSceneAsync("Master");
    Engine::RunFrames(2);
    ASSERT_TRUE(reload.isDone());
    EXPECT_EQ(BaseStepMgr::starts, 0);  // the copy went before its first frame
    auto all = Object::FindObjectsOfType<BaseStepMgr>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(BaseStepMgr::getInstance()->value, 42);
}

// The override does not call the inherited step, so nothing removes the second copy. The lookup
// must still stay with the first.
TEST_F(SingletonTest, OwnStepManagerIsNotReducedAndLookupKeepsFirst) {
    SceneManager::RegisterScene("Master", [](Scene& s) { s.CreateRoot("Holder").AddComponent<OwnStepMgr>(); });
    SceneManager::LoadScene("Master");
    OwnStepMgr* first = OwnStepMgr::getInstance();
    SceneManager::LoadScene("Master");
    Engine::RunFrames(1);
    EXPECT_EQ(Object::FindObjectsOfType<OwnStepMgr>().size(), 2u);
    EXPECT_EQ(OwnStepMgr::getInstance(), first);
}

TEST_F(SingletonTest, DestroyedInstanceCountsAsNothing) {
    BaseStepMgr* a = BaseStepMgr::getInstance();
    Object::Destroy(a->gameObject());
    Engine::RunFrames(1);
    BaseStepMgr* b = BaseStepMgr::getInstance();
    ASSERT_NE(b, nullptr);
    // The new pointer is not compared with the old one, because a fresh object may get the same
    // address. One live component is the proof.
    EXPECT_EQ(Object::FindObjectsOfType<BaseStepMgr>().size(), 1u);
}

TEST_F(SingletonTest, AfterQuitEveryLookupYieldsNothing) {
    ASSERT_NE(BaseStepMgr::getInstance(), nullptr);
    Engine::SendApplicationQuit();
    EXPECT_EQ(BaseStepMgr::getInstance(), nullptr);
    Engine::RunFrames(1);
    // Asked again after a frame, since the flag has to last beyond the quit call itself.
    EXPECT_EQ(BaseStepMgr::getInstance(), nullptr);
    // Other types keep their own flag: this one never had a live instance that quit.
    EXPECT_NE(OwnStepMgr::getInstance(), nullptr);
}

TEST_F(SingletonTest, LookupDuringASingleLoadReturnsTheNewScenesManager) {
    // The user sits before or after the manager in the scene: either way it must see the new one.
    for (bool userFirst : {true, false}) {
        SCOPED_TRACE(userFirst ? "user first" : "manager first");
        // Both rounds register a scene of the same name, so the second must start from an empty
        // registry and engine.
        Reset();
        SceneManager::RegisterScene("Master", [userFirst](Scene& s) {
            // With the user first, its lookup has to find a manager that stands later in the same
            // scene, and must neither take the old scene's manager nor create an extra one.
            if (userFirst) s.CreateRoot("User").AddComponent<SceneMgrUser>();
            s.CreateRoot("SceneMgr").AddComponent<SceneMgr>();
            if (!userFirst) s.CreateRoot("User").AddComponent<SceneMgrUser>();
        });
        SceneManager::LoadScene("Master");
        Engine::RunFrames(1);
        SceneMgr* old = SceneMgr::getInstance();
        ASSERT_NE(old, nullptr);
        SceneManager::LoadScene("Master");
        SceneMgr* fresh = SceneMgr::getInstance();  // right after the synchronous load
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, old);
        EXPECT_EQ(fresh->gameObject().scene(), SceneManager::GetActiveScene());
        auto users = Object::FindObjectsOfType<SceneMgrUser>();
        // One user right after the load, before any frame, so the values checked below belong to
        // the new scene's user.
        ASSERT_EQ(users.size(), 1u);
        EXPECT_EQ(users[0]->seenInAwake, fresh);
        EXPECT_EQ(users[0]->seenInEnable, fresh);
        Engine::RunFrames(1);
        EXPECT_EQ(SceneMgr::getInstance(), fresh);  // the old one is gone, nothing dangles
        fresh->changed.Invoke(1);
        EXPECT_EQ(users[0]->heard, 1);  // it listens to the new manager
        EXPECT_EQ(Object::FindObjectsOfType<SceneMgr>().size(), 1u);
    }
}

// The first lookup holds its lock while Awake asks again on the same thread. A lock that one
// thread can't take twice would make this test hang, not fail.
TEST_F(SingletonTest, LookupsFromCreationStepsDoNotDeadlockOrMakeASecond) {
    SelfLookupMgr* self = SelfLookupMgr::getInstance();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->seenInAwake, self);
    EXPECT_EQ(Object::FindObjectsOfType<SelfLookupMgr>().size(), 1u);

    MgrA* a = MgrA::getInstance();  // A creates B, B looks A up
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->b, nullptr);
    EXPECT_EQ(a->b->a, a);
    EXPECT_EQ(MgrB::getInstance(), a->b);
    EXPECT_EQ(Object::FindObjectsOfType<MgrA>().size(), 1u);
    EXPECT_EQ(Object::FindObjectsOfType<MgrB>().size(), 1u);
}

TEST_F(SingletonTest, ManagerOnAChildObjectSurvivesAloneOnItsOwnRoot) {
    SceneManager::RegisterScene("Master", [](Scene& s) {
        GameObject& managers = s.CreateRoot("Managers");
        managers.CreateChild("Sound").AddComponent<BaseStepMgr>();
        managers.CreateChild("Other");
    });
    SceneManager::RegisterScene("Other", [](Scene&) {});
    // Set up before the load, so that an error logged while the manager leaves its parent is
    // caught too.
    LogCapture log;
    SceneManager::LoadScene("Master");
    BaseStepMgr* m = BaseStepMgr::getInstance();
    ASSERT_NE(m, nullptr);
    // Only a root object can be kept across scenes by itself, so the manager must have left
    // Managers.
    EXPECT_EQ(m->transform().parent(), nullptr);
    Handle<GameObject> managers(GameObject::Find("Managers"));
    SceneManager::LoadScene("Other");
    Engine::RunFrames(1);
    EXPECT_FALSE(managers);  // its old parent stayed with its scene
    EXPECT_EQ(BaseStepMgr::getInstance(), m);
    EXPECT_TRUE(log.At(LogLevel::Error).empty());
}

TEST_F(SingletonTest, ShutdownSetsQuitFlagsBeforeDisableHandlersRun) {
    ShutdownLookup::seen.clear();
    // Makes sure a live manager exists, so "nothing" below comes from the quit flag and not from a
    // lack of instances.
    ASSERT_NE(BaseStepMgr::getInstance(), nullptr);
    GameObject::Create("Muter").AddComponent<ShutdownLookup>();
    Engine::Shutdown();
    EXPECT_EQ(ShutdownLookup::seen, std::vector<std::string>{"nothing"});
    EXPECT_EQ(BaseStepMgr::getInstance(), nullptr);
}

}  // namespace
