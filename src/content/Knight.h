#pragma once
// The knight as a low-poly figure on bones: two skinned meshes (his body and his head)
// that follow the rig, a sword in the right hand and a round shield on the left hand,
// colliders and kinematic bone bodies joined as a ragdoll, his animator and clips, his
// effects, the fever look and flame, and the arrow tutorial overlay.
//
// Knight frame: he stands on y = 0. The figure is modelled facing +z inside the rig,
// and the clips turn the rig: in the idle and clear poses he faces the knight's +z, while
// climbing (and guarding) he faces the knight's -x, which at the climbing yaws (135 on the
// left face, 45 on the right) is straight into the ladder.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/Skeleton2D.h"

class ParticleSystem;
class Rigidbody;
class CanvasGroup;
class SkinnedMeshRenderer;

namespace content {

// The bone bodies, in the order the knight keeps them (element 3 takes a body hit's push).
enum class KnightBone { Hips, LegL, LegR, Chest, Head, ArmL, ArmR, Count };

struct KnightFigure {
    GameObject* body = nullptr;             // child 0: the skinned meshes
    std::vector<SkinnedMeshRenderer*> skins;  // children 0 and 1 of body: the body, the head
    GameObject* rig = nullptr;              // child 1
    Transform* ragdollRoot = nullptr;       // child 0 of the rig: the hips
    Transform* head = nullptr;              // the head's centre, where enemies aim
    Transform* shieldJoint = nullptr;       // the left hand
    Transform* shield = nullptr;            // on the hand, local pose identity
    Transform* sword = nullptr;
    std::vector<Rigidbody*> bones;          // by KnightBone, kinematic
    Animator* animator = nullptr;           // on the knight's own object
};

// Builds children 0 (body) and 1 (rig) under the knight's object and his animator on it.
// Bodies, colliders and meshes of the body carry the tag "Player", the shield's the tag
// "Shield"; all lie on the layer "Player".
KnightFigure BuildKnightFigure(GameObject& knight);

// The controller: state "idle" (default) and the triggers "idle", "start", "up_start",
// "up_end", "attack" and "end".
AnimatorControllerPtr KnightController();

// Clip timing that the game's feel depends on (seconds).
inline constexpr float kKnightGuardBlend = 0.06f;  // release to shield up
inline constexpr float kKnightStepBlend = 0.04f;   // press to shield aside

MaterialPtr KnightDefaultMaterial();
MaterialPtr KnightFeverMaterial();  // the fever's bright blue glow

// The fever flame's skeleton: animations "fever_0" (no fever), "fever_0to1" (the flare-up)
// and "fever_1" (the fever); the game plays the first and the last looping.
SkeletonData2DPtr FeverFlameSkeleton();

struct KnightEffects {
    ParticleSystem* dash = nullptr;          // a puff at the feet, at every step
    ParticleSystem* sword = nullptr;         // the kill slash
    std::vector<ParticleSystem*> block;      // arrow, barrel, cannon ball hits
    ParticleSystem* stun = nullptr;          // stars; its object active only while stunned
    ParticleSystem* shieldOn = nullptr;
    ParticleSystem* trapBroken = nullptr;    // debris
    SkeletonAnimation2D* feverFlame = nullptr;
};
// Adds the effects as children of the knight (after his body and rig).
KnightEffects BuildKnightEffects(GameObject& knight);

// The arrow tutorial's overlay: a canvas over the screen with a dimmed backdrop and the
// hint to let go; its object starts inactive and fully transparent.
CanvasGroup& BuildArrowTutorialOverlay(GameObject& parent);

}  // namespace content
