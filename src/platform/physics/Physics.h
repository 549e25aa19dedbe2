#pragma once
// Physics: colliders, rigid bodies, joints, ray casts and contact callbacks.
//
// The components are thin handles; the physics world (Bullet, hidden in the .cpp files)
// owns the backend objects, steps them at the fixed rate and drops them when the component
// goes. Physics::Install() (once; it survives engine resets) steps it in the fixed steps.
//
// A collider belongs to the rigid body on its own object (if any); otherwise it follows its
// transform every step (static scenery, or moved by tweens and animation). Triggers always
// follow their transform and never push anything.
#include <cstdint>
#include <vector>

#include "platform/base/Math.h"
#include "platform/engine/Object.h"

class Collider;
class Rigidbody;

namespace physics_detail {
// A component's slot in the world; a copy (template instantiation) gets its own later.
struct Slot {
    uint32_t id = 0;
    Slot() = default;
    Slot(const Slot&) {}
    Slot& operator=(const Slot&) { return *this; }
};
}  // namespace physics_detail

// Contact callbacks. Game components inherit this beside Behaviour<T>; the world finds them
// on the objects of both colliders. Called after the physics step, never inside it.
class PhysicsListener {
public:
    virtual ~PhysicsListener() = default;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(Collider& /*other*/) {}
    virtual void OnCollisionExit(Collider& /*other*/) {}
};

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider&) = default;
    ~Collider() override;

    Vector3 center() const { return m_center; }
    void SetCenter(const Vector3& c);
    bool isTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool on);
    // The rigid body this collider moves with (on the same object), or null.
    Rigidbody* attachedRigidbody() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Changed();

private:
    friend struct PhysicsAccess;
    Vector3 m_center{0, 0, 0};
    bool m_isTrigger = false;
    physics_detail::Slot m_slot;
};

class BoxCollider : public Behaviour<BoxCollider, Collider> {
public:
    Vector3 size() const { return m_size; }
    void SetSize(const Vector3& s);

private:
    friend struct PhysicsAccess;
    Vector3 m_size{1, 1, 1};
};

class SphereCollider : public Behaviour<SphereCollider, Collider> {
public:
    float radius() const { return m_radius; }
    void SetRadius(float r);

private:
    friend struct PhysicsAccess;
    float m_radius = 0.5f;
};

class CapsuleCollider : public Behaviour<CapsuleCollider, Collider> {
public:
    float radius() const { return m_radius; }
    void SetRadius(float r);
    // Full height, caps included.
    float height() const { return m_height; }
    void SetHeight(float h);
    // Axis of the capsule: 0 = x, 1 = y, 2 = z.
    int direction() const { return m_direction; }
    void SetDirection(int axis);

private:
    friend struct PhysicsAccess;
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Behaviour<Rigidbody> {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody&) = default;
    ~Rigidbody() override;

    float mass() const { return m_mass; }
    void SetMass(float m);
    bool isKinematic() const { return m_isKinematic; }
    // Switching off hands the transform's current pose to the simulation, at rest.
    void SetIsKinematic(bool on);
    bool useGravity() const { return m_useGravity; }
    void SetUseGravity(bool on);
    float drag() const { return m_drag; }
    void SetDrag(float d);
    float angularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float d);
    // Spin is clamped to this many radians a second (keeps large torque impulses sane).
    float maxAngularVelocity() const { return m_maxAngularVelocity; }
    void SetMaxAngularVelocity(float w);

    // Zero while the body is not in the world. A kinematic body reports the velocity of its
    // last followed move; setting it changes nothing.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // radians a second
    void SetAngularVelocity(const Vector3& w);

    // Forces do nothing on a kinematic body. Force and Acceleration act over the next step;
    // Impulse and VelocityChange change the velocity at once.
    void AddForce(const Vector3& f, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& f, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    // The body's pose in the simulation (the transform's, once a step has written it back).
    Vector3 position() const;
    Quaternion rotation() const;
    bool IsSleeping() const;
    void WakeUp();
    // At rest until touched, pushed or moved by the game (no gravity meanwhile); a kinematic
    // body is left alone.
    void Sleep();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct PhysicsAccess;
    float m_mass = 1;
    bool m_isKinematic = false;
    bool m_useGravity = true;
    float m_drag = 0;
    float m_angularDrag = 0.05f;
    float m_maxAngularVelocity = 7;
    physics_detail::Slot m_slot;
};

