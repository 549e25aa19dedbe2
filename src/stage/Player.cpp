/*
 * Runs the knight as a set of named coroutines that share the flags and the fever amount kept on
 * the object. GameStart leads through WaitForStartAnimation to Control and MovingLadderCheck;
 * Control turns presses into Dash, and a finished Dash hands over to Hold. KillEnemy and Dead stop
 * the climbing routines, and the next GameStart brings them back. Revive and Reset undo the
 * ragdoll with the pose recorded in Awake. Fever, the kill effect and the arrow tutorial run
 * beside the climb, the tutorial holding Control's presses back through m_bTutorialArrowInRange.
 */
#include "stage/Player.h"

#include <algorithm>
#include <cmath>

#include "core/CameraZoom.h"
#include "core/GameMgr.h"
#include "core/ParroxUtils.h"
#include "core/SoundManager.h"
#include "core/VelmorUtilities.h"
#include "platform/base/Log.h"
#include "platform/engine/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCamera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Skeleton2D.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UI.h"
#include "stage/Enemy.h"
#include "stage/LevelMgr.h"
#include "stage/Projectile.h"

namespace {

bool PressDown() { return Input::GetMouseButtonDown(0) || Input::GetKeyDown(KeyCode::Space); }
bool PressHeld() { return Input::GetMouseButton(0) || Input::GetKey(KeyCode::Space); }
bool PressUp() { return Input::GetMouseButtonUp(0) || Input::GetKeyUp(KeyCode::Space); }


FollowCamera* MainFollow() {
    Camera* cam = Camera::main();
    return cam ? cam->GetComponent<FollowCamera>() : nullptr;
}

Quaternion Yaw(float degrees) { return QuaternionFromEuler({0, degrees, 0}); }

// Touches at most two mesh renderers, the first two children of the knight's first child. A null
// material leaves the present one on.
void SetBodyMaterial(GameObject& knight, const MaterialPtr& mat) {
    if (!mat) return;
    Transform* body = knight.transform().GetChild(0);
    if (!body) return;
    for (int i = 0; i < 2 && i < body->childCount(); ++i)
        if (auto* r = body->GetChild(i)->gameObject().GetComponent<MeshRenderer>()) r->SetSharedMaterial(mat);
}

}  // namespace

void Player::RemapReferences(const CloneMap& map) {
    map.RemapInPlace(m_trapBrokenParticle, m_shieldTransform, m_shieldJointTransform, m_headTransform, m_swordParticle,
                     m_dashParticle, m_stunParticle, m_shieldOnParticle, m_feverFlame, m_arrowTutorialCanvas,
                     m_rigidShield, m_animator, m_ragdollRoot);
    for (auto& r : m_rigidsKnight) map.RemapInPlace(r);
    for (auto& p : m_blockParticle) map.RemapInPlace(p);
}

// 1. Start-up.
void Player::Awake() {
    Answer("ShieldOn", &Player::ShieldOn);  // sent by the start clip as the shield first goes up
    // Taken before anything moves the knight; Reset returns him to exactly this pose.
    m_originPos = transform().position();
    m_originRot = transform().rotation();
    Transform* rig = transform().GetChild(1);
    m_ragdollRoot = rig && rig->childCount() > 0 ? rig->GetChild(0) : nullptr;
    m_rigidShield = m_shieldTransform ? m_shieldTransform->gameObject().GetComponent<Rigidbody>() : nullptr;
    m_animator = GetComponent<Animator>();
    m_fFeverIncrease = 0.05f;
    m_fFeverDecreaseTime = 10;
    m_bIsThisMapTool = ParroxUtils::IsSceneLoaded("MapTool");
    // Both lists stay in step with m_rigidsKnight: a missing body still gets a placeholder entry,
    // so that index i means the same bone when ResetBones reads them.
    m_vecKnightRigidsPos.clear();
    m_vecKnightRigidsRot.clear();
    for (auto& body : m_rigidsKnight) {
        Transform* t = body ? &body->transform() : nullptr;
        m_vecKnightRigidsPos.push_back(t ? t->localPosition() : Vector3(0));
        m_vecKnightRigidsRot.push_back(t ? t->localRotation() : Quaternion(1, 0, 0, 0));
    }
}

