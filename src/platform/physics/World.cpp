// The physics world over Bullet: the server behind the collider, body and joint components.
//
// Components only post changes (a slot id and a dirty mark); the world rebuilds the Bullet
// objects lazily before each step or query. Contacts are read from Bullet's manifolds after
// each step and diffed against the previous step's pair set: enter = new pair, exit = pair
// gone. Events are collected first and delivered after the step, each call checked against
// the life tokens of both colliders.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsServer.h"

namespace physics_server {
namespace {

enum class Kind : uint8_t { Static, Kinematic, Dynamic };

struct ColRec;
struct BodyRec;

// What a Bullet collision object's user pointer points at.
struct Proxy {
    // One of these two is set on a proxy that a Bullet object points at; Resolve turns either into
    // a collider record.
    ColRec* single = nullptr;  // a collider on its own
    BodyRec* body = nullptr;   // a rigid body with its colliders
    GameObject* owner = nullptr;
    Kind kind = Kind::Static;
    // Also read for colliders inside a body, when ScanContacts chooses between trigger and
    // collision events.
    bool trigger = false;
    bool moved = false;   // a solid collider moved by the pose sync: wake what touches it
    uint32_t bodyId = 0;  // the body this object belongs to or rides on
};

struct ColRec {
    uint32_t id = 0;
    Collider* c = nullptr;
    const Transform* tr = nullptr;  // c's, kept: it is looked at every step
    Handle<Collider> handle;
    bool wanted = false;
    bool dirty = false;
    int shapeKind = 0;
    // The compound of a body holds a bare pointer to this shape, so the shape may be freed only
    // after the collider has left the compound.
    std::unique_ptr<btCollisionShape> shape;
    Vector3 scale{1, 1, 1};  // the lossy scale the shape was built for
    // On its own:
    std::unique_ptr<btCollisionObject> object;
    btTransform last;
    // All bits set stands for "no pose taken yet" and makes SyncPoses look at the transform.
    uint64_t seenVersion = ~0ull;  // the transform's version at the last pose taken
    // Inside a body:
    BodyRec* body = nullptr;
    btTransform local;  // centre offset inside the body
    Proxy proxy;
};

struct BodyRec {
    uint32_t id = 0;
    Rigidbody* rb = nullptr;
    const Transform* tr = nullptr;  // rb's, kept: it is looked at every step
    bool wanted = false;
    bool dirty = false;      // children or mass changed: rebuild the compound
    bool modeDirty = false;  // kinematic switch: hand the transform's pose over
    bool inWorld = false;
    // Declared above the body on purpose: members are destroyed in reverse order, so the rigid
    // body goes before the shape it points at.
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColRec*> children;
    // SyncPoses compares against this to tell a move made by the game from the simulation's own
    // write-back.
    btTransform written;  // the pose last taken from or written to the transform
    uint64_t seenVersion = ~0ull;  // the transform's version at the last pose taken
    Vector3 scale{1, 1, 1};
    Proxy proxy;
};

struct JointRec {
    uint32_t id = 0;
    Joint* j = nullptr;
    int type = 0;
    bool wanted = false;
    bool dirty = false;
    bool limitsOnly = false;  // only the limits changed: keep the frames
    std::unique_ptr<btTypedConstraint> c;
    btRigidBody* a = nullptr;
    btRigidBody* b = nullptr;
};

struct Event {
    // Handles instead of pointers, because a collider may be destroyed between queuing and
    // delivery. Notify tests both before use.
    Handle<Collider> a, b;
    EventType type;
};

constexpr float kContactOffset = 0.01f;  // touching within this gap counts as a contact

// Unity-style drag (v /= 1 + drag dt each step) in Bullet's damping terms.
float DampingFor(float drag, float dt) {
    if (drag <= 0) return 0;
    // Bullet multiplies velocity by (1 - damping)^dt each step, so this solves (1 - damping)^dt =
    // 1 / (1 + drag * dt). With drag 1 and dt 0.02 that gives 1 - 1.02^-50, about 0.63, and each
    // step then scales the velocity by 1 / 1.02.
    return 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
}

btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

// World position, rotation and scale from one walk up the hierarchy.
void WorldPose(const Transform& t, btTransform& pose, Vector3& scale) {
    Matrix4 m = t.localToWorldMatrix();
    Vector3 c0(m[0]), c1(m[1]), c2(m[2]);
    // The lengths of the matrix columns are the scale, and dividing by them leaves the rotation. A
    // column of length zero is replaced by its unit axis, which avoids a division by zero and
    // keeps the quaternion usable.
    scale = Vector3(glm::length(c0), glm::length(c1), glm::length(c2));
    glm::mat3 r(scale.x > 0 ? c0 / scale.x : Vector3(1, 0, 0), scale.y > 0 ? c1 / scale.y : Vector3(0, 1, 0),
                scale.z > 0 ? c2 / scale.z : Vector3(0, 0, 1));
    Quaternion q = glm::normalize(glm::quat_cast(r));
    pose.setOrigin(btVector3(m[3].x, m[3].y, m[3].z));
    pose.setRotation(ToBt(q));
}

bool SamePose(const btTransform& a, const btTransform& b) {
    // The limit is on the squared distance, so it means 1e-5 units.
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    // q and -q are the same rotation, hence the absolute value of the dot product.
    return std::fabs(qa.dot(qb)) > 1.0f - 1e-7f;
}

bool SameScale(const Vector3& a, const Vector3& b) { return glm::length(a - b) < 1e-5f; }

class PairFilter : public btOverlapFilterCallback {
public:
    // Bullet asks this when two bounding boxes start to overlap and keeps the answer while the
    // pair stays cached. A change of kind or trigger flag therefore takes effect only because the
    // placing code takes the object out of the world and adds it again.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* a = static_cast<const Proxy*>(o0->getUserPointer());
        auto* b = static_cast<const Proxy*>(o1->getUserPointer());
        if (!a || !b) return false;
        // Scenery never touches scenery; a body never touches its own triggers.
        if (a->kind == Kind::Static && b->kind == Kind::Static) return false;
        // A zero bodyId means "rides on no body", so two unattached objects must not be matched by
        // it.
        if (a->bodyId && a->bodyId == b->bodyId) return false;
        // Two kinematic shapes (the bones of one rig) only meet through a trigger.
        if (a->kind != Kind::Dynamic && b->kind != Kind::Dynamic && !a->trigger && !b->trigger) {
            // Scenery against a kinematic body gets past this test, so such a pair can still
            // report contacts.
            if (a->kind == Kind::Kinematic && b->kind == Kind::Kinematic) return false;
        }
        // Bodies tied by a joint ignore each other, and Bullet's own check is where that shows.
        return o0->checkCollideWith(o1) && o1->checkCollideWith(o0);
    }
};

struct World {
    // The order of these members matters: each is built from the ones above it, and destruction
    // runs the other way, so the world goes before the parts it uses.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    Vector3 gravity{0, -9.81f, 0};

