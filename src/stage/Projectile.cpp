/*
 * Flies a pooled projectile at the knight and settles what it strikes. OnSpawned clears the state
 * of the last use and starts CollisionCheckRoutine; Launch has to follow it, because OnSpawned
 * zeroes the velocity. In flight the hits come from ray casts, not from the collider, and OnHit
 * decides by tag. Sticky projectiles are pinned by BeingStuck until DetachFromShield frees them,
 * others bounce or fall, and FixedUpdate puts to sleep what has dropped far below.
 */
#include "stage/Projectile.h"

#include <algorithm>

#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "core/VelmorUtilities.h"
#include "platform/base/Random.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCamera.h"
#include "platform/render/ParticleSystem.h"
#include "stage/Player.h"
#include "core/SoundManager.h"

namespace {
const Vector3 kBounceVelocity(-3, 0, 0);
const Vector3 kWorldForward(0, 0, 1);
constexpr float kBounceSpin = 5000.0f;
constexpr float kStuckSpreadStep = 3.0f;
constexpr float kStuckSpreadMax = 20.0f;
constexpr float kStuckOffset = 0.1f;
constexpr float kDetachDelay = 0.02f;  // real seconds after the press
const Vector3 kDetachVelocity(-2, 1, 0);
constexpr float kDetachSpin = 30.0f;
// Far under the grass, out of every view: a projectile that fell off the world rests
// there until it is despawned, instead of falling (and being simulated) for the rest of the run.
constexpr float kRestBelowY = -50.0f;

// The follow camera that shakes at a block: the main camera's, found without a search of
// every object when it is there.
FollowCamera* ViewFollow() {
    if (Camera* cam = Camera::main())
        if (auto* follow = cam->GetComponent<FollowCamera>()) return follow;
    return Object::FindObjectOfType<FollowCamera>();
}
}  // namespace

void Projectile::Awake() {
    // Both names must match the messages that Player broadcasts in Revive, Reset, Control and the
    // arrow tutorial.
    Answer("Despawn", &Projectile::Despawn);
    Answer("DetachFromShield", &Projectile::DetachFromShield);
    m_originScale = transform().localScale();
    Knight();
    m_rigidBody = GetComponent<Rigidbody>();
    StuckHolder();
    // The casts see these two layers alone, so a shield has to lie on one of them to be found by
    // its tag.
    m_iLayerMask = Layers::Mask(Layers::Player) | Layers::Mask(Layers::Terrain);
    m_collider = GetComponent<Collider>();
    m_trailRenderers.clear();
    // Child 0 is the tip used for the casts; the trails are children 1 and 2. A missing one leaves
    // an empty entry, which SetTrails skips.
    for (int i = 1; i <= 2; ++i) {
        Transform* child = transform().childCount() > i ? transform().GetChild(i) : nullptr;
        TrailRenderer* trail = child ? child->gameObject().GetComponent<TrailRenderer>() : nullptr;
        if (!trail) Log::Warning("Projectile {}: no trail on child {}", name(), i);
        m_trailRenderers.push_back(trail);
    }
}

void Projectile::RemapReferences(const CloneMap& map) {
    map.RemapInPlace(m_trailRenderers, m_player, m_rigidBody, m_stuckProjectiles, m_collider);
}

// The knight and the holder may come after the first projectile: looked up again when missing.
Player* Projectile::Knight() {
    if (!m_player) {
        GameObject* obj = GameObject::Find("Player");
        m_player = obj ? obj->GetComponent<Player>() : nullptr;
    }
    return m_player.get();
}

Transform* Projectile::StuckHolder() {
    if (!m_stuckProjectiles && ParroxUtils::IsSceneLoaded("Master")) {
        Transform* holder = ParroxUtils::FindMasterObject("Objects/Projectiles");
        m_stuckProjectiles = holder && holder->childCount() > 1 ? holder->GetChild(1) : nullptr;
    }
    return m_stuckProjectiles.get();
}

float Projectile::_Mass() const { return m_rigidBody ? m_rigidBody->mass() : 1.0f; }

// The count already includes the new arrow: 1 child gives 0 degrees, 2 give 3, 5 give 12, and from
// 8 on the limit of 20 holds.
float Projectile::StuckSpread(int childCount) {
    return std::min(static_cast<float>(childCount - 1) * kStuckSpreadStep, kStuckSpreadMax);
}

