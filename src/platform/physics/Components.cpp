// The components' side: settings kept here, everything live handed to the world by slot id.
#include "platform/physics/PhysicsServer.h"

namespace ps = physics_server;

// ---- colliders ----

Collider::~Collider() {
    // The id is non-zero here only when neither OnDisable nor OnDestroy has run since the last
    // OnEnable. Passing false drops the touching pairs without queuing exits, as a dying collider
    // can't be handed to a listener.
    if (m_slot.id) ps::RemoveCollider(m_slot.id, false);
}

void Collider::OnEnable() {
    // World ids start at 1, so 0 means "not in the world". The test keeps a second enable from
    // making a second record.
    if (!m_slot.id) m_slot.id = ps::AddCollider(*this);
}

void Collider::OnDisable() {
    if (!m_slot.id) return;
    // Exits are only queued here; they go out with the next Deliver.
    ps::RemoveCollider(m_slot.id, true);
    m_slot.id = 0;
}

void Collider::OnDestroy() {
    if (m_slot.id) {
        ps::RemoveCollider(m_slot.id, true);
        m_slot.id = 0;
    }
    // The other side hears the exit while this collider still exists.
    ps::Deliver();
}

void Collider::Changed() {
    // Without a slot the new setting is just stored, and the next OnEnable builds from it.
    if (m_slot.id) ps::ColliderChanged(m_slot.id);
}

void Collider::SetCenter(const Vector3& c) {
    m_center = c;
    Changed();
}

void Collider::SetIsTrigger(bool on) {
    // An unchanged flag would cost a needless rebuild. A real change moves the collider between
    // its body's compound and an object of its own.
    if (m_isTrigger == on) return;
    m_isTrigger = on;
    Changed();
}

Rigidbody* Collider::attachedRigidbody() const {
    Rigidbody* rb = GetComponent<Rigidbody>();
    return rb && rb->isActiveAndEnabled() ? rb : nullptr;
}

void BoxCollider::SetSize(const Vector3& s) {
    m_size = s;
    Changed();
}

void SphereCollider::SetRadius(float r) {
    m_radius = r;
    Changed();
}

void CapsuleCollider::SetRadius(float r) {
    m_radius = r;
    Changed();
}

void CapsuleCollider::SetHeight(float h) {
    m_height = h;
    Changed();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Error("CapsuleCollider on {}: direction {} is not 0, 1 or 2", name(), axis);
        return;
    }
    m_direction = axis;
    Changed();
}

const std::string& RaycastHit::tag() const {
    // The returned reference needs a string that outlives the call when nothing was hit.
    static const std::string none;
    return collider ? collider->gameObject().tag() : none;
}

// ---- rigid bodies ----

Rigidbody::~Rigidbody() {
    if (m_slot.id) ps::RemoveBody(m_slot.id);
}

void Rigidbody::OnEnable() {
    if (!m_slot.id) m_slot.id = ps::AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (!m_slot.id) return;
    ps::RemoveBody(m_slot.id);
    m_slot.id = 0;
}

void Rigidbody::OnDestroy() {
    if (!m_slot.id) return;
    ps::RemoveBody(m_slot.id);
    m_slot.id = 0;
}

void Rigidbody::SetMass(float m) {
    // Written as a negation so that NaN is refused along with zero and negative masses.
    if (!(m > 0)) {
        Log::Error("Rigidbody on {}: mass {} must be above zero", name(), m);
        return;
    }
    m_mass = m;
    if (m_slot.id) ps::BodyChanged(m_slot.id, false);
}

void Rigidbody::SetIsKinematic(bool on) {
    if (m_isKinematic == on) return;
    m_isKinematic = on;
    // True marks a mode switch: the body takes the transform's pose and starts at rest. SetMass
    // passes false, which keeps pose and velocity.
    if (m_slot.id) ps::BodyChanged(m_slot.id, true);
}

void Rigidbody::SetUseGravity(bool on) {
    m_useGravity = on;
    if (m_slot.id) ps::BodyParamsChanged(m_slot.id);
}

void Rigidbody::SetDrag(float d) {
    m_drag = d < 0 ? 0 : d;
    if (m_slot.id) ps::BodyParamsChanged(m_slot.id);
}

void Rigidbody::SetAngularDrag(float d) {
    m_angularDrag = d < 0 ? 0 : d;
    if (m_slot.id) ps::BodyParamsChanged(m_slot.id);
}

// Nothing is posted: the world reads this limit around each step, so a lower one slows a spinning
// body at the next step.
void Rigidbody::SetMaxAngularVelocity(float w) { m_maxAngularVelocity = w < 0 ? 0 : w; }