    // One counter serves colliders, bodies and joints. It starts at 1, which leaves 0 free for "no
    // slot".
    uint32_t nextId = 1;
    // Records sit behind unique_ptr, so the bare pointers in the lists, proxies and compounds stay
    // good while the map grows. They end when the record is erased, so every removal must first
    // clear them.
    std::unordered_map<uint32_t, std::unique_ptr<ColRec>> cols;
    std::unordered_map<uint32_t, std::unique_ptr<BodyRec>> bodies;
    std::unordered_map<uint32_t, std::unique_ptr<JointRec>> joints;
    std::vector<ColRec*> colList;    // in the world on their own
    std::vector<BodyRec*> bodyList;  // in the world
    // Ids, not pointers: a record may be erased while its mark is waiting, and SyncStructure then
    // just fails to find it.
    std::vector<uint32_t> dirtyCols, dirtyBodies, dirtyJoints;
    std::vector<Proxy*> movedSolids;  // the pose sync's, kept for its capacity

    std::vector<uint64_t> pairs, current;  // (low id << 32 | high id), sorted
    struct Touch {
        uint64_t key;
        // Good only within one ScanContacts, which refills the list and finishes with it before a
        // callback can remove a record.
        ColRec *lo, *hi;  // by id, as in the key
    };
    std::vector<Touch> touches;  // this step's, with the records: no lookups by id
    // Runs parallel to the pair lists: entry i tells whether pair i was a trigger pair, so the two
    // must be cut and swapped together.
    std::vector<uint8_t> pairTrigger, currentTrigger;
    std::vector<Event> events;
    bool delivering = false;
    bool stepping = false;
    int syncFrame = -1;
    float syncFixed = -1;

    World() {
        world.setGravity(ToBt(gravity));
        // With this off, Bullet refreshes the bounding boxes of active objects only. Code that
        // moves a sleeping or static object has to call updateSingleAabb itself.
        world.setForceUpdateAllAabbs(false);
        world.getPairCache()->setOverlapFilterCallback(&filter);
    }
};

World& W() {
    static World w;
    return w;
}

uint64_t PairKey(uint32_t a, uint32_t b) {
    // Ordering the ids gives a pair one key whichever way round it is met: (7, 3) and (3, 7) both
    // become 3 in the high half and 7 in the low half.
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

// ---- shapes ----

std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const Vector3& scaleIn) {
    Vector3 s = glm::abs(scaleIn);
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        // Bullet wants half extents: size (1, 2, 1) at scale (2, 1, 1) gives (1, 1, 0.5). The
        // floor keeps a flat or zero-sized box from becoming degenerate.
        Vector3 h = glm::max(glm::abs(PhysicsAccess::Size(*box)) * s * 0.5f, Vector3(1e-3f));
        return std::make_unique<btBoxShape>(ToBt(h));
    }
    if (auto* sph = dynamic_cast<const SphereCollider*>(&c)) {
        // A Bullet sphere has one radius, so the largest of the three scales decides. Radius 0.5
        // at scale (1, 3, 2) becomes 1.5.
        float r = std::max(std::fabs(PhysicsAccess::Radius(*sph)) * std::max({s.x, s.y, s.z}), 1e-3f);
        return std::make_unique<btSphereShape>(r);
    }
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        int axis = std::clamp(PhysicsAccess::Direction(*cap), 0, 2);
        float along = s[axis];
        // The two axes other than the capsule's own: for axis 1 the indices are 2 and 0. The
        // larger scale sets the radius, as the cross-section must stay round.
        float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        float r = std::max(std::fabs(PhysicsAccess::Radius(*cap)) * across, 1e-3f);
        // Bullet's height leaves out the caps. Height 2 with radius 0.5 gives a cylinder of 1; a
        // height below twice the radius gives 0, which is a sphere.
        float cyl = std::max(std::fabs(PhysicsAccess::Height(*cap)) * along - 2 * r, 0.0f);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
        return std::make_unique<btCapsuleShape>(r, cyl);
    }
    return nullptr;
}

btTransform CentreOffset(const Collider& c, const Vector3& scale) {
    btTransform t;
    t.setIdentity();
    // Bullet transforms carry no scale, so the centre is scaled here. The pose this is multiplied
    // with turns it into world space.
    t.setOrigin(ToBt(c.center() * scale));
    return t;
}

// ---- events ----

void QueueExitsOf(uint32_t id, const Handle<Collider>& self) {
    World& w = W();
    // The list is compacted in place, keeping its order, because the diff in ScanContacts needs
    // sorted keys. Dropping the pairs here also stops that diff from reporting the same exit
    // again.
    size_t keep = 0;
    for (size_t i = 0; i < w.pairs.size(); ++i) {
        uint64_t k = w.pairs[i];
        uint32_t lo = uint32_t(k >> 32), hi = uint32_t(k);
        if (lo != id && hi != id) {
            w.pairs[keep] = k;
            w.pairTrigger[keep] = w.pairTrigger[i];
            ++keep;
            continue;
        }
        uint32_t other = lo == id ? hi : lo;
        auto it = w.cols.find(other);
        // An empty self handle drops the pair without an event; that is how a collider vanishes
        // from its destructor.
        if (it != w.cols.end() && self)
            w.events.push_back({self, it->second->handle, w.pairTrigger[i] ? EventType::TriggerExit : EventType::CollisionExit});
    }
    w.pairs.resize(keep);
    w.pairTrigger.resize(keep);
}

// Objects on their way out (destroyed, or in a scene being unloaded) hear nothing more.
bool Leaving(GameObject& g) {
    // The parents are checked too, because an object goes along with a parent that is queued for
    // destruction.
    for (Transform* t = &g.transform(); t; t = t->parent())
        if (t->gameObject().IsDestroyQueued()) return true;
    Scene* sc = g.scene();
    return sc && sc->isUnloading();
}

void Notify(const Handle<Collider>& self, const Handle<Collider>& other, EventType type) {
    Collider* s = self.get();
    if (!s || !other) return;
    GameObject& g = s->gameObject();
    if (Leaving(g)) return;
    // A callback may destroy either side (an engine reset) or add components: check the
    // handles before touching the object again.
    for (size_t k = 0; self && other && k < g.components().size(); ++k) {
        // A listener is a side base of a game component, so it takes a cross cast to find one. An
        // object may hold several, and each gets the call.
        auto* l = dynamic_cast<PhysicsListener*>(g.components()[k].get());
        if (!l) continue;
        Collider& o = *other.get();
        switch (type) {
            case EventType::TriggerEnter: l->OnTriggerEnter(o); break;
            case EventType::TriggerExit: l->OnTriggerExit(o); break;
            case EventType::CollisionEnter: l->OnCollisionEnter(o); break;
            case EventType::CollisionExit: l->OnCollisionExit(o); break;
        }
    }
}

// ---- placement ----

void WakeTouching(btCollisionObject* obj) {
    World& w = W();
    int n = w.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == obj ? m->getBody1() : m->getBody1() == obj ? m->getBody0() : nullptr;
        // A sleeping body isn't simulated, so one resting on this object would hang in the air
        // once the object is gone. Callers run this before removing the object, because Bullet
        // drops its manifolds with it.
        if (other && !other->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(other)->activate(true);
    }
}