void Player::LogPattern(const char* step) {
    if (m_bIsThisMapTool) return;
    LevelMgr* lvl = ParroxUtils::GetLevelMgr();
    if (!lvl || lvl->m_levelData.empty()) return;
    // After the last kill the index is one past the tower: the level just climbed is the last.
    int idx = std::clamp(m_iCurrentCastleIdx, 0, static_cast<int>(lvl->m_levelData.size()) - 1);
    std::string name = lvl->GetStageName(idx);
    // The first six characters are cut off: "Stage_12" is logged as "12", and a name of six
    // characters or fewer as an empty value.
    Velmor::Utilities::LogEvent(std::vector<std::string>{"Pattern", step, name.size() > 6 ? name.substr(6) : ""});
}

// 2. The climb of a segment begins.
void Player::GameStart(bool bFootHoldStart) {
    if (m_bIsDead) return;  // a dead knight waits for a revive or a reset
    // A foothold start during a fever keeps the invincibility, since Fever takes it away at its
    // own end. Clearing m_bKillInvincible below matters for that: Fever copies this flag when it
    // ends, and a stale true would leave the knight invincible in the middle of the climb.
    if (!(bFootHoldStart && m_bIsFever)) m_bIsInvincible = false;
    m_bKillInvincible = false;
    LogPattern("start");
    if (GameObject* panel = GameObject::Find("DebugPanel"); panel && panel->transform().childCount() > 0) {
        if (auto* text = panel->transform().GetChild(0)->gameObject().GetComponent<Text>()) {
            if (LevelMgr* lvl = ParroxUtils::GetLevelMgr()) text->text = lvl->GetStageName(m_iCurrentCastleIdx);
        }
    }
    transform().SetRotation(Yaw(m_bIsRightSide ? 45.0f : 135.0f));
    if (bFootHoldStart) {
        // Only a foothold start moves the revive point. The position is stored before z is forced
        // to -2 below, so a revive returns to the depth he had on the foothold.
        m_bIsKilledAtLeastOneEnemy = true;
        m_lastReviveRot = transform().rotation();
        m_lastRevivePos = transform().position();
    }
    m_fDashTime = 0.35f;
    Vector3 p = transform().position();
    p.z = -2;
    transform().SetPosition(p);
    if (m_animator && m_animator->IsInState("idle")) m_animator->SetTrigger("start");
    StartCoroutine("WaitForStartAnimation", WaitForStartAnimation());
    if (GameMgr* g = GameMgr::getInstance()) {
        int stage = g->_CurrentStage();
        // One tutorial at a time: each instance would react to the same press.
        if ((stage == 2 || stage == 3 || stage == 4) && !IsRoutineRunning("TutorialArrowDistanceCheck"))
            StartCoroutine("TutorialArrowDistanceCheck", TutorialArrowDistanceCheck());
    }
}

// 3.
Routine Player::WaitForStartAnimation() {
    co_await WaitForSeconds(1);
    if (FollowCamera* f = MainFollow()) f->followHorizontal = true;
    m_bIsInsideFootHold = false;
    // Read after the wait, so the floor that MovingLadderCheck enforces is the height he really
    // starts climbing from.
    m_fLadderBottomPos = transform().position().y;
    // KillEnemy and Dead can stop Dash in mid-step and leave this flag true. Left so, it would
    // make Control ignore a held press and Block ignore hits.
    m_bIsDash = false;
    StartCoroutine("Control", Control());
    StartCoroutine("MovingLadderCheck", MovingLadderCheck());
}

