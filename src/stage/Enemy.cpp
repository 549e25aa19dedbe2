/*
 * Runs an enemy that throws at the knight while the level manager names it as the current one.
 * Init hands over its data, Start finds the level manager, the knight and the projectile holder,
 * and the messages "AttackStart", "StopAttack" and "Fire" drive the rest. FireRoutine only times
 * the waits, fades in the alert and triggers the animation; the throw itself happens in Fire. The
 * alert hangs under the cameras and is shared by the enemies, so whoever stops has to hide it.
 */
#include "stage/Enemy.h"

#include "core/ParroxUtils.h"
#include "core/VelmorUtilities.h"
#include "platform/base/Random.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"
#include "stage/LevelMgr.h"
#include "stage/Player.h"
#include "stage/Projectile.h"
#include "core/SoundManager.h"

namespace {
constexpr float kStopWait = 100;  // a wait this long in a pattern stops the enemy for good
constexpr float kFirstWaitMin = 0.75f, kFirstWaitMax = 2.0f;
constexpr float kRandomWaitMin = 0.75f, kRandomWaitMax = 3.0f;
constexpr float kAlertStartScale = 1.5f;
constexpr float kAfterAttackWait = 0.5f;
// A camera this far below the enemy cannot see its hand: throws enter just above the view.
constexpr float kCameraFarBelow = 5.0f;
constexpr float kAboveView = 5.5f;
constexpr float kDeathTiltTime = 0.5f;
constexpr float kHeadZ = -9.0f;  // in front of the tower, towards the cameras
const Vector3 kHeadImpulse(0, 7.5f, 0);
constexpr float kHeadSpin = 100.0f;
const Color kAlertClear(1, 1, 1, 0);
}  // namespace

void Enemy::Awake() {
    Answer("AttackStart", &Enemy::AttackStart);
    Answer("StopAttack", &Enemy::StopAttack);
    Answer("Fire", &Enemy::Fire);
}

// The pattern flag guards PatternWait, which divides by the pattern's size: without data or with
// an empty list it stays false and the waits are random.
void Enemy::Init(std::shared_ptr<EnemyData> enemyData, int iIdx) {
    m_iEnemyIdx = iIdx;
    m_enemyData = std::move(enemyData);
    m_bHasPattern = m_enemyData && m_enemyData->m_listFirePattern && !m_enemyData->m_listFirePattern->empty();
}

Vector3 Enemy::_HeadPosition() const {
    if (Transform* head = m_headAnchor.get()) return head->position();
    return transform().position();
}

// Depends on the hierarchy: the level manager must sit exactly two parents up. Without it the
// enemy never counts as current and does not throw.
void Enemy::Start() {
    // The enemy stands under "Enemies", a child of the level scene's root.
    Transform* parent = transform().parent();
    Transform* grand = parent ? parent->parent() : nullptr;
    m_lvlMgr = grand ? grand->gameObject().GetComponent<LevelMgr>() : nullptr;
    m_iFirePatternIdx = 0;
    StartCoroutine("InitKnightTransform", InitKnightTransform());
}

// The knight lives in the "Master" scene, which may load later than the level, so the lookup waits
// for it. Until then Fire finds no head to aim at and returns.
Routine Enemy::InitKnightTransform() {
    while (!ParroxUtils::IsSceneLoaded("Master")) co_await NextFrame();
    if (Transform* knight = ParroxUtils::FindMasterObject("Objects/Player")) {
        m_player = knight->gameObject().GetComponent<Player>();
        if (m_player) m_transKnightHead = m_player->_HeadTransform();
    }
    if (!m_transKnightHead) Log::Warning("Enemy {}: no knight's head to aim at", name());
    Transform* holder = ParroxUtils::FindMasterObject("Objects/Projectiles");
    m_projectileParent = holder && holder->childCount() > 0 ? holder->GetChild(0) : nullptr;
    if (!m_projectileParent) Log::Warning("Enemy {}: no \"Flying\" holder for its projectiles", name());
}