void RemoveStandalone(ColRec& r) {
    if (!r.object) return;
    World& w = W();
    // Nothing rests on a trigger, so its removal wakes no one.
    if (!r.proxy.trigger) WakeTouching(r.object.get());
    w.world.removeCollisionObject(r.object.get());
    r.object.reset();
    auto it = std::find(w.colList.begin(), w.colList.end(), &r);
    if (it != w.colList.end()) {
        *it = w.colList.back();
        // Order in the list doesn't matter, so the last entry fills the gap instead of shifting
        // the rest.
        w.colList.pop_back();
    }
}

void ApplyGravity(BodyRec& b) {
    if (!b.body) return;
    bool on = PhysicsAccess::UseGravity(*b.rb) && !b.rb->isKinematic();
    // Gravity is set per body, which is what allows useGravity to differ between them.
    // RebuildCompound sets the flag that keeps Bullet from overwriting it with the world's value
    // on adding.
    b.body->setGravity(on ? ToBt(W().gravity) : btVector3(0, 0, 0));
}

void ApplyDamping(BodyRec& b) {
    if (!b.body) return;
    float dt = Time::fixedDeltaTime();
    b.body->setDamping(DampingFor(b.rb->drag(), dt), DampingFor(b.rb->angularDrag(), dt));
}

void RemoveJointConstraint(JointRec& j) {
    if (!j.c) return;
    // Whatever the joint held (a limb at rest against its limit) may fall now.
    if (j.a) j.a->activate(true);
    if (j.b) j.b->activate(true);
    // The world must let go of the constraint before the next line frees it.
    W().world.removeConstraint(j.c.get());
    j.c.reset();
    // Cleared with the constraint, so that DetachBodyFromWorld can't match a joint by a body that
    // is no longer there.
    j.a = j.b = nullptr;
}

void DetachBodyFromWorld(BodyRec& b) {
    World& w = W();
    // Constraints refer to the rigid body, so they go first. Each such joint is marked again and
    // gets another try at the next sync.
    for (auto& [id, j] : w.joints)
        if (j->c && (j->a == b.body.get() || j->b == b.body.get())) {
            RemoveJointConstraint(*j);
            j->dirty = true;
            w.dirtyJoints.push_back(id);
        }
    if (b.inWorld) {
        WakeTouching(b.body.get());
        w.world.removeRigidBody(b.body.get());
        b.inWorld = false;
        auto it = std::find(w.bodyList.begin(), w.bodyList.end(), &b);
        if (it != w.bodyList.end()) {
            *it = w.bodyList.back();
            w.bodyList.pop_back();
        }
    }
}