// 4. The input routine.
Routine Player::Control() {
    co_await WaitForSeconds(0.5f);
    for (;;) {
        // While the tutorial has an arrow in range it answers the presses itself, and only the
        // release below is still handled here.
        if (!m_bTutorialArrowInRange) {
            if (Time::timeScale() < 1) {
                // The wait before the jump is needed: without it the loop would spin for ever
                // inside one frame. The jump also skips the release check while time is slowed.
                co_await NextFrame();
                continue;
            }
            if (PressDown()) {
                // Projectile answers this message by dropping off the shield. It goes to the
                // knight's second child and what lies below it, or to the whole knight when there
                // is no such child.
                BroadcastMessage(transform().GetChild(1) ? transform().GetChild(1)->gameObject() : gameObject(),
                                 "DetachFromShield", {}, SendMessageOptions::DontRequireReceiver);
                m_fDashTime = 0.2f;
                // An older Dash left running would clear m_bIsDash in the middle of the new step.
                StopCoroutine("Dash");
                StartCoroutine("Dash", Dash(m_fDashTime));
            } else if (PressHeld() && !m_bIsDash) {
                // Holding speeds the steps up. After a press the step times run 0.2, 0.14, 0.098
                // and then 0.075, because 0.0686 falls under the floor. A press already held when
                // the climb starts begins from 0.35, so its first step takes 0.245.
                m_fDashTime = std::max(m_fDashTime * 0.7f, 0.075f);
                StopCoroutine("Dash");
                StartCoroutine("Dash", Dash(m_fDashTime));
            }
        }
        if (PressUp()) {
            Sfx::Play("shield_on", 1);
            if (m_animator) m_animator->SetTrigger("up_end");
        }
        co_await NextFrame();
    }
}

// 5. One climb step.
Routine Player::Dash(float t) {
    // A stunned knight leaves before Hold is stopped or a flag changes, so the drain between steps
    // simply goes on.
    if (m_bIsStun) co_return;
    StopCoroutine("Hold");
    m_bIsDash = true;
    Sfx::PlayRandom("move", 2, 1);
    Velmor::Utilities::Vibrate(false);
    if (m_dashParticle) m_dashParticle->Play();
    const float y0 = transform().position().y;
    if (m_animator) m_animator->SetTrigger("up_start");
    bool move = !m_bTutorialArrowInRange;
    // Steps taken while invincible add no fuel, which also keeps a running fever from being
    // started again here. At 0.05 a step the fever needs some twenty steps, and more when Hold
    // drains in between.
    if (!m_bIsInvincible && move && !FaverDisable()) {
        m_fFever += m_fFeverIncrease;
        if (m_fFever > 1) StartCoroutine("Fever", Fever());
    }
    if (move) {
        // The last move must be dropped first, or two tweens would write the same height. The
        // target grows with the fever: with a dash distance of 0.5 a step rises 0.5 at no fuel,
        // 0.875 at half and 1.25 at full.
        Tweens::Kill(&transform());
        Tween::MoveAxis(transform(), 1, y0 + m_fDashDistance + m_fFever * 0.75f, 0.1f);
    }
    if (t > 0.15f) {
        co_await WaitForSeconds(0.1f);
        co_await WaitForSeconds(t - 0.1f);
    } else {
        co_await WaitForSeconds(t);
    }
    // Until here the flag made Block ignore hits and kept Control from starting another held step.
    // It has to be cleared before Hold starts, since Hold's loop ends as soon as it is true.
    m_bIsDash = false;
    StartCoroutine("Hold", Hold());
}

// 6. Between steps the fever drains.
Routine Player::Hold() {
    while (!m_bIsDash) {
        // With a decrease time of 10 a full bar empties in ten seconds of standing still. During a
        // fever this comes on top of Fever's own drain: 0.1 and 0.2 a second, together 0.3.
        m_fFever = std::max(0.0f, m_fFever - Time::deltaTime() / m_fFeverDecreaseTime);
        co_await NextFrame();
    }
}