// A joint ties its own object's rigid body to a connected body (or, without one, to the
// place in the world where it was made); when the connected body is destroyed the joint lets
// go. Anchor and axes are in the own body's local space.
class Joint : public Component {
public:
    Joint() = default;
    Joint(const Joint&) = default;
    ~Joint() override;

    Rigidbody* connectedBody() const { return m_connected.get(); }
    void SetConnectedBody(Rigidbody* body);
    Vector3 anchor() const { return m_anchor; }
    void SetAnchor(const Vector3& a);
    Vector3 axis() const { return m_axis; }
    void SetAxis(const Vector3& a);

    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Changed(bool limitsOnly = false);

private:
    friend struct PhysicsAccess;
    Handle<Rigidbody> m_connected;
    bool m_linked = false;  // a connected body was set: once it is gone the joint holds nothing
    Vector3 m_anchor{0, 0, 0};
    Vector3 m_axis{1, 0, 0};
    physics_detail::Slot m_slot;
};

// One rotation axis (axis) with limits in degrees, measured from the pose at creation.
class HingeJoint : public Behaviour<HingeJoint, Joint> {
public:
    float minAngle() const { return m_min; }
    float maxAngle() const { return m_max; }
    void SetLimits(float minDegrees, float maxDegrees);
    bool useLimits() const { return m_useLimits; }
    void SetUseLimits(bool on);
    // The current angle about the axis, degrees, relative to the pose at creation.
    float angle() const;

private:
    friend struct PhysicsAccess;
    float m_min = -45, m_max = 45;
    bool m_useLimits = true;
};

// A ragdoll joint: twist about axis within +-twist degrees, swing of the axis within a
// cone of swing1 (about swingAxis) and swing2 (about the third axis) degrees.
class ConeTwistJoint : public Behaviour<ConeTwistJoint, Joint> {
public:
    Vector3 swingAxis() const { return m_swingAxis; }
    void SetSwingAxis(const Vector3& a);
    void SetLimits(float swing1Degrees, float swing2Degrees, float twistDegrees);
    float swing1() const { return m_swing1; }
    float swing2() const { return m_swing2; }
    float twist() const { return m_twist; }

private:
    friend struct PhysicsAccess;
    Vector3 m_swingAxis{0, 1, 0};
    float m_swing1 = 30, m_swing2 = 30, m_twist = 20;
};

struct RaycastHit {
    Collider* collider = nullptr;  // valid inside the calling frame
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;

    GameObject* gameObject() const { return collider ? &collider->gameObject() : nullptr; }
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
    const std::string& tag() const;
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

namespace Physics {

constexpr unsigned AllLayers = ~0u;

// Steps the world in every fixed step from now on; once is enough, engine resets keep it.
void Install();
// One step of dt seconds: follow transforms, simulate, write poses back, deliver callbacks.
void Step(float dt);
// Drops contact state and restores the defaults (gravity). Components keep their slots.
void Reset();

Vector3 gravity();
void SetGravity(const Vector3& g);

// First hit along a ray, skipping triggers and layers outside the mask. dir need not be
// unit length; maxDistance is along it in world units.
bool Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, unsigned layerMask, RaycastHit& hit);
bool Raycast(const Vector3& origin, const Vector3& dir, float maxDistance = 1e6f, unsigned layerMask = AllLayers);
// The segment from start to end.
bool Linecast(const Vector3& start, const Vector3& end, unsigned layerMask, RaycastHit& hit);
// Every hit along the ray (one per collision object), nearest first.
std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& dir, float maxDistance,
                                   unsigned layerMask = AllLayers);

// Pushes moved transforms into the world now (queries do it once a frame by themselves).
void SyncTransforms();

// Counts, for tests and the debug panel.
int ColliderCount();  // colliders in the world
int BodyCount();
int ContactPairCount();

}  // namespace Physics