void Projectile::SetTrails(bool on, bool clear) {
    for (auto& t : m_trailRenderers) {
        TrailRenderer* trail = t.get();
        if (!trail) continue;
        if (clear) trail->Clear();
        trail->SetEnabled(on);
    }
}

void Projectile::OnSpawned() {
    m_bResting = false;
    transform().SetLocalScale(m_originScale);
    if (Rigidbody* body = m_rigidBody.get()) {
        body->SetVelocity(Vector3(0));
        body->SetAngularVelocity(Vector3(0));
        body->SetIsKinematic(false);
        body->SetUseGravity(false);
    }
    // Off during flight; BounceOff and Fall turn it on when the projectile should collide as a
    // loose body.
    if (Collider* col = m_collider.get()) col->SetEnabled(false);
    StopCoroutine("CollisionCheckRoutine");
    StartCoroutine("CollisionCheckRoutine", CollisionCheckRoutine());
    // A pin left from the last use would hold the projectile at its old place.
    StopCoroutine("BeingStuck");
}

void Projectile::Launch(float fSpeed, Vector3 dirNormal) {
    // As an impulse this changes the velocity by fSpeed divided by the mass: 10 at mass 2 gives 5,
    // if dirNormal has unit length.
    if (Rigidbody* body = m_rigidBody.get()) body->AddForce(dirNormal * fSpeed, ForceMode::Impulse);
    else Log::Error("Projectile {} has no rigid body: it does not fly", name());
    transform().LookAt(transform().position() + dirNormal);
    // Clearing keeps the trail from being drawn across from where the pooled object was last seen.
    SetTrails(true, true);
}

Routine Projectile::CollisionCheckRoutine() {
    Transform* tip = transform().childCount() > 0 ? transform().GetChild(0) : &transform();
    const Vector3 originPos = tip->position();
    WaitAwaiter waitForFixed = WaitForFixedUpdate();
    for (;;) {
        const Vector3 tipPos = tip->position();
        const Vector3 path = tipPos - originPos;
        const float length = glm::length(path);
        // On the first pass the tip has not moved, and dividing by its zero path would give no
        // valid direction.
        if (length > 1e-6f) {
            // The whole path since the start, every step: a knight who moved into its flown
            // part is hit too. Hits of other tags are cast past.
            for (const RaycastHit& hit : Physics::RaycastAll(originPos, path / length, length, m_iLayerMask))
                if (OnHit(hit, tipPos)) co_return;
        }
        co_await waitForFixed;
    }
}

// True means the flight is over and ends the check routine; false lets the next hit on the ray be
// tried.
bool Projectile::OnHit(const RaycastHit& hit, const Vector3& tipPos) {
    const std::string& tag = hit.tag();
    const bool shield = tag == "Shield", body = tag == "Player", terrain = tag == "Terrain";
    if (!shield && !body && !terrain) return false;
    SetTrails(false, false);
    Transform& target = *hit.transform();
    Rigidbody* rb = m_rigidBody.get();
    if (shield) {
        switch (m_category) {
            case ENEMY_CATEGORY::BULKY: Sfx::PlayRandom("barrel_hit", 2, 1.0f); break;
            case ENEMY_CATEGORY::CANNON: Sfx::PlayRandom("cannon_hit", 1, 1.0f); break;
            default: Sfx::PlayRandom("arrow_hit", 3, 1.0f); break;
        }
        if (m_bIsSticky) {
            // Must come before StuckSpread, which counts this arrow among the children.
            transform().SetParent(&target, true);
            // Each further arrow sits a little off the last and tilted, more with each one.
            const float s = StuckSpread(target.childCount());
            const float a = Random::Range(-s, s);
            const float b = Random::Range(-s, s);
            // The first arrow has a spread of 0, so both angles are 0, and a zero vector cannot be
            // normalized.
            if (a != 0 || b != 0) transform().Translate(glm::normalize(Vector3(b, a, 0)) * kStuckOffset, Space::Self);
            transform().SetRotation(transform().rotation() * QuaternionFromEuler(Vector3(a, b, 0)));
            if (rb) rb->SetIsKinematic(true);
            // Pinned where it ended up, offset and tilt included.
            StartCoroutine("BeingStuck", BeingStuck());
        } else {
            BounceOff(true);
        }
        if (Player* knight = Knight()) knight->Block(tipPos, m_fKnockBack, m_category);
        else Log::Error("Projectile {}: no knight to block it", name());
        if (FollowCamera* follow = ViewFollow()) follow->Shake(ShakePreset::Small);
        Velmor::Utilities::Vibrate(true);
        return true;
    }
    if (body) {
        Player* knight = Knight();
        if (knight && knight->m_bIsInvincible) {
            // The collider stays off, so the rebounding projectile does not knock against the
            // invincible knight.
            BounceOff(false);
            return true;
        }
        Velmor::Utilities::Vibrate(false);
        Log::Info("{} hit the knight's body", name());
        // Comes before GameOver, because HitProjectile does nothing once the knight is dead.
        if (knight) knight->HitProjectile(tipPos, m_fKnockBack, m_category, false);
        else Log::Error("Projectile {}: hit a body but there is no knight", name());
        if (MasterManager* mm = MasterManager::Find()) mm->GameOver();
        else Log::Error("Projectile {}: no MasterManager to end the run", name());
        if (m_bIsSticky) StickTo(target);
        else Fall();
        return true;
    }
    if (Transform* holder = StuckHolder()) transform().SetParent(holder, true);
    else Log::Error("Projectile {}: no holder for stuck projectiles", name());
    if (m_bIsSticky) {
        if (rb) rb->SetIsKinematic(true);
    } else {
        Fall();
    }
    return true;
}

