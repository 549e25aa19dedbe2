#include "content/Knight.h"
#include "content/KnightFrame.h"
#include "content/KnightSkins.h"
#include "content/MeshKit.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/base/Log.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkeletonRenderer2D.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/UI.h"

namespace content {
namespace {

using namespace knight;

// ---- ragdoll ----
struct BoneBody {
    float mass;
    Vector3 colliderSize;
    Vector3 colliderCenter;
};
const BoneBody kBodies[] = {
    {3.0f, {0.32f, 0.18f, 0.22f}, {0, 0.02f, 0}},                     // hips
    {1.5f, {0.13f, kLegLength, 0.16f}, {0, -kLegLength * 0.5f, 0}},   // left leg
    {1.5f, {0.13f, kLegLength, 0.16f}, {0, -kLegLength * 0.5f, 0}},   // right leg
    {4.0f, {0.36f, 0.38f, 0.24f}, {0, 0.18f, 0}},                     // chest
    {2.0f, {0.36f, kHelmetHeight, 0.34f}, {0, kHelmetHeight * 0.5f, 0}},  // head
    {1.0f, {0.11f, kArmLength, 0.12f}, {0, -kArmLength * 0.45f, 0}},  // left arm
    {1.0f, {0.11f, kArmLength, 0.12f}, {0, -kArmLength * 0.45f, 0}},  // right arm
};
constexpr float kBoneAngularDrag = 0.6f;
constexpr float kShieldMass = 1.5f;



MeshPtr Box(Vector3 size, Color c) { return MeshBuilder::Box(size, c); }

GameObject& Bone(GameObject& parent, const char* name, Vector3 pos) {
    GameObject& g = parent.CreateChild(name);
    g.transform().SetLocalPosition(pos);
    g.SetLayer(Layers::Player);
    g.SetTag("Player");
    return g;
}

Rigidbody& AddBoneBody(GameObject& bone, KnightBone which) {
    const BoneBody& b = kBodies[static_cast<int>(which)];
    BoxCollider& box = bone.AddComponent<BoxCollider>();
    box.SetSize(b.colliderSize);
    box.SetCenter(b.colliderCenter);
    Rigidbody& rb = bone.AddComponent<Rigidbody>();
    rb.SetMass(b.mass);
    rb.SetAngularDrag(kBoneAngularDrag);
    rb.SetIsKinematic(true);  // the animator drives him while he lives
    return rb;
}

// A ragdoll joint at the bone's own pivot, tied to its parent bone's body.
void Tie(GameObject& bone, Rigidbody& parent, Vector3 axis, float swing1, float swing2, float twist) {
    ConeTwistJoint& j = bone.AddComponent<ConeTwistJoint>();
    j.SetConnectedBody(&parent);
    j.SetAnchor(Vector3(0));
    j.SetAxis(axis);
    j.SetSwingAxis(Vector3(1, 0, 0));
    j.SetLimits(swing1, swing2, twist);
}

// ---- meshes, each in its bone's space (the wardrobe holds the body's and the shield's) ----
MeshPtr SwordMesh() {
    return Join({{Box({0.05f, 0.08f, 0.05f}, kBelt), At({0, 0, 0})},
                 {Box({0.18f, 0.035f, 0.06f}, kGold), At({0, -0.055f, 0})},
                 {Box({0.06f, 0.42f, 0.02f}, kBlade), At({0, -0.28f, 0})},
                 {Box({0.04f, 0.05f, 0.02f}, kBlade), At({0, -0.5f, 0}, {0, 0, 45})},
                 {Box({0.05f, 0.05f, 0.05f}, kGold), At({0, 0.055f, 0})}},
                "Sword");
}

// ---- poses and clips ----
// Paths from the knight's object, where the animator sits.
constexpr const char* kRig = "Rig";
constexpr const char* kHips = "Rig/Hips";
constexpr const char* kLegL = "Rig/Hips/LegL";
constexpr const char* kLegR = "Rig/Hips/LegR";
constexpr const char* kChest = "Rig/Hips/Chest";
constexpr const char* kHead = "Rig/Hips/Chest/Head";
constexpr const char* kArmL = "Rig/Hips/Chest/ArmL";
constexpr const char* kHandL = "Rig/Hips/Chest/ArmL/HandL";
constexpr const char* kArmR = "Rig/Hips/Chest/ArmR";
constexpr const char* kHandR = "Rig/Hips/Chest/ArmR/HandR";

// Euler angles of every animated bone; the rig's yaw turns the whole figure.
struct Pose {
    Vector3 rig, hips, legL, legR, chest, head, armL, handL, armR, handR;
};

constexpr float kFaceLadder = -90;  // the rig's yaw that turns the figure to the knight's -x

// The shield over the helmet, tipped a little towards the camera so it reads as a face,
// the sword hand on a rung.
const Pose kGuard{{0, kFaceLadder, 0}, {0, 0, 0},     {-25, 0, 0}, {5, 0, 0},    {6, 0, 0},
                  {8, 0, 0},           {0, 0, 160},   {55, 0, 20},  {-125, 0, -5}, {60, 0, 0}};
// Climbing: the shield swung out and down beside him, a hand and a knee reaching up.
const Pose kClimbA{{0, kFaceLadder, 0}, {0, 0, 0},     {-60, 0, 0}, {8, 0, 0},     {10, 0, 0},
                   {-12, 0, 0},         {0, 0, -65},   {0, 0, 0},   {-165, 0, -5}, {40, 0, 0}};
const Pose kClimbB{{0, kFaceLadder, 0}, {0, 0, 0},     {8, 0, 0},   {-60, 0, 0},   {10, 0, 0},
                   {-12, 0, 0},         {0, 0, -60},   {0, 0, 0},   {-105, 0, -5}, {40, 0, 0}};
// Standing at the foot of the tower, turned to the camera, shield on his arm.
const Pose kIdle{{0, 0, 0},   {0, 0, 0},    {0, 0, 4},  {0, 0, -4},  {0, 0, 0},
                 {0, 0, 0},   {-15, 0, -8}, {-90, 0, 0}, {-20, 0, 12}, {-70, 0, 0}};
const Pose kIdleBreath{{0, 0, 0}, {0, 0, 0},    {0, 0, 4},  {0, 0, -4},  {3, 0, 0},
                       {-3, 0, 0}, {-18, 0, -8}, {-90, 0, 0}, {-24, 0, 12}, {-70, 0, 0}};
// The hop onto the ladder.
const Pose kCrouch{{0, -45, 0}, {0, 0, 0},    {-35, 0, 0}, {-20, 0, 0},  {18, 0, 0},
                   {-10, 0, 0}, {-30, 0, -20}, {-90, 0, 0}, {-60, 0, 10}, {-40, 0, 0}};
// The kill: sword drawn back over the shoulder, then a sweep down across.
const Pose kSlashUp{{0, kFaceLadder, 0}, {0, 0, 0},     {-30, 0, 0}, {0, 0, 0},   {-8, 0, 0},
                    {-15, 0, 0},         {0, 0, -55},   {0, 0, 0},   {-170, 0, 30}, {60, 0, 0}};
const Pose kSlashDown{{0, kFaceLadder, 0}, {0, 0, 0},   {-30, 0, 0}, {0, 0, 0},    {18, 0, 0},
                      {5, 0, 0},           {0, 0, -55}, {0, 0, 0},   {-45, 0, -25}, {-30, 0, 0}};
// The clear: turned to the camera, sword up.
const Pose kCheer{{0, 0, 0},  {0, 0, 0},     {0, 0, 8},   {0, 0, -8},  {-4, 0, 0},
                  {-10, 0, 0}, {-20, 0, -25}, {-90, 0, 0}, {180, 0, 0}, {0, 0, 0}};

constexpr float kStepClipLength = 0.12f;
constexpr float kStartClipLength = 0.5f;
constexpr float kSlashClipLength = 0.4f;
constexpr float kCheerClipLength = 0.6f;

void Key(AnimationClip& c, float t, const Pose& p) {
    const std::pair<const char*, Vector3> bones[] = {{kRig, p.rig},   {kHips, p.hips},   {kLegL, p.legL}, {kLegR, p.legR},
                                                     {kChest, p.chest}, {kHead, p.head},   {kArmL, p.armL}, {kHandL, p.handL},
                                                     {kArmR, p.armR}, {kHandR, p.handR}};
    for (auto& [path, euler] : bones) c.RotationKey(path, t, euler, Interpolation::Smooth);
}

std::shared_ptr<AnimationClip> Clip(const char* name, float length, bool loop,
                                    std::initializer_list<std::pair<float, const Pose*>> keys) {
    auto c = std::make_shared<AnimationClip>(name, length, loop);
    for (auto& [t, pose] : keys) Key(*c, t, *pose);
    return c;
}

// A step: into the reach at once (the blend covers it), then the push up.
Pose Pushed(Pose p) {
    p.chest.x -= 6;
    p.legL.x = p.legL.x * 0.5f;
    p.legR.x = p.legR.x * 0.5f;
    return p;
}

// ---- the flame ----
constexpr int kFlameTongues = 3;

}  // namespace

KnightFigure BuildKnightFigure(GameObject& knight) {
    KnightFigure f;
    GameObject& body = knight.CreateChild("Body");
    GameObject& rig = knight.CreateChild("Rig");
    rig.transform().SetLocalPosition({0, kHipHeight, 0});
    rig.transform().SetLocalEulerAngles({0, kFaceLadder, 0});
    f.body = &body;
    f.rig = &rig;

    // Bones, parents first so the ragdoll writes its poses top down.
    GameObject& hips = Bone(rig, "Hips", {0, 0, 0});
    GameObject& legL = Bone(hips, "LegL", {-kLegSpread, -0.04f, 0});
    GameObject& legR = Bone(hips, "LegR", {kLegSpread, -0.04f, 0});
    GameObject& chest = Bone(hips, "Chest", {0, kChestAboveHips, 0});
    GameObject& head = Bone(chest, "Head", {0, kNeckAboveChest, 0});
    GameObject& armL = Bone(chest, "ArmL", {-kShoulderSpread, kShoulderHeight, 0});
    GameObject& handL = Bone(armL, "HandL", {0, -kArmLength, 0});
    GameObject& armR = Bone(chest, "ArmR", {kShoulderSpread, kShoulderHeight, 0});
    GameObject& handR = Bone(armR, "HandR", {0, -kArmLength, 0});
    GameObject& headCenter = head.CreateChild("HeadCenter");
    headCenter.transform().SetLocalPosition({0, kHelmetHeight * 0.5f, 0});
    f.ragdollRoot = &hips.transform();
    f.head = &headCenter.transform();
    f.shieldJoint = &handL.transform();

    GameObject* bones[] = {&hips, &legL, &legR, &chest, &head, &armL, &armR};
    for (int i = 0; i < static_cast<int>(KnightBone::Count); ++i)
        f.bones.push_back(&AddBoneBody(*bones[i], static_cast<KnightBone>(i)));
    auto bodyOf = [&](KnightBone b) -> Rigidbody& { return *f.bones[static_cast<size_t>(b)]; };
    Tie(legL, bodyOf(KnightBone::Hips), {0, -1, 0}, 70, 25, 10);
    Tie(legR, bodyOf(KnightBone::Hips), {0, -1, 0}, 70, 25, 10);
    Tie(chest, bodyOf(KnightBone::Hips), {0, 1, 0}, 25, 20, 15);
    Tie(head, bodyOf(KnightBone::Chest), {0, 1, 0}, 30, 30, 25);
    Tie(armL, bodyOf(KnightBone::Chest), {0, -1, 0}, 80, 80, 30);
    Tie(armR, bodyOf(KnightBone::Chest), {0, -1, 0}, 80, 80, 30);

    // The shield: its mesh and collider on its own object (projectiles that stick become
    // its children, and the first one must find none there).
    GameObject& shield = handL.CreateChild("Shield");
    shield.SetLayer(Layers::Player);
    shield.SetTag("Shield");
    shield.AddComponent<MeshFilter>().mesh = KnightShieldSkins()[0];
    shield.AddComponent<MeshRenderer>().SetSharedMaterial(KnightDefaultMaterial());
    BoxCollider& shieldBox = shield.AddComponent<BoxCollider>();
    shieldBox.SetSize({kShieldRadius * 1.85f, kShieldThickness, kShieldRadius * 1.85f});
    shieldBox.SetCenter({0, -kShieldBeyondHand, 0});
    Rigidbody& shieldBody = shield.AddComponent<Rigidbody>();
    shieldBody.SetMass(kShieldMass);
    shieldBody.SetAngularDrag(kBoneAngularDrag);
    shieldBody.SetIsKinematic(true);
    f.shield = &shield.transform();

    GameObject& sword = handR.CreateChild("Sword");
    sword.AddComponent<MeshFilter>().mesh = SwordMesh();
    sword.AddComponent<MeshRenderer>().SetSharedMaterial(KnightDefaultMaterial());
    f.sword = &sword.transform();

    // The two skinned meshes the fever recolours, dressed in the first skin: the body at
    // child 0, the head at child 1 (the skins put theirs there).
    const std::vector<Transform*> rigBones{&hips.transform(), &legL.transform(), &legR.transform(), &chest.transform(),
                                           &head.transform(), &armL.transform(), &armR.transform()};
    auto skin = [&](const char* name, const SkinnedMeshPtr& mesh) -> SkinnedMeshRenderer& {
        GameObject& g = body.CreateChild(name);
        g.AddComponent<MeshFilter>();
        auto& s = g.AddComponent<SkinnedMeshRenderer>();
        s.SetSharedMaterial(KnightDefaultMaterial());
        s.SetBones(rigBones);
        if (Status st = s.SetSharedMesh(mesh); !st) Log::Error("Knight: {}", st.error());
        f.skins.push_back(&s);
        return s;
    };
    SkinnedMeshRenderer& bodySkin = skin("Body", KnightBodySkins()[0]);
    SkinnedMeshRenderer& headSkin = skin("Head", KnightHeadSkins()[0]);

    Animator& animator = knight.AddComponent<Animator>();
    animator.SetController(KnightController());
    f.animator = &animator;
    bodySkin.Bake(true);
    headSkin.Bake(true);
    return f;
}

AnimatorControllerPtr KnightController() {
    static const AnimatorControllerPtr kController = [] {
        auto c = std::make_shared<AnimatorController>();
        for (const char* t : {"idle", "start", "up_start", "up_end", "attack", "end"}) c->AddTrigger(t);

        c->AddState("idle", Clip("idle", 1.6f, true, {{0, &kIdle}, {0.8f, &kIdleBreath}, {1.6f, &kIdle}}));
        auto start = Clip("start", kStartClipLength, false, {{0, &kIdle}, {0.2f, &kCrouch}, {kStartClipLength, &kGuard}});
        start->AddEvent(kStartClipLength * 0.9f, "ShieldOn");  // the sparkle as the shield first goes up
        c->AddState("start", start);
        const Pose guardBreath = [] {
            Pose p = kGuard;
            p.chest.x += 3;
            p.legL.x -= 4;
            return p;
        }();
        c->AddState("guard", Clip("guard", 1.0f, true, {{0, &kGuard}, {0.5f, &guardBreath}, {1.0f, &kGuard}}));
        const Pose pushA = Pushed(kClimbA), pushB = Pushed(kClimbB);
        c->AddState("up_a", Clip("up_a", kStepClipLength, false, {{0, &kClimbA}, {kStepClipLength, &pushA}}));
        c->AddState("up_b", Clip("up_b", kStepClipLength, false, {{0, &kClimbB}, {kStepClipLength, &pushB}}));
        c->AddState("attack", Clip("attack", kSlashClipLength, false, {{0, &kSlashUp}, {0.1f, &kSlashDown}, {kSlashClipLength, &kSlashDown}}));
        auto cheer = Clip("end", kCheerClipLength, false, {{0, &kGuard}, {0.25f, &kCrouch}, {kCheerClipLength, &kCheer}});
        c->AddState("end", cheer);

        // A press lowers the shield at once; steps alternate hands and knees. Added before
        // the release so that a press and a release in one frame end with the shield up.
        c->AddAnyStateTransition("up_a").If("up_start").Duration(kKnightStepBlend);
        c->AddTransition("up_a", "up_b").If("up_start").Duration(kKnightStepBlend);
        // Every trigger below is used up even when it finds its state already playing, so
        // none lingers to cut a later step short.
        c->AddAnyStateTransition("guard").If("up_end").Duration(kKnightGuardBlend).ToSelf();
        c->AddAnyStateTransition("attack").If("attack").Duration(0.04f).ToSelf();
        c->AddAnyStateTransition("end").If("end").Duration(0.1f).ToSelf();
        c->AddAnyStateTransition("idle").If("idle").Duration(0.1f).ToSelf();
        c->AddTransition("idle", "start").If("start").Duration(0.05f);
        c->AddTransition("start", "guard").ExitTime(1).Duration(0.1f);
        c->AddTransition("attack", "guard").ExitTime(1).Duration(0.1f);
        return AnimatorControllerPtr(c);
    }();
    return kController;
}

MaterialPtr KnightDefaultMaterial() {
    static const MaterialPtr m = MakeMaterial(Color::White(), Shading::Lit, "Knight");
    return m;
}

MaterialPtr KnightFeverMaterial() {
    // Unlit and over-bright in blue: every colour of the figure turns to a glowing blue.
    static const MaterialPtr m = MakeMaterial(Color(0.45f, 0.8f, 2.4f), Shading::Unlit, "KnightFever");
    return m;
}

SkeletonData2DPtr FeverFlameSkeleton() {
    static const SkeletonData2DPtr kData = [] {
        auto d = std::make_shared<SkeletonData2D>();
        d->AddBone("root");
        // Three tongues rising round him, each a stack of diamonds, pale at the core.
        const float x[kFlameTongues] = {-0.38f, 0.0f, 0.38f};
        const float h[kFlameTongues] = {0.95f, 1.5f, 0.95f};
        for (int i = 0; i < kFlameTongues; ++i) {
            std::string name = "tongue" + std::to_string(i);
            d->AddBone(name, "root", {x[i], 0}, (1 - i) * 10.0f);
            for (int k = 0; k < 3; ++k) {
                const float at = h[i] * (0.25f + 0.3f * static_cast<float>(k)), size = 0.42f - 0.1f * static_cast<float>(k);
                d->AddAttachment({name + "_outer" + std::to_string(k), i + 1, {0, at}, 45, {size, size}, Color(0.3f, 0.55f, 1.0f, 0.45f)});
            }
            d->AddAttachment({name + "_core", i + 1, {0, h[i] * 0.35f}, 45, {0.16f, 0.16f}, Color(0.85f, 0.95f, 1.0f, 0.6f)});
        }
        // No fever: the tongues shrunk away.
        Animation2D& off = d->AddAnimation("fever_0", 1.0f);
        for (int i = 1; i <= kFlameTongues; ++i) off.ScaleKey(i, 0, {0, 0});
        // The flare-up: the tongues leap past their size and settle.
        Animation2D& up = d->AddAnimation("fever_0to1", 0.4f);
        for (int i = 1; i <= kFlameTongues; ++i)
            up.ScaleKey(i, 0, {0, 0}).ScaleKey(i, 0.25f, {1.5f, 1.8f}, Interpolation::Smooth).ScaleKey(i, 0.4f, {1, 1});
        // The fever: a flicker, each tongue out of step with the next.
        Animation2D& on = d->AddAnimation("fever_1", 0.6f);
        for (int i = 1; i <= kFlameTongues; ++i) {
            float phase = 0.2f * static_cast<float>(i - 1);
            on.ScaleKey(i, 0, {1, 1}).ScaleKey(i, 0.1f + phase, {0.85f, 1.25f}, Interpolation::Smooth).ScaleKey(i, 0.6f, {1, 1});
            on.RotateKey(i, 0, 0).RotateKey(i, 0.3f, i == 2 ? -6.0f : 8.0f, Interpolation::Smooth).RotateKey(i, 0.6f, 0);
        }
        return SkeletonData2DPtr(d);
    }();
    return kData;
}

namespace {

ParticleSystem& Effect(GameObject& parent, const char* name, Vector3 localPos) {
    GameObject& g = parent.CreateChild(name);
    g.transform().SetLocalPosition(localPos);
    ParticleSystem& p = g.AddComponent<ParticleSystem>();
    p.playOnAwake = false;
    p.loop = false;
    p.rateOverTime = 0;
    p.simulationSpace = SimulationSpace::World;  // left where they burst as the knight moves on
    p.sortingOrder = 20;                         // over the tower and the knight
    return p;
}

void Burst(ParticleSystem& p, int count, MinMax life, MinMax speed, MinMax size, Color color, EmitShape shape,
           float radius, float gravity = 0) {
    p.bursts = {{0, count}};
    p.duration = life.max + 0.05f;
    p.startLifetime = life;
    p.startSpeed = speed;
    p.startSize = size;
    p.startColor = color;
    p.shape = shape;
    p.shapeRadius = radius;
    p.gravityModifier = gravity;
    p.colorOverLifetime = {{0, Color::White()}, {0.7f, Color::White()}, {1, Color(1, 1, 1, 0)}};
    p.sizeOverLifetime = {{0, 1}, {1, 0.3f}};
}

}  // namespace

KnightEffects BuildKnightEffects(GameObject& knight) {
    KnightEffects e;
    e.dash = &Effect(knight, "DashParticle", {0, 0.05f, 0});
    Burst(*e.dash, 6, {0.25f, 0.4f}, {0.6f, 1.4f}, {0.1f, 0.18f}, Color(0.95f, 0.93f, 0.88f, 0.9f), EmitShape::Circle, 0.15f);

    e.sword = &Effect(knight, "SwordParticle", {0, 0, 0});
    Burst(*e.sword, 18, {0.2f, 0.35f}, {3.0f, 5.5f}, {0.08f, 0.16f}, Color(1, 0.97f, 0.7f), EmitShape::Circle, 0.3f);
    e.sword->colorOverLifetime = {{0, Color::White()}, {0.5f, Color(1, 0.8f, 0.3f, 1)}, {1, Color(1, 0.5f, 0.2f, 0)}};

    // By projectile kind: wooden splinters, barrel staves, smoke and sparks of a ball.
    ParticleSystem& arrow = Effect(knight, "BlockArrowParticle", {0, 0, 0});
    Burst(arrow, 8, {0.2f, 0.35f}, {1.5f, 3.0f}, {0.05f, 0.1f}, Color(1, 0.95f, 0.75f), EmitShape::Sphere, 0.05f, 0.6f);
    ParticleSystem& barrel = Effect(knight, "BlockBarrelParticle", {0, 0, 0});
    Burst(barrel, 12, {0.4f, 0.6f}, {2.0f, 3.5f}, {0.1f, 0.18f}, Color(0.62f, 0.4f, 0.22f), EmitShape::Sphere, 0.15f, 1.2f);
    ParticleSystem& cannon = Effect(knight, "BlockCannonParticle", {0, 0, 0});
    Burst(cannon, 16, {0.35f, 0.6f}, {1.0f, 3.0f}, {0.12f, 0.26f}, Color(0.55f, 0.55f, 0.6f, 0.9f), EmitShape::Sphere, 0.1f);
    cannon.colorOverLifetime = {{0, Color(1, 0.75f, 0.3f, 1)}, {0.3f, Color::White()}, {1, Color(1, 1, 1, 0)}};
    e.block = {&arrow, &barrel, &cannon};

    // Stars over the helmet while stunned: the object is switched on and off by the knight.
    e.stun = &Effect(knight, "StunParticle", {0, kHipHeight + kChestAboveHips + kNeckAboveChest + kHelmetHeight + 0.15f, 0});
    e.stun->loop = true;
    e.stun->playOnAwake = true;
    e.stun->duration = 1;
    e.stun->rateOverTime = 8;
    e.stun->simulationSpace = SimulationSpace::Local;
    e.stun->startLifetime = {0.5f, 0.7f};
    e.stun->startSpeed = {0.2f, 0.4f};
    e.stun->startSize = {0.08f, 0.12f};
    e.stun->startColor = Color(1, 0.92f, 0.3f);
    e.stun->shape = EmitShape::Circle;
    e.stun->shapeRadius = 0.22f;
    e.stun->colorOverLifetime = {{0, Color::White()}, {0.8f, Color::White()}, {1, Color(1, 1, 1, 0)}};
    e.stun->gameObject().SetActive(false);

    e.shieldOn = &Effect(knight, "ShieldOnParticle", {-0.175f, 1.2f, -0.175f});
    Burst(*e.shieldOn, 12, {0.25f, 0.4f}, {1.0f, 2.0f}, {0.06f, 0.12f}, Color(0.7f, 0.9f, 1.0f), EmitShape::Circle, 0.2f);

    e.trapBroken = &Effect(knight, "TrapBrokenParticle", {0, 0, 0});
    Burst(*e.trapBroken, 16, {0.5f, 0.8f}, {2.0f, 4.0f}, {0.1f, 0.2f}, Color(0.5f, 0.46f, 0.42f), EmitShape::Sphere, 0.2f, 1.5f);

    // The fever flame round him, starting in its no-fever loop (nothing shows).
    GameObject& flame = knight.CreateChild("FeverFlame");
    flame.transform().SetLocalPosition({0, 0.1f, 0});
    SkeletonAnimation2D& skel = flame.AddComponent<SkeletonAnimation2D>();
    skel.SetSkeletonData(FeverFlameSkeleton());
    skel.SetAnimation(0, "fever_0", true);
    flame.AddComponent<MeshFilter>();
    SkeletonRenderer2D& flameDraw = flame.AddComponent<SkeletonRenderer2D>();
    static const MaterialPtr kFlameMat = [] {
        MaterialPtr m = MakeMaterial(Color::White(), Shading::Unlit, "FeverFlame");
        m->doubleSided = true;  // the knight turns; the flat flame shows from either side
        return m;
    }();
    flameDraw.SetSharedMaterial(kFlameMat);
    flameDraw.sortingOrder = 5;  // a glow over the figure
    e.feverFlame = &skel;
    return e;
}

CanvasGroup& BuildArrowTutorialOverlay(GameObject& parent) {
    GameObject& root = parent.CreateChild("ArrowTutorialCanvas");
    root.AddComponent<Canvas>();  // its order is the scene's: over the run, under the end panels
    CanvasGroup& group = root.AddComponent<CanvasGroup>();
    group.alpha = 0;
    group.blocksRaycasts = false;  // the release must reach the game

    GameObject& dim = UI::CreateElement(root, "Dim");
    dim.GetComponent<RectTransform>()->Stretch();
    Image& dimImage = dim.AddComponent<Image>();
    dimImage.color = Color(0, 0, 0, 0.55f);
    dimImage.raycastTarget = false;

    GameObject& band = UI::CreateElement(root, "HintBand");
    RectTransform& bandRt = *band.GetComponent<RectTransform>();
    bandRt.anchorMin = {0, 0.5f};
    bandRt.anchorMax = {1, 0.5f};
    bandRt.sizeDelta = {0, 200};
    bandRt.anchoredPosition = {0, -260};
    Image& bandImage = band.AddComponent<Image>();
    bandImage.color = Color(0.1f, 0.16f, 0.32f, 0.85f);
    bandImage.raycastTarget = false;

    GameObject& hint = UI::CreateElement(band, "Hint");
    hint.GetComponent<RectTransform>()->Stretch();
    Text& text = hint.AddComponent<Text>();
    text.text = "松开手指，举起盾牌！\n挡住飞来的箭";
    text.fontSize = 52;
    text.color = Color(1, 0.95f, 0.6f);
    text.raycastTarget = false;
    hint.AddComponent<Outline>().effectColor = Color(0, 0, 0, 0.8f);

    root.SetActive(false);
    return group;
}

}  // namespace content
