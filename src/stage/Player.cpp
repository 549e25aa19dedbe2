#include "stage/Player.h"

// Placeholder bodies so the game links while the knight is written; replaced before
// this lands.
void Player::GameStart(bool) {}
void Player::KillEnemy(GameObject&, bool) {}
void Player::FootHoldActivate() {}
void Player::FootholdMove(bool) {}
void Player::Block(Vector3, float, ENEMY_CATEGORY) {}
void Player::HitProjectile(Vector3, float, ENEMY_CATEGORY, bool) {}
void Player::Clear() {}
void Player::Dead() {}
void Player::Revive() {}
void Player::Reset() {}
void Player::ShieldOn() {}
void Player::RemapReferences(const CloneMap&) {}
void Player::Awake() {}
Routine Player::WaitForStartAnimation() { co_return; }
Routine Player::Control() { co_return; }
Routine Player::MovingLadderCheck() { co_return; }
Routine Player::Dash(float) { co_return; }
Routine Player::Hold() { co_return; }
Routine Player::StunParticle(float) { co_return; }
Routine Player::Fever() { co_return; }
Routine Player::FeverFlameAnimation() { co_return; }
Routine Player::KillEffect(Handle<GameObject>, bool) { co_return; }
Routine Player::TutorialArrowDistanceCheck() { co_return; }
void Player::LogPattern(const char*) {}
void Player::ResetBones() {}