void Projectile::StickTo(Transform& target) {
    // The parent must be set before BeingStuck starts, as that records the pose relative to it.
    transform().SetParent(&target, true);
    StartCoroutine("BeingStuck", BeingStuck());
    if (Rigidbody* rb = m_rigidBody.get()) rb->SetIsKinematic(true);
}

void Projectile::BounceOff(bool enableCollider) {
    if (Rigidbody* rb = m_rigidBody.get()) {
        rb->SetVelocity(kBounceVelocity);
        rb->SetUseGravity(true);
        rb->AddTorque(kWorldForward * kBounceSpin, ForceMode::Impulse);
    }
    if (enableCollider)
        if (Collider* col = m_collider.get()) col->SetEnabled(true);
}

void Projectile::Fall() {
    if (Rigidbody* rb = m_rigidBody.get()) rb->SetUseGravity(true);
    if (Collider* col = m_collider.get()) col->SetEnabled(true);
}

// Rewrites the recorded local pose every frame, so the arrow moves with its parent and nothing
// else can shift it. It runs until stopped by name.
Routine Projectile::BeingStuck() {
    if (!m_bIsSticky) co_return;
    const Vector3 stuckPos = transform().localPosition();
    const Quaternion stuckRot = transform().localRotation();
    for (;;) {
        transform().SetLocalPosition(stuckPos);
        transform().SetLocalRotation(stuckRot);
        co_await NextFrame();
    }
}

void Projectile::DetachFromShield() {
    // The pin has to go first: it would keep writing the old local pose under the new parent.
    StopCoroutine("BeingStuck");
    StartCoroutine(DetachFromShieldRoutine());
}

Routine Projectile::DetachFromShieldRoutine() {
    // The arrow tutorial can hold the time scale at 0 during a press, when a wait in game time
    // would not end.
    co_await WaitForSecondsRealtime(kDetachDelay);
    if (Transform* holder = StuckHolder()) transform().SetParent(holder, true);
    else Log::Error("Projectile {}: no holder for fallen projectiles", name());
    // The template's own size, whatever the shield's scale did to it.
    transform().SetLocalScale(m_originScale);
    if (Rigidbody* rb = m_rigidBody.get()) {
        // A kinematic body takes no velocity or torque, so this precedes both.
        rb->SetIsKinematic(false);
        rb->SetUseGravity(true);
        rb->SetVelocity(kDetachVelocity);
        rb->AddTorque(Velmor::Utilities::RandomNormalVector() * kDetachSpin, ForceMode::Impulse);
    }
}

void Projectile::FixedUpdate() {
    Rigidbody* rb = m_rigidBody.get();
    // Pinned projectiles are left alone. The flag limits the sleep call to one for each life;
    // OnSpawned clears it.
    if (m_bResting || !rb || rb->isKinematic() || transform().position().y >= kRestBelowY) return;
    rb->Sleep();
    m_bResting = true;  // nothing wakes it down there: no need to look again
}

void Projectile::Despawn() { ObjectPool::Despawn(gameObject()); }
