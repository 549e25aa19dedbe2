#pragma once
// Inside the physics module only: the world's entry points by slot id, and a key to the
// components' private settings.
#include <cstdint>

#include "platform/physics/Physics.h"

struct PhysicsAccess {
    static uint32_t SlotId(const Collider& c) { return c.m_slot.id; }
    static uint32_t SlotId(const Rigidbody& r) { return r.m_slot.id; }
    static uint32_t SlotId(const Joint& j) { return j.m_slot.id; }
    static Vector3 Size(const BoxCollider& b) { return b.m_size; }
    static float Radius(const SphereCollider& s) { return s.m_radius; }
    static float Radius(const CapsuleCollider& c) { return c.m_radius; }
    static float Height(const CapsuleCollider& c) { return c.m_height; }
    static int Direction(const CapsuleCollider& c) { return c.m_direction; }
    static bool UseGravity(const Rigidbody& r) { return r.m_useGravity; }
    static bool Linked(const Joint& j) { return j.m_linked; }
    static Vector3 SwingAxis(const ConeTwistJoint& j) { return j.m_swingAxis; }
};

namespace physics_server {

enum class EventType : uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };

uint32_t AddCollider(Collider& c);
void ColliderChanged(uint32_t id);
// withEvents: exits go to both sides (a disable or a destruction callback); without, the
// collider just vanishes (its memory is going).
void RemoveCollider(uint32_t id, bool withEvents);

uint32_t AddBody(Rigidbody& rb);
void RemoveBody(uint32_t id);
void BodyChanged(uint32_t id, bool modeSwitch);
void BodyParamsChanged(uint32_t id);
Vector3 BodyVelocity(uint32_t id, bool angular);
void SetBodyVelocity(uint32_t id, const Vector3& v, bool angular);
void AddBodyForce(uint32_t id, const Vector3& f, ForceMode mode, bool torque, const Vector3* at);
bool BodyPose(uint32_t id, Vector3& pos, Quaternion& rot);
bool BodySleeping(uint32_t id);
void WakeBody(uint32_t id);
void SleepBody(uint32_t id);

uint32_t AddJoint(Joint& j, int type);  // 0 hinge, 1 cone-twist
void JointChanged(uint32_t id, bool limitsOnly);
void RemoveJoint(uint32_t id);
float HingeAngle(uint32_t id);

// Hands the queued contact events to the listeners (no-op when already delivering).
void Deliver();

}  // namespace physics_server