// The body's shape from its children's stored shapes and offsets; only records are read,
// so this is safe while the object is being torn down.
void RebuildCompound(BodyRec& b) {
    World& w = W();
    bool wasIn = b.inWorld;
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    if (b.body) {
        // The velocities are saved here and set again near the end, so a collider added in
        // mid-flight doesn't stop the body.
        lin = b.body->getLinearVelocity();
        ang = b.body->getAngularVelocity();
    }
    if (wasIn) {
        // Taking the body out drops its cached overlaps, so PairFilter judges the new shape and
        // kind afresh on return. The entry in bodyList stays, as the body comes back below.
        w.world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    auto compound = std::make_unique<btCompoundShape>(false, int(b.children.size()));
    // Children go in by list order. Resolve relies on it: the child index Bullet reports is also
    // the index into children.
    for (size_t i = 0; i < b.children.size(); ++i) compound->addChildShape(b.children[i]->local, b.children[i]->shape.get());
    bool kinematic = b.rb->isKinematic();
    // Bullet treats zero mass as immovable, which suits a kinematic body; others get a small floor
    // so they stay dynamic.
    float mass = kinematic ? 0.0f : std::max(b.rb->mass(), 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        // An empty compound has no extent to compute inertia from, so a small stand-alone value is
        // used to keep the body able to turn: mass 2 gives 0.2 about every axis.
        if (b.children.empty()) inertia = btVector3(1, 1, 1) * (0.1f * mass);
        else compound->calculateLocalInertia(mass, inertia);
    }
    if (!b.body) {
        // No motion state is given: SyncPoses and WriteBack move the poses in and out by hand.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b.proxy);
    }
    b.body->setCollisionShape(compound.get());
    b.body->setMassProps(mass, inertia);
    // The world-space inertia still belongs to the old mass until this call, and AddBodyForce
    // reads it.
    b.body->updateInertiaTensor();
    // Zero mass makes Bullet mark the body static. Both flags are cleared first, so a kinematic
    // body ends up kinematic only and a dynamic one with neither.
    int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // The old compound is freed by this assignment, which has to wait until the body points at the
    // new one.
    b.compound = std::move(compound);
    for (size_t i = 0; i < b.children.size(); ++i) b.children[i]->body = &b;
    b.proxy.kind = kinematic ? Kind::Kinematic : Kind::Dynamic;
    // A kinematic body must stay active, as nothing wakes it when its transform moves. Going back
    // needs the forced call, because plain setActivationState refuses to leave
    // DISABLE_DEACTIVATION.
    if (kinematic) b.body->setActivationState(DISABLE_DEACTIVATION);
    else b.body->forceActivationState(ACTIVE_TAG);
    b.body->setLinearVelocity(lin);
    b.body->setAngularVelocity(ang);
    ApplyGravity(b);
    ApplyDamping(b);
    if (wasIn) {
        w.world.addRigidBody(b.body.get());
        b.inWorld = true;
        b.body->activate(true);
    }
}

void RemoveFromBody(ColRec& r) {
    BodyRec* b = r.body;
    if (!b) return;
    r.body = nullptr;
    auto it = std::find(b->children.begin(), b->children.end(), &r);
    if (it != b->children.end()) b->children.erase(it);
    // The rebuild leaves the collider's shape out of the compound, after which the caller may free
    // it.
    RebuildCompound(*b);
}

BodyRec* BodyOf(const GameObject& g) {
    Rigidbody* rb = g.GetComponent<Rigidbody>();
    if (!rb) return nullptr;
    auto it = W().bodies.find(PhysicsAccess::SlotId(*rb));
    // A body that is disabled has slot 0 and isn't found, and one not yet placed has no Bullet
    // body. Either way the collider counts as standing alone; PlaceBody marks it again later.
    if (it == W().bodies.end() || !it->second->wanted || !it->second->body) return nullptr;
    return it->second.get();
}

void MarkObjectColliders(const GameObject& g) {
    World& w = W();
    for (Collider* c : g.GetComponents<Collider>()) {
        auto it = w.cols.find(PhysicsAccess::SlotId(*c));
        if (it != w.cols.end()) {
            it->second->dirty = true;
            // An id may land in the list twice. The second turn finds the dirty flag already
            // cleared and does nothing.
            w.dirtyCols.push_back(it->first);
        }
    }
}

void PlaceCollider(ColRec& r) {
    World& w = W();
    // Placing starts from nothing: the collider leaves its own object and its body before the
    // shape is freed, since both point at that shape.
    RemoveStandalone(r);
    RemoveFromBody(r);
    r.shape.reset();
    if (!r.wanted) return;
    Collider& c = *r.c;
    btTransform pose;
    WorldPose(c.transform(), pose, r.scale);
    r.shape = MakeShape(c, r.scale);
    if (!r.shape) {
        // MakeShape knows box, sphere and capsule. Another collider type keeps its record but has
        // no object in the world.
        Log::Error("Collider {} on {} has no shape the physics world knows", c.TypeName(), c.name());
        return;
    }
    r.shape->setUserPointer(&r);
    BodyRec* body = BodyOf(c.gameObject());
    r.proxy.owner = &c.gameObject();
    r.proxy.trigger = c.isTrigger();
    // Triggers stay out of the compound, because "no contact response" is a flag of a whole Bullet
    // object and can't be given to a single child.
    if (body && !c.isTrigger()) {
        r.local = CentreOffset(c, r.scale);
        body->children.push_back(&r);
        RebuildCompound(*body);
        return;
    }
    r.proxy.single = &r;
    // The trigger carries its body's id so that PairFilter can keep the two apart.
    r.proxy.bodyId = body ? body->id : 0;
    // With the body's kind in place of Static, a trigger on a moving body can still meet scenery.
    r.proxy.kind = body ? body->proxy.kind : Kind::Static;
    r.object = std::make_unique<btCollisionObject>();
    r.object->setCollisionShape(r.shape.get());
    r.object->setUserPointer(&r.proxy);
    // Static even when riding on a body: SyncPoses places it from its transform, and the solver
    // never moves it.
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r.object->setCollisionFlags(flags);
    // Scenery sleeps: it wakes nothing and is updated only when its transform moves.
    r.object->setActivationState(ISLAND_SLEEPING);
    // Remembered so that SyncPoses can skip a transform whose version changed but whose pose did
    // not.
    r.last = pose * CentreOffset(c, r.scale);
    r.object->setWorldTransform(r.last);
    w.world.addCollisionObject(r.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    w.colList.push_back(&r);
}

void MarkJoint(JointRec& j);

void PlaceBody(BodyRec& b) {
    World& w = W();
    if (!b.wanted) {
        if (b.body) DetachBodyFromWorld(b);
        for (ColRec* c : b.children) c->body = nullptr;
        b.children.clear();
        MarkObjectColliders(b.rb->gameObject());
        return;
    }
    bool fresh = !b.body;
    btTransform pose;
    WorldPose(b.rb->transform(), pose, b.scale);
    RebuildCompound(b);
    // The transform's pose is taken for a new body, a mode switch or a return to the world. A
    // plain mass change skips this and keeps the simulated pose.
    if (fresh || b.modeDirty || !b.inWorld) {
        b.body->setWorldTransform(pose);
        // Bullet derives a kinematic body's velocity from the gap between these two transforms, so
        // setting both keeps the placement from counting as a move.
        b.body->setInterpolationWorldTransform(pose);
        b.written = pose;
        if (b.modeDirty || fresh) {
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
        }
    }
    if (!b.inWorld) {
        w.world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // RebuildCompound re-adds a body only if it was in the world before; the first entry,
        // along with the bodyList entry, is made here.
        b.inWorld = true;
        w.bodyList.push_back(&b);
    }
    b.body->activate(true);
    b.modeDirty = false;
    // Its colliders move in (or, triggers, take its kind); joints waiting for it can form.
    MarkObjectColliders(b.rb->gameObject());
    // A joint that found its bodies missing gave up without a constraint, and its mark was
    // cleared. Marking it here is what gives it another try.
    for (auto& [id, j] : w.joints)
        if (!j->c && j->wanted) MarkJoint(*j);
}

void ApplyLimits(JointRec& j) {
    // The type number set in Joint::OnEnable decides both casts, for the component and for the
    // constraint.
    if (j.type == 0) {
        auto& hj = static_cast<HingeJoint&>(*j.j);
        auto* h = static_cast<btHingeConstraint*>(j.c.get());
        // A low limit above the high one frees the hinge.
        if (hj.useLimits()) h->setLimit(hj.minAngle() * Mathf::Deg2Rad, hj.maxAngle() * Mathf::Deg2Rad);
        else h->setLimit(1, -1);
    } else {
        auto& cj = static_cast<ConeTwistJoint&>(*j.j);
        static_cast<btConeTwistConstraint*>(j.c.get())
            ->setLimit(cj.swing1() * Mathf::Deg2Rad, cj.swing2() * Mathf::Deg2Rad, cj.twist() * Mathf::Deg2Rad);
    }
    // A limb asleep against its old limit would otherwise ignore the new one. PlaceJoint has set
    // j.a by the time this runs.
    j.a->activate(true);
    if (j.b) j.b->activate(true);
}

void PlaceJoint(JointRec& j) {
    World& w = W();
    if (j.limitsOnly && j.c) {
        // Limits stay measured from the pose the joint was made in.
        j.limitsOnly = false;
        ApplyLimits(j);
        return;
    }
    j.limitsOnly = false;
    RemoveJointConstraint(j);
    if (!j.wanted) return;
    BodyRec* a = BodyOf(j.j->gameObject());
    // No error: the joint waits, and the arrival of a body marks it again.
    if (!a || !a->inWorld) return;
    BodyRec* b = nullptr;
    // Without this test an empty handle would look like "no connected body" and pin the object to
    // the world.
    if (PhysicsAccess::Linked(*j.j) && !j.j->connectedBody()) return;  // its partner is gone
    if (Rigidbody* cb = j.j->connectedBody()) {
        auto it = w.bodies.find(PhysicsAccess::SlotId(*cb));
        if (it == w.bodies.end() || !it->second->inWorld) return;
        b = it->second.get();
    }
    // Frame in A: origin at the anchor, x along the axis (Bullet's hinge turns about z).
    Vector3 axis = j.j->axis();
    // A zero axis can't be normalized, so the x axis stands in.
    if (glm::length(axis) < 1e-6f) axis = Vector3(1, 0, 0);
    axis = glm::normalize(axis);
    Vector3 side = j.type == 1 ? PhysicsAccess::SwingAxis(static_cast<ConeTwistJoint&>(*j.j)) : Vector3(0, 1, 0);
    // Takes out the part of side that runs along the axis, leaving it at a right angle. With axis
    // (1, 0, 0), a side of (0.6, 0.8, 0) becomes (0, 0.8, 0) and, after normalizing, (0, 1, 0).
    side = side - axis * glm::dot(side, axis);
    // Nothing is left when side was parallel to the axis. Then y is used, or x if the axis itself
    // is close to y: axis (0, 1, 0) gets side (1, 0, 0).
    if (glm::length(side) < 1e-4f) {
        side = std::fabs(axis.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
        side = side - axis * glm::dot(side, axis);
    }
    side = glm::normalize(side);
    // The order of this product makes axis, side and third a right-handed set, so both bases below
    // are true rotations.
    Vector3 third = glm::cross(axis, side);
    btTransform frameA;
    // btMatrix3x3 takes its numbers row by row, so the vectors end up as columns: side, third,
    // axis for the hinge, which puts the axis on z. The cone-twist puts it on x, where Bullet
    // measures twist.
    if (j.type == 0) frameA.setBasis(btMatrix3x3(side.x, third.x, axis.x, side.y, third.y, axis.y, side.z, third.z, axis.z));
    else frameA.setBasis(btMatrix3x3(axis.x, side.x, third.x, axis.y, side.y, third.y, axis.z, side.z, third.z));
    // The body has no scale in Bullet, so the anchor is scaled here to sit where it does on the
    // scaled object.
    frameA.setOrigin(ToBt(j.j->anchor() * a->scale));
    btTransform worldFrame = a->body->getWorldTransform() * frameA;
    // The same world frame seen from B. The joint therefore starts without error wherever the two
    // bodies stand, and angles count from this pose.
    btTransform frameB = b ? b->body->getWorldTransform().inverse() * worldFrame : worldFrame;
    if (j.type == 0) {
        j.c = b ? std::make_unique<btHingeConstraint>(*a->body, *b->body, frameA, frameB)
                : std::make_unique<btHingeConstraint>(*a->body, frameA);
    } else {
        j.c = b ? std::make_unique<btConeTwistConstraint>(*a->body, *b->body, frameA, frameB)
                : std::make_unique<btConeTwistConstraint>(*a->body, frameA);
    }
    j.a = a->body.get();
    j.b = b ? b->body.get() : nullptr;
    ApplyLimits(j);
    // True turns off collisions between the two joined bodies, which often overlap at the joint.
    w.world.addConstraint(j.c.get(), true);
}

void SyncStructure() {
    World& w = W();
    // Bodies first (their colliders follow them in), then colliders, then joints; placing may
    // mark more, so go round until quiet.
    for (int guard = 0; guard < 8; ++guard) {
        if (w.dirtyBodies.empty() && w.dirtyCols.empty() && w.dirtyJoints.empty()) return;
        // The list is moved out before the loop, because placing may mark more. Those marks land
        // in the emptied list and are handled in a later round or the next stage.
        auto bodies = std::move(w.dirtyBodies);
        w.dirtyBodies.clear();
        for (uint32_t id : bodies) {
            auto it = w.bodies.find(id);
            if (it != w.bodies.end() && it->second->dirty) {
                // Cleared before placing, so that a mark made during the placing is not lost.
                it->second->dirty = false;
                PlaceBody(*it->second);
            }
        }
        auto cols = std::move(w.dirtyCols);
        w.dirtyCols.clear();
        for (uint32_t id : cols) {
            auto it = w.cols.find(id);
            if (it != w.cols.end() && it->second->dirty) {
                it->second->dirty = false;
                PlaceCollider(*it->second);
            }
        }
        auto joints = std::move(w.dirtyJoints);
        w.dirtyJoints.clear();
        for (uint32_t id : joints) {
            auto it = w.joints.find(id);
            if (it != w.joints.end() && it->second->dirty) {
                it->second->dirty = false;
                PlaceJoint(*it->second);
            }
        }
    }
    // The marks stay in their lists, and the next sync carries on from them.
    Log::Warning("Physics: structure changes still pending after eight passes");
}

void MarkCol(ColRec& r) {
    // Reset even when the mark is already set, so the next SyncPoses checks the transform whatever
    // its version says.
    r.seenVersion = ~0ull;
    if (r.dirty) return;
    r.dirty = true;
    W().dirtyCols.push_back(r.id);
}
void MarkBody(BodyRec& b) {
    b.seenVersion = ~0ull;
    if (b.dirty) return;
    b.dirty = true;
    W().dirtyBodies.push_back(b.id);
}
void MarkJoint(JointRec& j) {
    if (j.dirty) return;
    j.dirty = true;
    W().dirtyJoints.push_back(j.id);
}

// ---- per step ----

// What touches the colliders the pose sync moved wakes up: one pass over the manifolds for
// all of them (waking is idempotent, and nothing in the sync reads it meanwhile).
void WakeTouchingMoved() {
    World& w = W();
    if (w.movedSolids.empty()) return;
    const int n = w.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* b0 = m->getBody0();
        const btCollisionObject* b1 = m->getBody1();
        auto* p0 = static_cast<const Proxy*>(b0->getUserPointer());
        auto* p1 = static_cast<const Proxy*>(b1->getUserPointer());
        // The manifolds still describe contacts from the last step, so this finds what rested on
        // the collider before it moved. Both sides are tested because either body may be the moved
        // one.
        if (p0 && p0->moved && !b1->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(b1)->activate(true);
        if (p1 && p1->moved && !b0->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(b0)->activate(true);
    }
    // The flag kept a proxy from being listed twice; clearing it readies the proxy for the next
    // sync.
    for (Proxy* p : w.movedSolids) p->moved = false;
    w.movedSolids.clear();
}

void SyncPoses() {
    World& w = W();
    Vector3 scale;
    btTransform pose;
    for (ColRec* r : w.colList) {
        // Most colliders stand still (the tower): an unchanged transform needs no pose.
        const uint64_t v = r->tr->version();
        if (v == r->seenVersion) continue;
        r->seenVersion = v;
        WorldPose(*r->tr, pose, scale);
        if (!SameScale(scale, r->scale)) {
            // Scale is built into the shape, so a new scale needs a new shape. The structure pass
            // that follows SyncPoses makes it.
            MarkCol(*r);
            continue;
        }
        btTransform t = pose * CentreOffset(*r->c, r->scale);
        if (SamePose(t, r->last)) continue;
        r->last = t;
        r->object->setWorldTransform(t);
        // These objects are asleep, so Bullet wouldn't refresh the box, and the broadphase would
        // keep them at the old place.
        w.world.updateSingleAabb(r->object.get());
        if (!r->proxy.trigger && !r->proxy.moved) {
            r->proxy.moved = true;
            w.movedSolids.push_back(&r->proxy);
        }
    }
    WakeTouchingMoved();
    for (BodyRec* b : w.bodyList) {
        const uint64_t v = b->tr->version();
        if (v == b->seenVersion) continue;
        b->seenVersion = v;
        WorldPose(*b->tr, pose, scale);
        if (!SameScale(scale, b->scale)) {
            b->scale = scale;
            // The children's shapes and offsets hold the old scale. Placing them again rebuilds
            // the compound as well.
            for (ColRec* c : b->children) MarkCol(*c);
        }
        // A pose equal to the one last written is the simulation's own result. Passing it back
        // would make every write-back look like a teleport.
        if (SamePose(pose, b->written)) continue;
        b->written = pose;
        b->body->setWorldTransform(pose);
        // A kinematic body keeps its old interpolation transform here. Bullet measures its
        // velocity from the difference, and that velocity is what pushes other bodies along.
        if (!b->rb->isKinematic()) {
            // Moved by the game: a teleport, velocity kept.
            b->body->setInterpolationWorldTransform(pose);
            b->body->activate(true);
        }
        w.world.updateSingleAabb(b->body.get());
    }
}

void SyncAll() {
    SyncStructure();
    SyncPoses();
    // Second round for the colliders whose scale change SyncPoses has just marked.
    SyncStructure();
}

void SyncForQuery() {
    World& w = W();
    SyncStructure();
    int frame = Time::frameCount();
    float fixed = Time::fixedTime();
    // Structure changes are taken up by every query, poses once per frame and fixed time. A
    // transform moved after that first query shows up at the next sync, or at once through
    // SyncTransforms.
    if (frame == w.syncFrame && fixed == w.syncFixed) return;
    w.syncFrame = frame;
    w.syncFixed = fixed;
    SyncPoses();
    SyncStructure();
}

void ClampSpin(const BodyRec& b) {
    btRigidBody& body = *b.body;
    const float maxW = b.rb->maxAngularVelocity();
    const btVector3 ang = body.getAngularVelocity();
    // Comparing squares avoids a square root for the usual slow body. A body at rest fails the
    // test, so the division never sees a zero length; a limit of 0 stops all spin.
    if (maxW >= 0 && ang.length2() > maxW * maxW) body.setAngularVelocity(ang * (maxW / ang.length()));
}

// Before a step as well as after it: a torque impulse given since the last step would
// otherwise spin the body at its full rate through the step, and a contact at such a rim
// speed flings it away at thousands of metres a second.
void ClampSpinBeforeStep() {
    for (BodyRec* b : W().bodyList)
        if (!b->rb->isKinematic() && b->body->isActive()) ClampSpin(*b);
}

void WriteBack() {
    World& w = W();
    for (BodyRec* b : w.bodyList) {
        btRigidBody& body = *b->body;
        // Kinematic bodies take their pose from the transform, not the other way round, and a
        // sleeping body hasn't moved, so writing it would only disturb the transform.
        if (b->rb->isKinematic() || !body.isActive()) continue;
        ClampSpin(*b);
        const btTransform& t = body.getWorldTransform();
        Transform& tr = b->rb->transform();
        tr.SetPosition(FromBt(t.getOrigin()));
        tr.SetRotation(FromBt(t.getRotation()));
        // Without this, SyncPoses would take the pose just written for a move by the game.
        b->written = t;
    }
}

ColRec* Resolve(const btCollisionObject* obj, int index) {
    auto* p = static_cast<const Proxy*>(obj->getUserPointer());
    if (!p) return nullptr;
    if (p->single) return p->single;
    if (!p->body || p->body->children.empty()) return nullptr;
    // An index that names no child, such as -1, falls back to the first, so a contact on a body
    // with colliders still finds one.
    if (index < 0 || index >= int(p->body->children.size())) index = 0;
    return p->body->children[size_t(index)];
}

void ScanContacts() {
    World& w = W();
    w.touches.clear();
    int n = w.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Bullet keeps contact points for shapes that are merely close, with a positive
            // distance. Those with a gap above the offset don't count as touching.
            if (pt.getDistance() > kContactOffset) continue;
            ColRec* a = Resolve(m->getBody0(), pt.m_index0);
            ColRec* b = Resolve(m->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            // Matches the order inside PairKey, so that lo and hi agree with the halves of the
            // key.
            if (a->id > b->id) std::swap(a, b);
            w.touches.push_back({PairKey(a->id, b->id), a, b});
        }
    }
    // One key, one pair of records: sorting and dropping repeats by key alone is enough.
    std::sort(w.touches.begin(), w.touches.end(), [](const World::Touch& x, const World::Touch& y) { return x.key < y.key; });
    w.touches.erase(std::unique(w.touches.begin(), w.touches.end(),
                                [](const World::Touch& x, const World::Touch& y) { return x.key == y.key; }),
                    w.touches.end());
    w.current.resize(w.touches.size());
    w.currentTrigger.resize(w.touches.size());
    for (size_t i = 0; i < w.touches.size(); ++i) {
        w.current[i] = w.touches[i].key;
        w.currentTrigger[i] = w.touches[i].lo->proxy.trigger || w.touches[i].hi->proxy.trigger;
    }
    // Diff against the last step: both lists are sorted.
    size_t i = 0, j = 0;
    auto type = [](bool trigger, bool enter) {
        return trigger ? (enter ? EventType::TriggerEnter : EventType::TriggerExit)
                       : (enter ? EventType::CollisionEnter : EventType::CollisionExit);
    };
    auto leave = [&](uint64_t key, bool trigger) {
        auto a = w.cols.find(uint32_t(key >> 32));
        auto b = w.cols.find(uint32_t(key));
        // A pair whose collider record is gone gets no event; RemoveCollider has dealt with its
        // exits.
        if (a == w.cols.end() || b == w.cols.end()) return;
        w.events.push_back({a->second->handle, b->second->handle, type(trigger, false)});
    };
    auto enter = [&](size_t at) {
        const World::Touch& t = w.touches[at];
        w.events.push_back({t.lo->handle, t.hi->handle, type(w.currentTrigger[at], true)});
    };
    // A merge of two sorted lists. With last step's pairs {A, B} and this step's {B, C}, A is
    // left, B passes silently and C is entered.
    while (i < w.pairs.size() || j < w.current.size()) {
        // The key is only in the old list: either the new list has run out or its next key is
        // larger.
        if (j == w.current.size() || (i < w.pairs.size() && w.pairs[i] < w.current[j])) {
            leave(w.pairs[i], w.pairTrigger[i]);
            ++i;
        } else if (i == w.pairs.size() || w.current[j] < w.pairs[i]) {
            enter(j);
            ++j;
        } else {
            if (w.pairTrigger[i] != w.currentTrigger[j]) {  // a collider turned trigger: leave, enter
                leave(w.pairs[i], w.pairTrigger[i]);
                enter(j);
            }
            ++i;
            ++j;
        }
    }
    // This step's pairs become the ones to compare with next time, and the old vectors are kept
    // for their capacity.
    std::swap(w.pairs, w.current);
    std::swap(w.pairTrigger, w.currentTrigger);
}

// ---- queries ----

bool Passes(const btCollisionObject* obj, unsigned mask) {
    auto* p = static_cast<const Proxy*>(obj->getUserPointer());
    // Rays pass through triggers, and an object without an owner can't be matched to a layer.
    if (!p || p->trigger || !p->owner) return false;
    int layer = p->owner->layer();
    // The range is tested before the shift, as shifting by 32 or more is undefined. Layer 3 passes
    // when bit 3 of the mask is set, as in mask 8.
    return layer >= 0 && layer < 32 && (mask & (1u << layer));
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
    unsigned mask;
    int index = -1;
    btVector3 normal;
    explicit ClosestRay(unsigned m) : mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Replaces Bullet's own group and mask test, so the layer mask alone decides what a ray
        // can hit.
        return Passes(static_cast<btCollisionObject*>(proxy->m_clientObject), mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Lowering this fraction makes Bullet skip whatever lies farther, so the last result taken
        // is the nearest.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        // For a compound Bullet puts the child's index in this field; -1 stands for a shape
        // without parts.
        index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct AllRay : btCollisionWorld::RayResultCallback {
    unsigned mask;
    struct Hit {
        const btCollisionObject* obj;
        int index;
        float fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;
    explicit AllRay(unsigned m) : mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Passes(static_cast<btCollisionObject*>(proxy->m_clientObject), mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_collisionObject = r.m_collisionObject;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1,
                        r.m_hitFraction, n});
        // The fraction is never lowered, so Bullet doesn't shorten the ray and goes on to report
        // objects behind this one.
        return m_closestHitFraction;  // keep looking
    }
};

}  // namespace

// ---- the server's entry points ----

uint32_t AddCollider(Collider& c) {
    World& w = W();
    auto r = std::make_unique<ColRec>();
    r->id = w.nextId++;
    r->c = &c;
    r->tr = &c.transform();
    r->handle = Handle<Collider>(&c);
    r->wanted = true;
    uint32_t id = r->id;
    w.cols[id] = std::move(r);
    // Nothing is built yet. Settings changed between now and the next sync all go into one build.
    MarkCol(*w.cols[id]);
    return id;
}

void ColliderChanged(uint32_t id) {
    auto it = W().cols.find(id);
    if (it != W().cols.end()) MarkCol(*it->second);
}

void RemoveCollider(uint32_t id, bool withEvents) {
    World& w = W();
    auto it = w.cols.find(id);
    if (it == w.cols.end()) return;
    ColRec& r = *it->second;
    // Done at once and not by a mark, since the component may be gone by the next sync.
    RemoveStandalone(r);
    RemoveFromBody(r);
    // Must come before the erase: r belongs to the record, and its handle is copied into the
    // events.
    QueueExitsOf(id, withEvents ? r.handle : Handle<Collider>());
    w.cols.erase(it);
}

uint32_t AddBody(Rigidbody& rb) {
    World& w = W();
    auto b = std::make_unique<BodyRec>();
    b->id = w.nextId++;
    b->rb = &rb;
    b->tr = &rb.transform();
    b->wanted = true;
    // The record lives on the heap, so this pointer stays right after the move into the map.
    b->proxy.body = b.get();
    b->proxy.owner = &rb.gameObject();
    b->proxy.bodyId = b->id;
    uint32_t id = b->id;
    w.bodies[id] = std::move(b);
    MarkBody(*w.bodies[id]);
    return id;
}

void RemoveBody(uint32_t id) {
    World& w = W();
    auto it = w.bodies.find(id);
    if (it == w.bodies.end()) return;
    BodyRec& b = *it->second;
    if (b.body) DetachBodyFromWorld(b);
    // The colliders that rode on it stand on their own again at the next sync.
    for (ColRec* c : b.children) {
        c->body = nullptr;
        MarkCol(*c);
    }
    // Triggers of this body aren't among its children, so they are found by the id they carry.
    for (auto& [cid, c] : w.cols)
        if (c->proxy.bodyId == id) MarkCol(*c);
    w.bodies.erase(it);
}

void BodyChanged(uint32_t id, bool mode) {
    auto it = W().bodies.find(id);
    if (it == W().bodies.end()) return;
    // Only ever set here; PlaceBody clears it. A mass change that follows in the same frame can't
    // cancel a pending mode switch.
    if (mode) it->second->modeDirty = true;
    MarkBody(*it->second);
}

void BodyParamsChanged(uint32_t id) {
    auto it = W().bodies.find(id);
    if (it == W().bodies.end()) return;
    // Both calls do nothing while there is no Bullet body; RebuildCompound applies the same
    // settings when it makes one.
    ApplyGravity(*it->second);
    ApplyDamping(*it->second);
}

btRigidBody* LiveBody(uint32_t id) {
    // Settles pending changes first, so a velocity or force given right after the component was
    // enabled reaches a real body. The pointer shouldn't be kept beyond the call, as later changes
    // may remove the body.
    SyncStructure();
    auto it = W().bodies.find(id);
    if (it == W().bodies.end() || !it->second->inWorld) return nullptr;
    return it->second->body.get();
}

Vector3 BodyVelocity(uint32_t id, bool angular) {
    btRigidBody* b = LiveBody(id);
    if (!b) return Vector3(0);
    return FromBt(angular ? b->getAngularVelocity() : b->getLinearVelocity());
}

void SetBodyVelocity(uint32_t id, const Vector3& v, bool angular) {
    btRigidBody* b = LiveBody(id);
    // A kinematic body's velocity comes from its moves, so a value set here would mean nothing.
    if (!b || b->isKinematicObject()) return;
    if (angular) b->setAngularVelocity(ToBt(v));
    else b->setLinearVelocity(ToBt(v));
    // A sleeping body isn't integrated, so the new velocity would have no effect until something
    // woke it.
    b->activate(true);
}

void AddBodyForce(uint32_t id, const Vector3& f, ForceMode mode, bool torque, const Vector3* at) {
    btRigidBody* b = LiveBody(id);
    if (!b || b->isKinematicObject()) return;
    btVector3 v = ToBt(f);
    // Bullet wants the lever arm from the centre of mass, while the caller gives a point in the
    // world.
    btVector3 rel = at ? ToBt(*at) - b->getCenterOfMassPosition() : btVector3(0, 0, 0);
    float mass = b->getInvMass() > 0 ? 1.0f / b->getInvMass() : 0.0f;
    if (torque) {
        // Acceleration and velocity change about the axes scale by the inertia, not the mass.
        btMatrix3x3 inertia = b->getInvInertiaTensorWorld().inverse();
        switch (mode) {
            case ForceMode::Force: b->applyTorque(v); break;
            // Torque is inertia times angular acceleration; Bullet divides by the inertia again in
            // the step, which leaves the asked-for acceleration.
            case ForceMode::Acceleration: b->applyTorque(inertia * v); break;
            case ForceMode::Impulse: b->applyTorqueImpulse(v); break;
            case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + v); break;
        }
    } else {
        // Bullet multiplies by the inverse mass, so these two modes multiply by the mass first. An
        // acceleration of 3 on mass 2 becomes a force of 6, and the body gains 3 whatever its
        // mass.
        if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) v *= mass;
        // Bullet stores forces until the next step, whereas an impulse changes the velocity at
        // once.
        if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
            if (at) b->applyForce(v, rel);
            else b->applyCentralForce(v);
        } else {
            if (at) b->applyImpulse(v, rel);
            else b->applyCentralImpulse(v);
        }
    }
    b->activate(true);
}