// 7. Moving ladders carry the knight down, never below the start of his segment.
Routine Player::MovingLadderCheck() {
    for (;;) {
        Vector3 p = transform().position();
        // The ladder is looked for up to 10 units along world z from the knight's position; over
        // one he slides down one unit a second.
        if (Physics::Raycast(p, Vector3(0, 0, 1), 10, Layers::Mask(Layers::MovingLadder))) {
            transform().Translate(Vector3(0, -1, 0) * Time::deltaTime(), Space::Self);
            p = transform().position();
        }
        // Checked on every frame, not just on a ladder, so it also catches the push of Block,
        // whose own lower limit is merely y = 0.
        if (p.y < m_fLadderBottomPos) {
            p.y = m_fLadderBottomPos;
            transform().SetPosition(p);
        }
        co_await NextFrame();
    }
}

// 8. A projectile struck the shield.
void Player::Block(Vector3 projPosition, float fKnockBack, ENEMY_CATEGORY category) {
    if (m_bIsDead) return;  // a falling ragdoll is not pushed about by tweens
    // An invincible knight and one in mid-step take neither push, stun nor hit effect.
    if (m_bIsInvincible || m_bIsDash) return;
    Tweens::Kill(&transform());
    // A knock-back of 3 at height 10 moves him to 7 in 0.3 seconds; at height 2 he stops at 0.
    // From 3 upward he is also stunned for the same time as the push, so he cannot step before it
    // is over.
    Tween::MoveAxis(transform(), 1, std::max(transform().position().y - fKnockBack, 0.0f), fKnockBack * 0.1f).SetEase(Ease::OutSine);
    if (fKnockBack >= 3) {
        // A stun still running would otherwise end the new one early.
        StopCoroutine("StunParticle");
        StartCoroutine("StunParticle", StunParticle(fKnockBack * 0.1f));
    }
    HitProjectile(projPosition, fKnockBack, category, true);
}

Routine Player::StunParticle(float t) {
    m_bIsStun = true;
    if (m_stunParticle) {
        m_stunParticle->gameObject().SetActive(true);
        m_stunParticle->Play();
    }
    co_await WaitForSeconds(t);
    if (m_stunParticle) m_stunParticle->gameObject().SetActive(false);
    m_bIsStun = false;
}

// 9. The hit effect; on the body also the push.
void Player::HitProjectile(Vector3 projPosition, float fKnockBack, ENEMY_CATEGORY category, bool bBlock) {
    // Dead makes this a no-op, so the push of a fatal hit has to be given before the knight is
    // marked dead.
    if (m_bIsDead) return;
    if (!bBlock && m_rigidsKnight.size() > 3 && m_rigidsKnight[3]) {
        Rigidbody& body = *m_rigidsKnight[3];
        Vector3 d = projPosition - body.transform().position();
        float len = glm::length(d);
        // A projectile exactly at the body's position has no direction; zero is used instead of
        // dividing by a zero length, and the push vanishes. Otherwise d points at the projectile
        // and the force goes the other way: knock-back 2 gives an impulse of 20.
        d = len > 0 ? d / len : Vector3(0);
        body.AddForce(-d * fKnockBack * 10.0f, ForceMode::Impulse);
        body.AddTorque(-d * fKnockBack * 200.0f, ForceMode::Impulse);
    }
    size_t k = static_cast<size_t>(category);
    // A category beyond the list, or one with an empty slot, just shows no effect.
    if (k < m_blockParticle.size() && m_blockParticle[k]) {
        m_blockParticle[k]->transform().SetPosition(projPosition);
        m_blockParticle[k]->Play();
    }
}