// Looked up by position: the first child of the first camera object. Null if any step is missing.
SpriteRenderer* Enemy::FireAlert() {
    Transform* cameras = ParroxUtils::FindMasterObject("Cameras");
    Transform* first = cameras && cameras->childCount() > 0 ? cameras->GetChild(0) : nullptr;
    Transform* alert = first && first->childCount() > 0 ? first->GetChild(0) : nullptr;
    return alert ? alert->gameObject().GetComponent<SpriteRenderer>() : nullptr;
}

float Enemy::PatternWait() const {
    const auto& pattern = *m_enemyData->m_listFirePattern;
    return pattern[static_cast<size_t>(m_iFirePatternIdx) % pattern.size()];
}

// Stops a running routine first, so that a repeated message does not leave two of them throwing.
// The pattern index is kept, so the attack goes on where the pattern stood.
void Enemy::AttackStart() {
    m_bAttacking = true;
    StopCoroutine("FireRoutine");
    StartCoroutine("FireRoutine", FireRoutine());
}

Routine Enemy::FireRoutine() {
    Handle<SpriteRenderer> alert(FireAlert());
    if (!alert) Log::Warning("Enemy {}: no fire alert under \"Cameras\"", name());
    Handle<Animator> animator(GetComponent<Animator>());
    bool first = true;
    for (;;) {
        // Only the enemy the knight climbs towards throws.
        co_await WaitUntil([this] { return m_lvlMgr && m_lvlMgr->_CurrentEnemyIdx() == m_iEnemyIdx; });
        float w;
        if (m_bHasPattern) {
            w = PatternWait();
            // Tested before the random first wait, so a pattern that opens with 100 never throws.
            // The index stays on this entry, and a new "AttackStart" ends here again.
            if (w >= kStopWait) {
                if (alert) alert->color = kAlertClear;
                co_return;
            }
        } else {
            w = Random::Range(kRandomWaitMin, kRandomWaitMax);
        }
        // The first wait replaces the pattern's entry but still uses it up: with 1, 2, 100 the
        // enemy waits a random 0.75 to 2 seconds, then 2, then stops for good.
        if (first) {
            w = Random::Range(kFirstWaitMin, kFirstWaitMax);
            first = false;
        }
        if (animator) {
            animator->SetTrigger("ready");
            // Dividing by the wait stretches the ready animation to fit it: a wait twice as long
            // plays at half the speed.
            animator->SetFloat("readySpeed", m_fReadyAnimSpeed / w);
        }
        for (float t = 0; t < w;) {
            t += Time::deltaTime();
            if (alert) {
                // The alert turns solid red while it shrinks from 1.5 to about 0.5: halfway
                // through a wait of 2 seconds, alpha is 0.5 and scale 1.
                alert->color = Color(1, 0, 0, t / w);
                alert->transform().SetLocalScale(Vector3(kAlertStartScale - t / w));
            }
            co_await NextFrame();
        }
        if (animator) animator->SetTrigger("attack");
        if (alert) alert->transform().SetLocalScale(Vector3(0));
        co_await WaitForSeconds(kAfterAttackWait);
        if (m_bHasPattern)
            m_iFirePatternIdx = (m_iFirePatternIdx + 1) % static_cast<int32_t>(m_enemyData->m_listFirePattern->size());
    }
}

// With the enemy at y 20, a camera at 12 is below 15 and the throw starts at 12 + 5.5 = 17.5; with
// a camera at 16 it starts at the hand. Taking z from the knight's head keeps the flight in the
// knight's plane.
Vector3 Enemy::SpawnPoint(const Vector3& hand, const Vector3& knightHead, float cameraY) const {
    const float y = cameraY < transform().position().y - kCameraFarBelow ? cameraY + kAboveView : hand.y;
    return Vector3(hand.x, y, knightHead.z);
}