bool BodyPose(uint32_t id, Vector3& pos, Quaternion& rot) {
    btRigidBody* b = LiveBody(id);
    if (!b) return false;
    pos = FromBt(b->getWorldTransform().getOrigin());
    rot = FromBt(b->getWorldTransform().getRotation());
    return true;
}

bool BodySleeping(uint32_t id) {
    btRigidBody* b = LiveBody(id);
    return b && !b->isActive();
}

void WakeBody(uint32_t id) {
    if (btRigidBody* b = LiveBody(id)) b->activate(true);
}

void SleepBody(uint32_t id) {
    btRigidBody* b = LiveBody(id);
    // Kinematic bodies follow their transforms and never sleep.
    if (!b || b->isKinematicObject()) return;
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    // Set directly, without waiting for Bullet's own sleep timer. The velocities are cleared first
    // so that the body doesn't drift on when it wakes.
    b->setActivationState(ISLAND_SLEEPING);
}

uint32_t AddJoint(Joint& j, int type) {
    World& w = W();
    auto r = std::make_unique<JointRec>();
    r->id = w.nextId++;
    r->j = &j;
    r->type = type;
    r->wanted = true;
    uint32_t id = r->id;
    w.joints[id] = std::move(r);
    MarkJoint(*w.joints[id]);
    return id;
}