// 10. Footholds.
void Player::KillEnemy(GameObject& objEnemy, bool bLastOne) {
    if (m_bIsDead) return;
    // Logged before the index moves on, so the entry names the level just cleared.
    LogPattern("clear");
    m_bIsInvincible = true;
    // Remembers that the invincibility comes from a kill: a fever that runs out before the next
    // start must not take it away.
    m_bKillInvincible = true;
    m_iCurrentCastleIdx += 1;
    StartCoroutine("KillEffect", KillEffect(Handle<GameObject>(&objEnemy), bLastOne));
    if (auto* enemy = objEnemy.GetComponent<Enemy>()) enemy->Dead();
    if (bLastOne) {
        if (FollowCamera* f = MainFollow()) {
            f->SetTopBoundary(99999);
            f->verticalOffset = 0;
            f->followVertical = false;
            f->Advance(0.5f);
            f->followVertical = true;
        }
    }
    // The next segment is climbed from the other side. GameStart turns him by this flag and
    // ShieldOn places its particles by it.
    m_bIsRightSide = !m_bIsRightSide;
    StopCoroutine("Control");
    StopCoroutine("MovingLadderCheck");
    StopCoroutine("Dash");
}

// Pauses the drain in Fever until WaitForStartAnimation clears the flag. Hold does not look at it.
void Player::FootHoldActivate() { m_bIsInsideFootHold = true; }

void Player::FootholdMove(bool bToRight) {
    if (FollowCamera* f = MainFollow()) f->followVertical = false;
    Tween::LocalMoveAxis(transform(), 0, bToRight ? 1.45f : -1.45f, 0.5f);
}

// 11.
void Player::Clear() {
    Tween::Rotate(transform(), {0, 180, 0}, 0.15f, true);
    if (m_animator) m_animator->SetTrigger("end");
}

// The fever.
Routine Player::Fever() {
    GameObject* inner = GameObject::Find("FeverInner");
    Image* feverImage = inner ? inner->GetComponent<Image>() : nullptr;
    // Kept as a handle and tested again at the end, because the image may be gone by the time the
    // fever is over.
    Handle<Image> image(feverImage);
    const float fFeverTime = 5;
    // Trims the overshoot of the last step, so a fever starts with exactly one full bar.
    m_fFever = 1;
    m_bIsFever = true;
    if (image) image->color = Color(50 / 255.0f, 72 / 255.0f, 245 / 255.0f, 1);
    StartCoroutine("FeverFlameAnimation", FeverFlameAnimation());
    m_bIsInvincible = true;
    SetBodyMaterial(gameObject(), m_invinsibleMat);
    while (m_fFever > 0) {
        // A full bar lasts five seconds outside a foothold if nothing else drains it. Revive and
        // Reset end a fever just by setting the fuel to 0: the loop then falls through to the
        // clean-up below, which restores the colour, flame, material and invincibility.
        if (!m_bIsInsideFootHold) m_fFever -= Time::deltaTime() / fFeverTime;
        if (m_fFever > 0) co_await NextFrame();
    }
    m_fFever = 0;
    m_bIsFever = false;
    if (image) image->color = Color(1, 73 / 255.0f, 65 / 255.0f, 1);
    if (m_feverFlame) m_feverFlame->SetAnimation(0, "fever_0", true);
    SetBodyMaterial(gameObject(), m_defaultMat);
    // A kill's invincibility lasts until the next climb starts, fever or not.
    m_bIsInvincible = m_bKillInvincible;
}

Routine Player::FeverFlameAnimation() {
    if (!m_feverFlame) co_return;
    TrackEntryPtr entry = m_feverFlame->SetAnimation(0, "fever_0to1", false);
    if (!entry) co_return;
    co_await entry->WaitForComplete(true);
    // If the entry has ended meanwhile, for instance because Fever went back to "fever_0", the
    // burning loop must not replace the newer animation.
    if (!entry->ended() && m_feverFlame) m_feverFlame->SetAnimation(0, "fever_1", true);
}