Vector3 Rigidbody::velocity() const { return m_slot.id ? ps::BodyVelocity(m_slot.id, false) : Vector3(0); }
Vector3 Rigidbody::angularVelocity() const { return m_slot.id ? ps::BodyVelocity(m_slot.id, true) : Vector3(0); }

void Rigidbody::SetVelocity(const Vector3& v) {
    if (m_slot.id) ps::SetBodyVelocity(m_slot.id, v, false);
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!m_slot.id) return;
    float len = glm::length(w);
    // Scaling the whole vector keeps the axis. With a limit of 7, (0, 14, 0) is multiplied by 0.5
    // and becomes (0, 7, 0).
    ps::SetBodyVelocity(m_slot.id, len > m_maxAngularVelocity ? w * (m_maxAngularVelocity / len) : w, true);
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    if (m_slot.id) ps::AddBodyForce(m_slot.id, f, mode, false, nullptr);
}

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    if (m_slot.id) ps::AddBodyForce(m_slot.id, t, mode, true, nullptr);
}

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& worldPoint, ForceMode mode) {
    if (m_slot.id) ps::AddBodyForce(m_slot.id, f, mode, false, &worldPoint);
}

Vector3 Rigidbody::position() const {
    Vector3 p;
    Quaternion q;
    return m_slot.id && ps::BodyPose(m_slot.id, p, q) ? p : transform().position();
}

Quaternion Rigidbody::rotation() const {
    Vector3 p;
    Quaternion q;
    return m_slot.id && ps::BodyPose(m_slot.id, p, q) ? q : transform().rotation();
}

bool Rigidbody::IsSleeping() const { return m_slot.id && ps::BodySleeping(m_slot.id); }

void Rigidbody::WakeUp() {
    if (m_slot.id) ps::WakeBody(m_slot.id);
}

void Rigidbody::Sleep() {
    if (m_slot.id) ps::SleepBody(m_slot.id);
}

// ---- joints ----

Joint::~Joint() {
    if (m_slot.id) ps::RemoveJoint(m_slot.id);
}

void Joint::OnEnable() {
    // The world picks its static casts by this number, so it must match the real class.
    if (!m_slot.id) m_slot.id = ps::AddJoint(*this, dynamic_cast<HingeJoint*>(this) ? 0 : 1);
}

void Joint::OnDisable() {
    if (!m_slot.id) return;
    ps::RemoveJoint(m_slot.id);
    m_slot.id = 0;
}

void Joint::OnDestroy() { OnDisable(); }

void Joint::Changed(bool limitsOnly) {
    if (m_slot.id) ps::JointChanged(m_slot.id, limitsOnly);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    m_connected = Handle<Rigidbody>(body);
    // An empty handle can't tell "never set" from "destroyed since". This flag can, and PlaceJoint
    // then leaves the joint open instead of pinning it to the world.
    m_linked = body != nullptr;
    Changed();
}

void Joint::SetAnchor(const Vector3& a) {
    m_anchor = a;
    Changed();
}

void Joint::SetAxis(const Vector3& a) {
    m_axis = a;
    Changed();
}

void Joint::RemapReferences(const CloneMap& map) {
    if (Rigidbody* rb = m_connected.get()) m_connected = Handle<Rigidbody>(map.Remap(rb));
}

void HingeJoint::SetLimits(float minDegrees, float maxDegrees) {
    // Bullet reads a low limit above the high one as a free hinge, so (30, -10) is stored as -10
    // to 30.
    if (minDegrees > maxDegrees) std::swap(minDegrees, maxDegrees);
    m_min = minDegrees;
    m_max = maxDegrees;
    Changed(true);
}

void HingeJoint::SetUseLimits(bool on) {
    m_useLimits = on;
    Changed(true);
}

float HingeJoint::angle() const {
    const uint32_t id = PhysicsAccess::SlotId(static_cast<const Joint&>(*this));
    return id ? ps::HingeAngle(id) : 0.0f;
}

void ConeTwistJoint::SetSwingAxis(const Vector3& a) {
    m_swingAxis = a;
    Changed();
}

void ConeTwistJoint::SetLimits(float swing1Degrees, float swing2Degrees, float twistDegrees) {
    // The limits reach equally far to both sides, so a sign carries nothing: -30 means the same as
    // 30.
    m_swing1 = std::fabs(swing1Degrees);
    m_swing2 = std::fabs(swing2Degrees);
    m_twist = std::fabs(twistDegrees);
    Changed(true);
}
