// A copy of a template points every reference inside it into the copy: raw pointers,
// handles, lists of them, and the event wiring between its components.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"

namespace {

class Enemy;

class Bow : public Behaviour<Bow> {
public:
    int heard = 0;
    int subscription = 0;
    void Awake() override;
    void OnAttack(int power) { heard += power; }
};

class Shield : public Behaviour<Shield> {};

class Hud : public Behaviour<Hud> {
public:
    int heard = 0;
    void OnAttack(int power) { heard += power; }
};

class Enemy : public Behaviour<Enemy> {
public:
    Event<int> onAttack;
    GameObject* bowObject = nullptr;  // a child object
    Transform* muzzle = nullptr;      // a grandchild's transform
    Bow* bow = nullptr;               // a child's component
    Handle<Shield> shield;            // a child's component, by handle
    Handle<GameObject> alert;         // a child object, by handle
    Handle<Enemy> self;               // its own component
    std::vector<Handle<Bow>> bows;    // a list
    GameObject* outside = nullptr;    // outside the tree: stays as it is
    Handle<Shield> gone;              // its shield was destroyed: stays null
    void RemapReferences(const CloneMap& map) override {
        map.RemapInPlace(bowObject, muzzle, bow, shield, alert, self, bows, outside, gone);
    }
};

// Subscribing again in the creation step (as live copies do) keeps one subscription.
void Bow::Awake() {
    if (Enemy* e = gameObject().GetComponentInParent<Enemy>()) subscription = e->onAttack.Subscribe(this, &Bow::OnAttack);
}

class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

struct EnemyTemplate {
    GameObject* root;
    Enemy* enemy;
    Bow* bow;
    Hud* hud;
    int* lambdaCalls;
};

EnemyTemplate BuildEnemy(int& lambdaCalls) {
    GameObject& hudObject = GameObject::Create("Hud");
    Hud& hud = hudObject.AddComponent<Hud>();
    GameObject& root = Object::CreateTemplate("Enemy");
    Enemy& enemy = root.AddComponent<Enemy>();
    GameObject& bowObject = root.CreateChild("Bow");
    Bow& bow = bowObject.AddComponent<Bow>();
    GameObject& muzzle = bowObject.CreateChild("Muzzle");
    GameObject& shieldObject = root.CreateChild("Shield");
    Shield& shield = shieldObject.AddComponent<Shield>();
    GameObject& alert = root.CreateChild("Alert");
    GameObject& spare = root.CreateChild("Spare");
    Shield& spareShield = spare.AddComponent<Shield>();
    enemy.bowObject = &bowObject;
    enemy.muzzle = &muzzle.transform();
    enemy.bow = &bow;
    enemy.shield = &shield;
    enemy.alert = &alert;
    enemy.self = &enemy;
    enemy.bows = {Handle<Bow>(bow), Handle<Bow>(bow)};
    enemy.outside = &hudObject;
    enemy.gone = &spareShield;
    Object::Destroy(spareShield);
    Engine::RunFrames(1);
    // Wiring, as a scene builder does it: inside the tree, outside it, and a plain function.
    enemy.onAttack.Subscribe(&bow, &Bow::OnAttack);
    enemy.onAttack.Subscribe(hud, &Hud::OnAttack);
    enemy.onAttack.Subscribe([&lambdaCalls](int) { lambdaCalls++; });
    return {&root, &enemy, &bow, &hud, &lambdaCalls};
}

bool Inside(const GameObject* g, const GameObject& root) { return g && g->transform().IsChildOf(root.transform()); }

TEST_F(InstantiateTest, EveryReferenceOfTheCopyPointsIntoTheCopyAndItsEventReachesItsOwnChild) {
    int lambdaCalls = 0;
    EnemyTemplate t = BuildEnemy(lambdaCalls);
    GameObject& copy = Object::Instantiate(*t.root);
    Enemy* e = copy.GetComponent<Enemy>();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e, t.enemy);

    EXPECT_EQ(e->bowObject, copy.transform().Find("Bow") ? &copy.transform().Find("Bow")->gameObject() : nullptr);
    EXPECT_EQ(e->muzzle, copy.transform().Find("Bow/Muzzle"));
    EXPECT_EQ(e->bow, e->bowObject->GetComponent<Bow>());
    EXPECT_EQ(e->shield.get(), copy.transform().Find("Shield")->gameObject().GetComponent<Shield>());
    EXPECT_EQ(e->alert.get(), &copy.transform().Find("Alert")->gameObject());
    EXPECT_EQ(e->self.get(), e);
    for (auto& b : e->bows) EXPECT_EQ(b.get(), e->bow);
    for (const GameObject* g : {e->bowObject, &e->muzzle->gameObject(), &e->bow->gameObject(),
                                &e->shield->gameObject(), e->alert.get(), &e->self->gameObject()})
        EXPECT_TRUE(Inside(g, copy)) << g->name() << " points out of the copy";
    EXPECT_EQ(e->outside, &t.hud->gameObject());
    EXPECT_EQ(e->gone.get(), nullptr);