Routine Player::KillEffect(Handle<GameObject> objEnemy, bool bLastOne) {
    // The speed is restored at the end of this same routine, so stopping it during the wait would
    // leave time at a quarter.
    Time::SetTimeScale(0.25f);
    // Falls back to the knight's own position when the enemy is already gone, so he attacks on the
    // spot.
    const Vector3 enemyPos = objEnemy ? objEnemy->transform().position() : transform().position();
    if (m_swordParticle) {
        m_swordParticle->transform().SetPosition({enemyPos.x, enemyPos.y + 0.5f, -2});
        m_swordParticle->Play();
    }
    if (bLastOne) {
        // On the last kill he also moves to z = -2.4; otherwise just his height changes to the
        // enemy's.
        Tween::Move(transform(), {transform().position().x, enemyPos.y, -2.4f}, 0.5f);
    } else {
        Tween::MoveAxis(transform(), 1, enemyPos.y, 0.5f);
    }
    if (m_animator) m_animator->SetTrigger("attack");
    Camera* cam = Camera::main();
    if (cam) ZoomCamera(*cam, 3, 0.25f);
    Sfx::Play("EnemyKill", 0.8f);
    co_await WaitForSeconds(0.2f);
    // Looked up again, as the main camera may have changed during the wait.
    cam = Camera::main();
    if (cam) ZoomCamera(*cam, 6, 0.25f);
    Time::SetTimeScale(1);
}

// Death as a ragdoll.
void Player::Dead() {
    // A second hit must not log another failure or release the ragdoll twice.
    if (m_bIsDead) return;
    LogPattern("fail");
    m_bIsDead = true;
    StopCoroutine("Control");
    StopCoroutine("MovingLadderCheck");
    StopCoroutine("Dash");
    // Nothing may start the climb again: no start after the wait, no foothold turn.
    StopCoroutine("WaitForStartAnimation");
    if (LevelMgr* lvl = ParroxUtils::GetLevelMgr()) lvl->StopCoroutine("GetFootholdRoutine");
    if (m_animator) {
        m_animator->SetTrigger("idle");
        // An enabled animator would go on writing the bones against the physics that now moves
        // them.
        m_animator->SetEnabled(false);
    }
    if (m_rigidShield) {
        m_rigidShield->SetIsKinematic(false);
        // The shield leaves its joint but keeps its place in the world, so it falls on its own and
        // not with the arm. ResetBones puts it back.
        m_shieldTransform->SetParent(&transform(), true);
    }
    for (auto& body : m_rigidsKnight)
        if (body) body->SetIsKinematic(false);
}

// Undoes the physics part of Dead: every body is driven by animation again, without leftover
// speed, in the local pose from Awake. The shield goes back under its joint, and its local
// position and rotation are then zeroed so that it sits exactly there.
void Player::ResetBones() {
    for (size_t i = 0; i < m_rigidsKnight.size(); ++i) {
        Rigidbody* body = m_rigidsKnight[i].get();
        if (!body) continue;
        body->SetIsKinematic(true);
        body->SetAngularVelocity(Vector3(0));
        body->SetVelocity(Vector3(0));
        if (i < m_vecKnightRigidsPos.size()) {
            body->transform().SetLocalPosition(m_vecKnightRigidsPos[i]);
            body->transform().SetLocalRotation(m_vecKnightRigidsRot[i]);
        }
    }
    if (m_rigidShield) m_rigidShield->SetIsKinematic(true);
    if (m_shieldTransform && m_shieldJointTransform) {
        m_shieldTransform->SetParent(m_shieldJointTransform.get(), true);
        m_shieldTransform->SetLocalPosition(Vector3(0));
        m_shieldTransform->SetLocalRotation(Quaternion(1, 0, 0, 0));
    }
}