void JointChanged(uint32_t id, bool limitsOnly) {
    auto it = W().joints.find(id);
    if (it == W().joints.end()) return;
    JointRec& j = *it->second;
    // A frame change after a limits change rebuilds; limits after a pending rebuild stay one.
    j.limitsOnly = limitsOnly && (!j.dirty || j.limitsOnly);
    MarkJoint(j);
}

void RemoveJoint(uint32_t id) {
    World& w = W();
    auto it = w.joints.find(id);
    if (it == w.joints.end()) return;
    RemoveJointConstraint(*it->second);
    w.joints.erase(it);
}

float HingeAngle(uint32_t id) {
    SyncStructure();
    auto it = W().joints.find(id);
    // A joint still waiting for its bodies has no constraint and reports 0.
    if (it == W().joints.end() || !it->second->c || it->second->type != 0) return 0;
    return static_cast<btHingeConstraint*>(it->second->c.get())->getHingeAngle() * Mathf::Rad2Deg;
}

void Deliver() {
    World& w = W();
    if (w.delivering) return;  // the outer loop picks up what callbacks queue
    w.delivering = true;
    // The size is read again on every turn, so events queued by a callback go out in the same run.
    for (size_t i = 0; i < w.events.size(); ++i) {
        Event e = w.events[i];  // copied: callbacks may queue more and move the vector
        // Each event is told to both sides, each hearing of the other as its argument.
        Notify(e.a, e.b, e.type);
        Notify(e.b, e.a, e.type);
    }
    w.events.clear();
    w.delivering = false;
}

}  // namespace physics_server

