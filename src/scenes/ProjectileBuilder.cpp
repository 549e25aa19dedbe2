/*
 * Turns an enemy kind into a ready projectile template and prepares the master scene's holders for
 * projectiles. MakeProjectileTemplate picks one tuning row, then adds mesh, tip, trails, body, a
 * collider for some kinds, and last the Projectile component that receives the row's knock-back
 * and stickiness. AddProjectileHolders works on its own, sharing no state with it. In both results
 * the children are known by index, so the order of the CreateChild calls must stay.
 */
#include "scenes/ProjectileBuilder.h"

#include "content/Projectiles.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "stage/Projectile.h"

namespace scenes {
namespace {

// ---- tuning ----
struct ProjectileTuning {
    const char* name;
    float mass;       // the launch impulse is the enemy's speed x this: every kind leaves at that speed
    float knockBack;  // how far a blocked hit sinks the knight; 3 or more also stuns
    // True for the arrow alone, which is also the kind built without a collider; change the two
    // together.
    bool sticky;
    float trailWidth;
    Vector3 trailA, trailB;  // the two trails' places on the projectile
    Color trailColor;
};
const ProjectileTuning kArrow{"Arrow", 1.0f, 0.5f, true, 0.05f, {0, 0.02f, -0.3f}, {0, -0.02f, -0.3f}, {1, 1, 1, 0.8f}};
const ProjectileTuning kBarrel{"Barrel", 3.0f, 2.0f, false, 0.18f, {0.2f, 0, 0}, {-0.2f, 0, 0}, {0.95f, 0.85f, 0.6f, 0.6f}};
// The one row whose knockBack reaches the stun threshold of 3; the barrel's 2.0 stays below it.
const ProjectileTuning kCannonBall{"CannonBall", 5.0f, 3.0f, false, 0.2f, {0.08f, 0, 0}, {-0.08f, 0, 0}, {0.55f, 0.55f, 0.6f, 0.7f}};
constexpr float kTrailTime = 0.25f;
constexpr int kTrailSortingOrder = 10;

void AddTrail(GameObject& parent, const char* name, Vector3 at, const ProjectileTuning& t) {
    GameObject& g = parent.CreateChild(name);
    g.transform().SetLocalPosition(at);
    TrailRenderer& trail = g.AddComponent<TrailRenderer>();
    trail.time = kTrailTime;
    trail.startWidth = t.trailWidth;
    trail.endWidth = 0;
    trail.minVertexDistance = 0.05f;
    // Both keys share one hue and just the alpha falls, for the arrow from 0.8 to 0, so the tail
    // fades without changing colour.
    trail.colorGradient = {{0, t.trailColor}, {1, Color(t.trailColor.r, t.trailColor.g, t.trailColor.b, 0)}};
    trail.sortingOrder = kTrailSortingOrder;
}

}  // namespace

GameObject& MakeProjectileTemplate(ENEMY_CATEGORY kind, const Component& owner) {
    // A kind other than BULKY and CANNON becomes an arrow. The switch and the collider branch
    // below repeat this choice, so a new kind has to be added in all three places.
    const ProjectileTuning& t = kind == ENEMY_CATEGORY::BULKY ? kBarrel : kind == ENEMY_CATEGORY::CANNON ? kCannonBall : kArrow;
    GameObject& g = Object::CreateTemplate(t.name, owner);
    MeshPtr mesh;
    float tipZ;
    switch (kind) {
        case ENEMY_CATEGORY::BULKY: mesh = content::Barrel(); tipZ = content::kBarrelRadius; break;
        case ENEMY_CATEGORY::CANNON: mesh = content::CannonBall(); tipZ = content::kCannonBallRadius; break;
        default: mesh = content::Arrow(); tipZ = content::kArrowTipZ; break;
    }
    g.AddComponent<MeshFilter>().mesh = std::move(mesh);
    g.AddComponent<MeshRenderer>().SetSharedMaterial(MakeMaterial(Color::White(), Shading::Lit, t.name));
    // Child 0: the tip, whose path is tested; children 1 and 2: the trails.
    g.CreateChild("Tip").transform().SetLocalPosition(Vector3(0, 0, tipZ));
    AddTrail(g, "TrailA", t.trailA, t);
    AddTrail(g, "TrailB", t.trailB, t);
    Rigidbody& body = g.AddComponent<Rigidbody>();
    body.SetMass(t.mass);
    body.SetUseGravity(false);
    body.SetMaxAngularVelocity(20);
    // Arrows stick and need no collider; barrels and balls fall and bounce on what they meet.
    if (kind == ENEMY_CATEGORY::BULKY) {
        BoxCollider& box = g.AddComponent<BoxCollider>();
        box.SetSize(Vector3(0.56f, 2 * content::kBarrelRadius, 2 * content::kBarrelRadius));
    } else if (kind == ENEMY_CATEGORY::CANNON) {
        g.AddComponent<SphereCollider>().SetRadius(content::kCannonBallRadius);
    }
    Projectile& p = g.AddComponent<Projectile>();
    p.m_fKnockBack = t.knockBack;
    p.m_bIsSticky = t.sticky;
    return g;
}

GameObject& AddProjectileHolders(GameObject& masterRoot) {
    Transform* objectsT = masterRoot.transform().Find("Objects");
    GameObject& objects = objectsT ? objectsT->gameObject() : masterRoot.CreateChild("Objects");
    Transform* holderT = objects.transform().Find("Projectiles");
    GameObject& holder = holderT ? holderT->gameObject() : objects.CreateChild("Projectiles");
    // Goes by child count, not by name: an empty holder gets Flying, which raises the count to 1
    // and so triggers Stuck. With two children neither line acts, so a repeated call adds nothing.
    if (holder.transform().childCount() == 0) holder.CreateChild("Flying");
    if (holder.transform().childCount() == 1) holder.CreateChild("Stuck");
    return holder;
}

}  // namespace scenes