void Player::Revive() {
    // A climb or knock-back tween still running would pull him away from the restored position.
    Tweens::Kill(&transform());
    transform().SetPosition(m_lastRevivePos + Vector3(0, 0, 0.5f));
    transform().SetRotation(Yaw(180));
    // The ragdoll may have carried its root away from the knight; without this the body would
    // reappear at an offset.
    if (m_ragdollRoot) m_ragdollRoot->SetLocalPosition(Vector3(0));
    m_bIsKilledAtLeastOneEnemy = true;
    m_bIsStun = false;
    if (m_animator) {
        m_animator->SetEnabled(true);
        m_animator->SetTrigger("idle");
    }
    m_bIsRevived = true;
    // GameStart refuses a dead knight, so the flag must be cleared before the climb can begin
    // again. The level index and the side are kept, unlike in Reset.
    m_bIsDead = false;
    ResetBones();
    m_fFever = 0;
    // Projectiles still hanging on the knight answer this by going back to the pool. There may be
    // none, hence no receiver is required.
    BroadcastMessage(gameObject(), "Despawn", {}, SendMessageOptions::DontRequireReceiver);
}

// Goes back to the pose from Awake and forgets the progress too: level index, side, kills and the
// earlier revive. Revive keeps the first two and returns to the last foothold.
void Player::Reset() {
    Tweens::Kill(&transform());
    transform().SetPosition(m_originPos);
    transform().SetRotation(m_originRot);
    if (m_ragdollRoot) m_ragdollRoot->SetLocalPosition(Vector3(0));
    m_bIsStun = false;
    m_bIsRightSide = false;
    m_bIsKilledAtLeastOneEnemy = false;
    if (m_animator) {
        m_animator->SetEnabled(true);
        m_animator->SetTrigger("idle");
    }
    m_iCurrentCastleIdx = 0;
    m_bIsRevived = false;
    m_bIsDead = false;
    ResetBones();
    m_fFever = 0;
    BroadcastMessage(gameObject(), "Despawn", {}, SendMessageOptions::DontRequireReceiver);
}

void Player::ShieldOn() {
    if (m_shieldOnParticle) {
        m_shieldOnParticle->transform().SetLocalPosition({m_bIsRightSide ? 0.175f : -0.175f, 1.2f, -0.175f});
        m_shieldOnParticle->Play();
    }
    Velmor::Utilities::Vibrate(true);
}