// ---- Physics ----

namespace Physics {
using namespace physics_server;

void Install() {
    // Persistent and made once: engine resets (tests, a second run) keep the world stepping.
    static const int s_hook =
        Engine::AddFrameHook(FrameSlot::Fixed, [](float dt, float) { Step(dt); }, HookLife::Persistent);
    (void)s_hook;
}

void Step(float dt) {
    World& w = W();
    if (w.stepping) {
        Log::Error("Physics::Step called from inside a physics step; ignored");
        return;
    }
    // Refuses zero, negative and NaN steps alike.
    if (!(dt > 0)) return;
    w.stepping = true;
    // The order is fixed: transforms go in before the simulation, poses come out after it, and
    // contacts are read last. Callbacks then see transforms that match the contacts.
    SyncAll();
    ClampSpinBeforeStep();
    // Zero substeps makes Bullet advance by exactly dt, once, with no time carried over to the
    // next call.
    w.world.stepSimulation(dt, 0, dt);
    WriteBack();
    ScanContacts();
    // Tells SyncForQuery that the poses are current, so ray casts made in the callbacks don't sync
    // them again.
    w.syncFrame = Time::frameCount();
    w.syncFixed = Time::fixedTime();
    // Cleared before delivery, as callbacks run outside the step.
    w.stepping = false;
    Deliver();
}

void Reset() {
    World& w = W();
    // The pairs go without exit events, so colliders that still touch are reported as entering at
    // the next step.
    w.pairs.clear();
    w.pairTrigger.clear();
    w.events.clear();
    // No real frame matches -1, so the next query syncs the poses again.
    w.syncFrame = -1;
    SetGravity(Vector3(0, -9.81f, 0));
}

Vector3 gravity() { return W().gravity; }

void SetGravity(const Vector3& g) {
    World& w = W();
    w.gravity = g;
    w.world.setGravity(ToBt(g));
    // Bodies ignore the world's gravity setting, so the new value has to be handed to each one.
    // Those outside the world pick it up when they are placed.
    for (BodyRec* b : w.bodyList) ApplyGravity(*b);
}

void SyncTransforms() {
    SyncAll();
    W().syncFrame = Time::frameCount();
    W().syncFixed = Time::fixedTime();
}

bool Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, unsigned layerMask, RaycastHit& hit) {
    // Cleared first, so a miss leaves no collider from an earlier cast in the caller's struct.
    hit = RaycastHit{};
    float len = glm::length(dir);
    // Written so that NaN fails too. A direction this short can't be normalized.
    if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
    // The cap keeps the end point finite when the caller passes infinity.
    maxDistance = std::min(maxDistance, 1e6f);
    SyncForQuery();
    Vector3 d = dir / len;
    btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
    ClosestRay cb(layerMask);
    W().world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    ColRec* r = Resolve(cb.m_collisionObject, cb.index);
    if (!r) return false;
    hit.collider = r->c;
    // The fraction runs from 0 to 1 along the ray: 0.25 of a maximum of 10 is a distance of 2.5.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.point = origin + d * hit.distance;
    hit.normal = FromBt(cb.normal.normalized());
    return true;
}