void Enemy::Fire() {
    Camera* cam = Camera::main();
    if (!cam) return;
    // A "Fire" message can still arrive from an animation begun before StopAttack or Dead; the
    // flag drops it.
    if (!m_bAttacking) return;
    // A dead knight is thrown at no more; neither is one the enemy cannot see.
    if (!m_transKnightHead || (m_player && m_player->_IsDead())) return;
    GameObject* tmpl = m_template_Projectile.get();
    if (!tmpl || !m_handAnchor) {
        Log::Error("Enemy {}: no projectile template or hand to throw from", name());
        return;
    }
    const Vector3 target = m_transKnightHead->position();
    const Vector3 from = SpawnPoint(m_handAnchor->position(), target, cam->transform().position().y);
    GameObject& obj = ObjectPool::Spawn(*tmpl, m_projectileParent.get(), from, Quaternion(1, 0, 0, 0));
    const ENEMY_CATEGORY category = m_enemyData ? m_enemyData->m_category : ENEMY_CATEGORY::ARCHER;
    switch (category) {
        case ENEMY_CATEGORY::BULKY: Sfx::PlayRandom("barrel_fire", 3, 1.0f); break;
        case ENEMY_CATEGORY::CANNON: Sfx::PlayRandom("cannon_fire", 2, 0.5f); break;
        default: Sfx::PlayRandom("arrow_fire", 2, 1.0f); break;
    }
    Projectile* projectile = obj.GetComponent<Projectile>();
    if (!projectile) {
        Log::Error("Enemy {}: the projectile {} carries no Projectile", name(), obj.name());
        return;
    }
    if (projectile->_IsSticky()) obj.transform().LookAt(target);
    projectile->Set_Category(category);
    const Vector3 to = target - obj.transform().position();
    const float len = glm::length(to);
    // The lesson speed counts only if it is set above 0; otherwise the normal speed holds in the
    // lesson too.
    const bool lesson = m_fLessonProjectileSpeed > 0 && m_player && m_player->_IsArrowLesson();
    const float speed = lesson ? m_fLessonProjectileSpeed : m_fProjectileSpeed;
    // The strength grows with the mass: speed 10 and mass 2 pass 20. If the start and the target
    // coincide there is no direction to normalise, so the throw goes straight down.
    projectile->Launch(speed * projectile->_Mass(), len > 1e-6f ? to / len : Vector3(0, -1, 0));
}

void Enemy::StopAttack() {
    m_bAttacking = false;
    StopCoroutine("FireRoutine");
    if (SpriteRenderer* alert = FireAlert()) alert->transform().SetLocalScale(Vector3(0));
    if (Animator* animator = GetComponent<Animator>()) animator->SetTrigger("idle");
}

// Tilts the body about x and lets a separate copy of the head fly off. The copy hangs under the
// enemy's parent, so the tilt does not carry it along.
void Enemy::Dead() {
    m_bAttacking = false;
    const Vector3 e = transform().localEulerAngles();
    Tween::LocalRotate(transform(), Vector3(m_deathXRotation, e.y, e.z), kDeathTiltTime, true).SetEase(Ease::OutBounce);
    StopCoroutine("FireRoutine");
    if (m_headMesh) m_headMesh->gameObject().SetActive(false);
    if (GameObject* tmpl = m_template_head.get()) {
        const Vector3 anchor = _HeadPosition();
        // The hidden head mesh still has its rotation, so the flying copy starts out turned the
        // same way.
        const Quaternion rot = m_headMesh ? m_headMesh->rotation() : transform().rotation();
        GameObject& head = Object::Instantiate(*tmpl, transform().parent(), Vector3(anchor.x, anchor.y, kHeadZ), rot);
        if (Rigidbody* body = head.GetComponent<Rigidbody>()) {
            body->AddForce(kHeadImpulse, ForceMode::Impulse);
            body->AddTorque(Velmor::Utilities::RandomNormalVector() * kHeadSpin, ForceMode::Impulse);
        } else {
            Log::Error("Enemy {}: the head {} has no rigid body", name(), head.name());
        }
    } else {
        Log::Error("Enemy {} has no head template", name());
    }
    // Stopping the routine leaves the alert at its last colour, so it is cleared here.
    if (SpriteRenderer* alert = FireAlert()) alert->color = kAlertClear;
}
