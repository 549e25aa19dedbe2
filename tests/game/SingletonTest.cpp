#include <gtest/gtest.h>

#include "core/Singleton.h"

namespace {

class BaseStepMgr : public Singleton<BaseStepMgr> {
public:
    int value = 0;
    static inline int starts = 0;

protected:
    void Start() override { starts++; }
};

// A manager with a creation step of its own: it survives and never removes a copy.
class OwnStepMgr : public Singleton<OwnStepMgr> {
protected:
    void Awake() override { Object::DontDestroyOnLoad(gameObject()); }
};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        Engine::Reset();
        SceneManager::ClearRegistry();
        BaseStepMgr::ResetStaticStateForTests();
        OwnStepMgr::ResetStaticStateForTests();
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
    EXPECT_EQ(Object::FindObjectsOfType<BaseStepMgr>().size(), 1u);
}

TEST_F(SingletonTest, AfterQuitEveryLookupYieldsNothing) {
    ASSERT_NE(BaseStepMgr::getInstance(), nullptr);
    Engine::SendApplicationQuit();
    EXPECT_EQ(BaseStepMgr::getInstance(), nullptr);
    Engine::RunFrames(1);
    EXPECT_EQ(BaseStepMgr::getInstance(), nullptr);
    // Other types keep their own flag: this one never had a live instance that quit.
    EXPECT_NE(OwnStepMgr::getInstance(), nullptr);
}

}  // namespace