// The arrow tutorial of stages 2 and 3.
Routine Player::TutorialArrowDistanceCheck() {
    bool bTimescaleChanged = false;
    float d = 0;
    auto setScale = [](float v) { Time::SetTimeScale(v); };
    auto getScale = [] { return Time::timeScale(); };
    auto overlay = [this]() -> CanvasGroup* { return m_arrowTutorialCanvas.get(); };
    auto fadeOverlay = [this, overlay](float alpha, float duration, bool hideAtEnd) {
        CanvasGroup* g = overlay();
        if (!g) return;
        Handle<CanvasGroup> h(g);
        // Fades and time-scale tweens share one id, so a single KillById clears both before a new
        // pair starts. They run on unscaled time, since a tween that slows the game to 0 would
        // otherwise stall itself.
        auto tw = Tween::Float([h] { return h ? h->alpha : 0.0f; },
                               [h](float v) {
                                   if (h) h->alpha = v;
                               },
                               alpha, duration)
                      .SetTarget(*g)
                      .SetEase(Ease::InOutSine)
                      .SetUpdate(true)
                      .SetId("timeScale");
        if (hideAtEnd)
            tw.OnComplete([h] {
                if (h) h->gameObject().SetActive(false);
            });
    };
    auto tweenScale = [&](float to, float duration) {
        Tween::Float(getScale, setScale, to, duration)
            .SetTarget(gameObject())
            .SetEase(Ease::InOutSine)
            .SetUpdate(true)
            .SetId("timeScale");
    };
    Handle<GameObject> flyingHolder;  // found once, not searched for every frame
    // However the lesson ends (a new stage, a stop), the flag must not outlive it: it would
    // keep the knight from ever climbing again.
    struct RangeFlagReset {
        Handle<Player> knight;
        ~RangeFlagReset() {
            if (knight) knight->m_bTutorialArrowInRange = false;
        }
    } rangeFlagReset{Handle<Player>(this)};
    for (;;) {
        GameMgr* gMgr = GameMgr::getInstance();
        int stage = gMgr ? gMgr->_CurrentStage() : 0;
        if (stage != 2 && stage != 3) co_return;
        // Worked out anew each frame. Nothing waits between here and the end of the search, so
        // Control cannot see the short false in between.
        m_bTutorialArrowInRange = false;
        if (!flyingHolder) flyingHolder = GameObject::Find("Flying");
        // A fallen knight has nothing to learn: a finger on the end panels must not stop time.
        GameObject* flying = m_bIsDead ? nullptr : flyingHolder.get();
        if (flying) {
            Transform& list = flying->transform();
            for (int i = 0; i < list.childCount(); ++i) {
                GameObject& child = list.GetChild(i)->gameObject();
                // Only what still flies at him: pooled, fallen or bounced ones are no threat.
                auto* proj = child.GetComponent<Projectile>();
                if (!child.activeInHierarchy() || !proj || !proj->_IsFlying()) continue;
                d = glm::distance(transform().position(), child.transform().position());
                // The first flying projectile in list order nearer than 4 is taken, even if a
                // later one is closer. Its distance stays in d and sets the durations below.
                if (d < 4) {
                    m_bTutorialArrowInRange = true;
                    break;
                }
            }
        }
        // The release lets time run again, more gently for a distant arrow: at d = 3.2 the speed
        // returns over 0.4 seconds and the overlay fades over 3.2.
        if (bTimescaleChanged && PressUp()) {
            bTimescaleChanged = false;
            Tweens::KillById("timeScale");
            tweenScale(1, d * 0.125f);
            fadeOverlay(0, d, true);
        } else if (m_bTutorialArrowInRange && !bTimescaleChanged && PressHeld()) {
            bTimescaleChanged = true;
            Tweens::KillById("timeScale");
            // The shield must come up at the release while time is still all but stopped:
            // an arrow thrown from just above him would otherwise reach him first.
            if (m_animator) m_animator->updateMode = AnimatorUpdateMode::UnscaledTime;
            if (CanvasGroup* g = overlay()) g->gameObject().SetActive(true);
            // Between 3 and 4 there is room to slow down, for example 0.45 seconds at d = 3.6.
            // Nearer than that, time stops at once.
            if (d > 3)
                tweenScale(0, d * 0.125f);
            else
                Time::SetTimeScale(0);
            fadeOverlay(1, d / 10, false);
        }
        if (m_bTutorialArrowInRange) {
            // Control ignores this press, so the sound, the vibration and the dropping of stuck
            // arrows are done here, without a climb step.
            if (PressDown()) {
                if (m_animator) m_animator->updateMode = AnimatorUpdateMode::UnscaledTime;
                Sfx::PlayRandom("move", 2, 1);
                Velmor::Utilities::Vibrate(false);
                if (d > 2 && m_animator) m_animator->SetTrigger("up_start");
                BroadcastMessage(transform().GetChild(1) ? transform().GetChild(1)->gameObject() : gameObject(),
                                 "DetachFromShield", {}, SendMessageOptions::DontRequireReceiver);
            }
            co_await NextFrame();
            continue;
        }
        // Reached when no arrow is in range any more although the finger was never lifted, as
        // after the knight's death: time and overlay go back within half a second.
        if (bTimescaleChanged) {
            Tweens::KillById("timeScale");
            tweenScale(1, 0.5f);
            fadeOverlay(0, 0.5f, true);
        }
        // The unscaled mode lasts as long as an arrow is in range; the animator follows game time
        // again only from here.
        if (m_animator) m_animator->updateMode = AnimatorUpdateMode::Normal;
        bTimescaleChanged = false;
        co_await NextFrame();
    }
}