    e->onAttack.Invoke(2);
    EXPECT_EQ(e->bow->heard, 2);  // once: its creation step subscribed the same method again
    EXPECT_EQ(t.bow->heard, 0);
    EXPECT_EQ(t.hud->heard, 2);   // the wiring out of the tree is kept
    EXPECT_EQ(lambdaCalls, 0);    // a plain function stays with the template's event
    t.enemy->onAttack.Invoke(5);
    EXPECT_EQ(e->bow->heard, 2);
    EXPECT_EQ(t.bow->heard, 5);
    EXPECT_EQ(lambdaCalls, 1);

    // The id the copy's child kept unsubscribes it from its own enemy only.
    e->onAttack.Unsubscribe(e->bow->subscription);
    e->onAttack.Invoke(1);
    t.enemy->onAttack.Invoke(1);
    EXPECT_EQ(e->bow->heard, 2);
    EXPECT_EQ(t.bow->heard, 6);
}

TEST_F(InstantiateTest, CopyOfALiveCopyAndACopyWhoseOriginalGoes) {
    int lambdaCalls = 0;
    EnemyTemplate t = BuildEnemy(lambdaCalls);
    GameObject& first = Object::Instantiate(*t.root);
    GameObject& second = Object::Instantiate(first);  // a live object, its creation steps ran
    Enemy* a = first.GetComponent<Enemy>();
    Enemy* b = second.GetComponent<Enemy>();
    EXPECT_TRUE(Inside(b->bowObject, second));
    EXPECT_EQ(b->self.get(), b);
    b->onAttack.Invoke(3);
    EXPECT_EQ(b->bow->heard, 3);
    EXPECT_EQ(a->bow->heard, 0);
    Object::Destroy(first);
    Engine::RunFrames(1);
    b->onAttack.Invoke(1);
    EXPECT_EQ(b->bow->heard, 4);
    EXPECT_EQ(t.hud->heard, 4);
}

TEST_F(InstantiateTest, SubscriberGoneBeforeTheCopyIsNotCopiedAndPlainCopiesKeepTheirSubscribers) {
    int lambdaCalls = 0;
    EnemyTemplate t = BuildEnemy(lambdaCalls);
    Object::Destroy(*t.hud);
    Engine::RunFrames(1);
    GameObject& copy = Object::Instantiate(*t.root);
    Enemy* e = copy.GetComponent<Enemy>();
    EXPECT_EQ(e->onAttack.Count(), 1);  // its own bow only
    // A hand-made copy of an event, outside any instantiation, keeps the same subscribers.
    Event<int> plain = t.enemy->onAttack;
    plain.Invoke(7);
    EXPECT_EQ(t.bow->heard, 7);
    EXPECT_EQ(lambdaCalls, 0);
}

TEST_F(InstantiateTest, RemapOfHandlesAndPointersInsideOutsideNullAndExpired) {
    GameObject& from = GameObject::Create("From");
    GameObject& to = GameObject::Create("To");
    GameObject& other = GameObject::Create("Other");
    GameObject& dying = GameObject::Create("Dying");
    CloneMap map;
    map.Add(&from, &to);
    Handle<GameObject> inside(from), outside(other), none, expired(dying);
    GameObject* raw = &from;
    GameObject* rawNull = nullptr;
    Object::Destroy(dying);
    Engine::RunFrames(1);
    std::vector<GameObject*> list = {&from, &other, nullptr};
    map.RemapInPlace(inside, outside, none, expired, raw, rawNull, list);
    EXPECT_EQ(inside.get(), &to);
    EXPECT_EQ(outside.get(), &other);
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_EQ(expired.get(), nullptr);
    EXPECT_EQ(raw, &to);
    EXPECT_EQ(rawNull, nullptr);
    EXPECT_EQ(list, (std::vector<GameObject*>{&to, &other, nullptr}));
    // The handle of a copy follows the copy's life, not the original's.
    Handle<GameObject> h = map.Remap(Handle<GameObject>(from));
    Object::Destroy(from);
    Engine::RunFrames(1);
    EXPECT_EQ(h.get(), &to);
}

}  // namespace