bool Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, unsigned layerMask) {
    RaycastHit hit;
    return Raycast(origin, dir, maxDistance, layerMask, hit);
}

bool Linecast(const Vector3& start, const Vector3& end, unsigned layerMask, RaycastHit& hit) {
    // If start and end coincide, the direction has no length and Raycast reports a miss.
    return Raycast(start, end - start, glm::length(end - start), layerMask, hit);
}

std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& dir, float maxDistance, unsigned layerMask) {
    std::vector<RaycastHit> out;
    float len = glm::length(dir);
    if (!(len > 1e-12f) || !(maxDistance > 0)) return out;
    maxDistance = std::min(maxDistance, 1e6f);
    SyncForQuery();
    Vector3 d = dir / len;
    AllRay cb(layerMask);
    W().world.rayTest(ToBt(origin), ToBt(origin + d * maxDistance), cb);
    // Bullet reports hits as its broadphase finds them, so nearest first has to be made here.
    std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
    for (auto& h : cb.hits) {
        ColRec* r = Resolve(h.obj, h.index);
        if (!r) continue;
        RaycastHit hit;
        hit.collider = r->c;
        hit.distance = h.fraction * maxDistance;
        hit.point = origin + d * hit.distance;
        hit.normal = FromBt(h.normal.normalized());
        out.push_back(hit);
    }
    return out;
}

int ColliderCount() {
    int n = 0;
    // Counts colliders that have been placed; a record still waiting for a sync, or without a
    // known shape, is left out.
    for (auto& [id, c] : W().cols) n += (c->object || c->body) ? 1 : 0;
    return n;
}

int BodyCount() { return int(W().bodyList.size()); }
int ContactPairCount() { return int(W().pairs.size()); }

}  // namespace Physics
