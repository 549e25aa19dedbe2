/*
 * Builds three kinds of enemy from boxes, cones and cylinders hung on a small bone hierarchy, and
 * makes the animation controller that moves them. BuildEnemyFigure raises legs and spine with
 * Trunk, adds head and arms with HeadAndArms, then attaches the gear of the kind and returns
 * pointers into the finished hierarchy. EnemyAnimator turns two of those bones, the spine and the
 * right arm, by name path, so the bone names and resting angles used in building must agree with
 * those in the clips. Controllers are cached by kind, and the figures share one material.
 */
#include "content/Enemies.h"
#include "content/MeshKit.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/MeshRenderer.h"

namespace content {
namespace {

struct Look {
    // The three palettes below leave this out, so they all take this default; a palette that names
    // a skin would change both the face and the hands.
    Color skin{0.96f, 0.78f, 0.62f};
    Color body, trim, legs, hat;
};


// Hangs a drawable child on a bone or on the root. The mesh is changed in place, so a caller that
// wants to use one shape twice passes copies, as the arms do. The mesh must not be null.
GameObject& Part(GameObject& parent, const std::string& name, MeshPtr mesh, Vector3 pos, Vector3 euler = {0, 0, 0}) {
    GameObject& g = parent.CreateChild(name);
    g.transform().SetLocalPosition(pos);
    g.transform().SetLocalEulerAngles(euler);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    // The pointer is given away here, so the recalculation has to come before it.
    g.AddComponent<MeshFilter>().mesh = std::move(mesh);
    // The colours live in the meshes: one plain material serves every part.
    static const MaterialPtr kFigure = MakeMaterial(Color::White(), Shading::Lit, "EnemyFigure");
    // The material is shared by the parts of all figures: changing it through one enemy would show
    // on the others. Colour belongs in the mesh.
    g.AddComponent<MeshRenderer>().SetSharedMaterial(kFigure);
    return g;
}

// A joint with nothing to draw. Parts and further bones placed under it turn about its origin, so
// its position is the pivot.
GameObject& Bone(GameObject& parent, const std::string& name, Vector3 pos, Vector3 euler = {0, 0, 0}) {
    GameObject& g = parent.CreateChild(name);
    g.transform().SetLocalPosition(pos);
    g.transform().SetLocalEulerAngles(euler);
    return g;
}


// Legs, hips and spine of a figure of the given build; returns the spine bone.
GameObject& Trunk(GameObject& root, const Look& l, float width, float height) {
    // The hip height matches the leg length: the shoe is centred 0.5 below the hips and is 0.12
    // high, so its sole lies at 0.55 - 0.56, about y = 0. Neither build factor changes this;
    // height stretches the torso alone.
    GameObject& hips = Bone(root, "Hips", {0, 0.55f, 0});
    // The leg boxes lie below their own origin, so each leg hangs from the hip. The sign of x
    // picks the name: the left side is -x, as with the arms.
    for (float x : {-0.14f * width, 0.14f * width})
        Part(hips, x < 0 ? "LegL" : "LegR", Join({{MeshBuilder::Box({0.2f * width, 0.55f, 0.24f}, l.legs), At({0, -0.27f, 0})},
                                                 {MeshBuilder::Box({0.24f * width, 0.12f, 0.34f}, Color(0.3f, 0.22f, 0.16f)), At({0, -0.5f, 0.04f})}},
                                                "Leg"),
             {x, 0, 0});
    // The 4 degree forward lean is also the rest angle in EnemyAnimator. If the two differ, the
    // figure jumps when its animation starts.
    GameObject& spine = Bone(hips, "Spine", {0, 0.05f, 0}, {4, 0, 0});
    Part(spine, "Torso",
         Join({{MeshBuilder::Box({0.5f * width, 0.55f * height, 0.34f * width}, l.body), At({0, 0.27f * height, 0})},
               {MeshBuilder::Box({0.54f * width, 0.1f, 0.38f * width}, l.trim), At({0, 0.04f, 0})}},
              "Torso"),
         {0, 0, 0});
    return spine;
}

// Hangs head and arms on the spine, so they follow its lean. The arm angles are the resting pose,
// and armR must equal what ArmRest gives for the kind. The returned rig holds plain pointers into
// the hierarchy and owns nothing.
EnemyRig HeadAndArms(GameObject& spine, const Look& l, float width, float height, MeshPtr hat, Vector3 armL, Vector3 armR) {
    EnemyRig rig;
    // The height of the torso box from Trunk, with the same factor 0.55. The head's centre sits
    // 0.2 above it, and as the head is 0.34 high a gap of about 0.03 is left for the neck.
    const float top = 0.55f * height;
    GameObject& head = Bone(spine, "Head", {0, top + 0.2f, 0});
    // Face, eyes and hat are joined into one mesh under the head bone, so hiding this one object
    // hides them together while the bone keeps its place. The eyes reach z = 0.175, just in front
    // of the face at 0.16, or they would be buried in it.
    GameObject& face = Part(head, "HeadMesh",
                            Join({{MeshBuilder::Box({0.34f, 0.34f, 0.32f}, l.skin), At({0, 0, 0})},
                                  {MeshBuilder::Box({0.06f, 0.06f, 0.02f}, Color(0.1f, 0.1f, 0.12f)), At({-0.08f, 0.03f, 0.165f})},
                                  {MeshBuilder::Box({0.06f, 0.06f, 0.02f}, Color(0.1f, 0.1f, 0.12f)), At({0.08f, 0.03f, 0.165f})},
                                  {hat, At({0, 0.2f, 0})}},
                                 "Head"),
                            {0, 0, 0});
    rig.head = &head.transform();
    rig.headMesh = &face.transform();
    // The shape hangs down from the shoulder at its origin. With that, a negative x angle lifts
    // the arm forwards: -90 is level, and -150 is up past the head.
    const MeshPtr arm = Join({{MeshBuilder::Box({0.14f, 0.5f, 0.16f}, l.body), At({0, -0.22f, 0})},
                              {MeshBuilder::Box({0.15f, 0.14f, 0.16f}, l.skin), At({0, -0.5f, 0})}},
                             "Arm");
    GameObject& left = Bone(spine, "ArmL", {-0.3f * width, top - 0.05f, 0}, armL);
    Part(left, "ArmMesh", std::make_shared<Mesh>(*arm), {0, 0, 0});
    GameObject& right = Bone(spine, "ArmR", {0.3f * width, top - 0.05f, 0}, armR);
    Part(right, "ArmMesh", std::make_shared<Mesh>(*arm), {0, 0, 0});
    // Placed at the end of the right arm, under its bone, so the throwing point moves with the
    // swing.
    rig.hand = &Bone(right, "Hand", {0, -0.52f, 0.05f}).transform();
    return rig;
}

}  // namespace

EnemyRig BuildEnemyFigure(GameObject& root, ENEMY_CATEGORY kind) {
    switch (kind) {
        case ENEMY_CATEGORY::BULKY: {
            // A broad brute holding a barrel over his shoulder.
            Look l{.body = {0.72f, 0.42f, 0.2f}, .trim = {0.35f, 0.25f, 0.18f}, .legs = {0.36f, 0.3f, 0.26f}, .hat = {0.55f, 0.55f, 0.6f}};
            GameObject& spine = Trunk(root, l, 1.45f, 1.05f);
            MeshPtr helmet = Join({{MeshBuilder::Box({0.38f, 0.14f, 0.36f}, l.hat), At({0, 0, 0})},
                                   {MeshBuilder::Cone(0.06f, 0.16f, 4, l.hat), At({0, 0.14f, 0})}},
                                  "Helmet");
            EnemyRig rig = HeadAndArms(spine, l, 1.45f, 1.05f, helmet, {0, 0, 20}, {-150, 0, -10});
            GameObject& hand = rig.hand->gameObject();
            // Parented to the hand, so the barrel goes along with the arm's animation. The hoops'
            // radius of 0.275 is a little over the 0.26 of the wood, which keeps them visible.
            Part(hand, "Barrel",
                 Join({{MeshBuilder::Cylinder(0.26f, 0.5f, 8, Color(0.62f, 0.4f, 0.22f)), At({0, 0, 0}, {0, 0, 90})},
                       {MeshBuilder::Cylinder(0.275f, 0.06f, 8, Color(0.3f, 0.3f, 0.34f)), At({0.16f, 0, 0}, {0, 0, 90})},
                       {MeshBuilder::Cylinder(0.275f, 0.06f, 8, Color(0.3f, 0.3f, 0.34f)), At({-0.16f, 0, 0}, {0, 0, 90})}},
                      "Barrel"),
                 {0, -0.1f, 0});
            return rig;
        }
        case ENEMY_CATEGORY::CANNON: {
            // A gunner behind a cannon on a wooden carriage.
            Look l{.body = {0.22f, 0.3f, 0.55f}, .trim = {0.85f, 0.7f, 0.25f}, .legs = {0.25f, 0.25f, 0.3f}, .hat = {0.15f, 0.15f, 0.2f}};
            GameObject& spine = Trunk(root, l, 1.0f, 0.95f);
            MeshPtr hat = Join({{MeshBuilder::Box({0.5f, 0.06f, 0.3f}, l.hat), At({0, -0.02f, 0})},
                                {MeshBuilder::Box({0.3f, 0.16f, 0.26f}, l.hat), At({0, 0.08f, 0})}},
                               "Tricorn");
            EnemyRig rig = HeadAndArms(spine, l, 1.0f, 0.95f, hat, {-50, 0, 10}, {-50, 0, -10});
            const Color wood(0.5f, 0.34f, 0.2f), iron(0.22f, 0.22f, 0.26f);
            // The gun's axis is tilted 80 degrees from upright, so it rises 10 degrees towards +z.
            // Half its length from the centre (y 0.5, z 0.2) leads to about (0.59, 0.69), where
            // the muzzle ring sits; move or tilt one and the other must follow. The wheels' centre
            // height equals their radius, so they touch the ground.
            MeshPtr cannon = Join({{MeshBuilder::Box({0.5f, 0.3f, 0.8f}, wood), At({0, 0.25f, 0})},
                                   {MeshBuilder::Cylinder(0.18f, 1.0f, 8, iron), At({0, 0.5f, 0.2f}, {80, 0, 0})},
                                   {MeshBuilder::Cylinder(0.22f, 0.12f, 8, iron), At({0, 0.59f, 0.7f}, {80, 0, 0})},
                                   {MeshBuilder::Cylinder(0.22f, 0.08f, 8, wood), At({-0.3f, 0.22f, -0.1f}, {0, 0, 90})},
                                   {MeshBuilder::Cylinder(0.22f, 0.08f, 8, wood), At({0.3f, 0.22f, -0.1f}, {0, 0, 90})}},
                                  "Cannon");
            // Attached to the root and not to a bone, so it stands still while the gunner moves.
            Part(root, "Cannon", cannon, {0, 0, 0.6f});
            return rig;
        }
        // Takes every value that is not one of the two cases above, as ArmRest does.
        default: {
            // A hooded archer with his bow half raised.
            Look l{.body = {0.3f, 0.58f, 0.3f}, .trim = {0.5f, 0.36f, 0.2f}, .legs = {0.42f, 0.34f, 0.24f}, .hat = {0.22f, 0.45f, 0.24f}};
            GameObject& spine = Trunk(root, l, 1.0f, 1.0f);
            Part(spine, "Quiver", Join({{MeshBuilder::Cylinder(0.09f, 0.5f, 6, l.trim), At({0, 0, 0})}}, "Quiver"),
                 {0.12f, 0.4f, -0.22f}, {0, 0, -25});
            MeshPtr hood = Join({{MeshBuilder::Cone(0.26f, 0.4f, 6, l.hat), At({0, 0.05f, -0.03f})}}, "Hood");
            EnemyRig rig = HeadAndArms(spine, l, 1.0f, 1.0f, hood, {-70, 0, 0}, {-40, 0, -15});
            // The rig only gives the right hand, so the left arm is looked up as a sibling of the
            // head. The result is used unchecked: the name must stay the one given in HeadAndArms.
            // The clips do not turn this arm, so the bow moves with the spine alone.
            GameObject& bowHand = rig.head->parent()->Find("ArmL")->gameObject();
            MeshPtr bow = Join({{MeshBuilder::Box({0.06f, 0.5f, 0.06f}, Color(0.55f, 0.36f, 0.18f)), At({0, 0.24f, 0.06f}, {-20, 0, 0})},
                                {MeshBuilder::Box({0.06f, 0.5f, 0.06f}, Color(0.55f, 0.36f, 0.18f)), At({0, -0.24f, 0.06f}, {20, 0, 0})},
                                {MeshBuilder::Box({0.015f, 0.9f, 0.015f}, Color(0.95f, 0.95f, 0.9f)), At({0, 0, -0.02f})}},
                               "Bow");
            Part(bowHand, "Bow", bow, {0, -0.52f, 0.02f}, {70, 0, 0});
            return rig;
        }
    }
}

namespace {
// The throwing arm's pose at rest, by kind, as the figure is built.
Vector3 ArmRest(ENEMY_CATEGORY kind) {
    // These angles repeat the last argument of each HeadAndArms call in BuildEnemyFigure; change
    // them in pairs.
    switch (kind) {
        case ENEMY_CATEGORY::BULKY: return {-150, 0, -10};
        case ENEMY_CATEGORY::CANNON: return {-50, 0, -10};
        default: return {-40, 0, -15};
    }
}
// The paths start at the child of the figure's root, so they break if a bone is renamed or moved
// under another parent.
constexpr const char* kArm = "Hips/Spine/ArmR";
constexpr const char* kSpine = "Hips/Spine";
}  // namespace

AnimatorControllerPtr EnemyAnimator(ENEMY_CATEGORY kind) {
    static AnimatorControllerPtr s_cache[static_cast<int>(ENEMY_CATEGORY::END)];
    const int k = static_cast<int>(kind);
    // Must come before the cache is indexed: END itself and values outside the range get a null
    // controller.
    if (k < 0 || k >= static_cast<int>(ENEMY_CATEGORY::END)) return nullptr;
    if (s_cache[k]) return s_cache[k];
    const Vector3 arm = ArmRest(kind);
    const Vector3 spine(4, 0, 0);
    // The swing covers 90 degrees, from 35 behind rest to 55 past it. For BULKY, resting at -150,
    // it runs from -185, just behind upright, to -95, nearly level in front.
    const Vector3 windUp = arm + Vector3(-35, 0, 0);
    const Vector3 thrown = arm + Vector3(55, 0, 0);

    auto idle = std::make_shared<AnimationClip>("idle", 1.6f, true);
    // First and last keys are equal, so the loop closes without a jump.
    idle->RotationKey(kSpine, 0, spine, Interpolation::Smooth)
        .RotationKey(kSpine, 0.8f, spine + Vector3(3, 0, 0), Interpolation::Smooth)
        .RotationKey(kSpine, 1.6f, spine, Interpolation::Smooth)
        .RotationKey(kArm, 0, arm, Interpolation::Smooth)
        .RotationKey(kArm, 0.8f, arm + Vector3(-4, 0, 0), Interpolation::Smooth)
        .RotationKey(kArm, 1.6f, arm, Interpolation::Smooth);
    // One second long: "readySpeed" = factor / wait stretches it over the wait.
    auto ready = std::make_shared<AnimationClip>("ready", 1.0f, false);
    // Ends in exactly the pose in which the attack clip begins, spine leaning back and arm wound
    // up, so the throw carries on from it.
    ready->RotationKey(kSpine, 0, spine).RotationKey(kSpine, 1.0f, spine + Vector3(-8, 0, 0), Interpolation::Smooth)
        .RotationKey(kArm, 0, arm).RotationKey(kArm, 1.0f, windUp, Interpolation::Smooth);
    auto attack = std::make_shared<AnimationClip>("attack", 0.5f, false);
    // The Fire event shares its time with the keys of the thrown pose, so the missile leaves as
    // the arm gets there. The remaining 0.35 seconds bring spine and arm back to the rest pose
    // where idle starts. kEnemyThrowTime must stay between 0 and 0.5 to keep the keys in order.
    attack->RotationKey(kSpine, 0, spine + Vector3(-8, 0, 0))
        .RotationKey(kSpine, kEnemyThrowTime, spine + Vector3(10, 0, 0))
        .RotationKey(kSpine, 0.5f, spine, Interpolation::Smooth)
        .RotationKey(kArm, 0, windUp)
        .RotationKey(kArm, kEnemyThrowTime, thrown)
        .RotationKey(kArm, 0.5f, arm, Interpolation::Smooth)
        .AddEvent(kEnemyThrowTime, "Fire");

    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("ready");
    c->AddTrigger("attack");
    c->AddTrigger("idle");
    // At 1 the wind-up takes its plain second; 0.5 makes it last two.
    c->AddFloat("readySpeed", 1);
    c->AddState("idle", idle);
    c->AddState("ready", ready).SpeedParameter("readySpeed");
    c->AddState("attack", attack);
    // These three start from whatever state is playing, so a new trigger can cut a wind-up or a
    // throw short. A throw cut off before its event time does not reach Fire.
    c->AddAnyStateTransition("ready").If("ready").Duration(0.1f);
    c->AddAnyStateTransition("attack").If("attack").Duration(0.05f);
    c->AddAnyStateTransition("idle").If("idle").Duration(0.15f);
    // Attack returns to idle by itself, without a trigger. Ready has no such way out and stays
    // until a trigger comes.
    c->AddTransition("attack", "idle").ExitTime(1.0f).Duration(0.15f);
    s_cache[k] = c;
    return c;
}

}  // namespace content
