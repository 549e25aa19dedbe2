#include "content/Castles.h"
#include "content/Enemies.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "content/Scenery.h"
#include "scenes/Builders.h"
#include "scenes/ProjectileBuilder.h"
#include "scenes/SceneryBuilder.h"
#include "stage/Castle.h"
#include "stage/CastleFactory.h"
#include "stage/Enemy.h"
#include "stage/EnemyFactory.h"
#include "stage/Foothold.h"
#include "stage/LevelMgr.h"
#include "stage/Trap.h"
#include "stage/TrapCollider.h"

namespace scenes {
namespace {

// ---- tuning ----
const Vector3 kBlockColliderSize(2.9f, 2.5f, 2.9f);  // the body of a block
const Vector3 kBlockColliderCenter(0, 1.25f, 0);
// Its top at y 0, under the tower's foot; deep, so that what falls from the top of a
// tall tower (over 70 m/s) cannot pass through it within one step.
const Vector3 kGroundColliderSize(80, 30, 40);
const Vector3 kGroundColliderCenter(0, -15, 0);
// The knight's body enters this when he steps onto a foothold or the top.
const Vector3 kFootholdTriggerSize(5.4f, 1.2f, 5.4f);
const Vector3 kFootholdTriggerCenter(0, 0.6f, 0);
// Only the moving ladder is solid: the knight's ray into the wall finds it (rays skip
// triggers); he climbs the fixed ones without touching anything.
const Vector3 kMovingLadderColliderSize(0.9f, 2.5f, 0.3f);
const Vector3 kSpearRest = SpearTrap::kRestPosition;  // drawn into its slot behind the ladder
// The traps' timing: the spear is pulled back in 1 / push-back seconds and waits before
// each thrust and after each retraction; the roller turns one step in 1 / speed seconds.
constexpr float kSpearPushBackSpeed = 2.0f;
constexpr float kSpearWaitTime = 1.0f;
constexpr float kRollerSpeed = 1.5f;
// What touches the knight: the spear's two heads and shafts, the spiked log.
const Vector3 kSpearColliderSize(0.7f, 0.3f, 1.5f);
const Vector3 kSpearColliderCenter(0, 0, 0.55f);
const Vector3 kRollerColliderSize(1.6f, 0.9f, 0.9f);
const Vector3 kBreakEffectPoint(0, 1.25f, 2.0f);  // in front of the wall, at the trap's height
constexpr float kHeadMass = 0.5f;
const Vector3 kHeadColliderSize(0.34f, 0.34f, 0.32f);
// The tower stands corner-on to the cameras (which look along +z): a left-facing block's
// ladder side (+z) and a right-facing one's (-x, after its quarter turn) both face the
// view diagonally, and the enemies, placed in world terms, stand on those sides.
constexpr float kCastleYaw = 225.0f;
struct EnemyTuning {
    const char* name;
    ENEMY_CATEGORY kind;
    float projectileSpeed;
    // While the arrow lesson runs (stages 2 and 3). Once a throw is d < 4 units from the
    // knight's feet with the finger down, the lesson slows time from 1 to 0 over
    // d x 0.125 s, in which the throw still covers speed x d / 16 (more while he steps up
    // into it); it reaches his body about 1.8 units from his feet. At 4 units a second
    // time stops with about a unit to go; at the usual speeds the throw arrives first.
    float lessonProjectileSpeed;
    float readyAnimSpeed;
    float deathXRotation;
};
const EnemyTuning kEnemies[] = {
    {"Archer", ENEMY_CATEGORY::ARCHER, 14.0f, 4.0f, 1.0f, -80.0f},
    {"Bulky", ENEMY_CATEGORY::BULKY, 9.0f, 4.0f, 0.8f, -75.0f},
    {"Cannon", ENEMY_CATEGORY::CANNON, 11.0f, 4.0f, 0.9f, -70.0f},
};
const STAGE_CATEGORY kLooks[] = {STAGE_CATEGORY::NORMAL, STAGE_CATEGORY::RARE, STAGE_CATEGORY::EPIC};

// solid: a block's body with its stones and details, drawn in the mesh's own order.
GameObject& MeshChild(GameObject& parent, const std::string& name, MeshPtr mesh, MaterialPtr mat, bool solid = false) {
    GameObject& g = parent.CreateChild(name);
    g.AddComponent<MeshFilter>().mesh = std::move(mesh);
    MeshRenderer& r = g.AddComponent<MeshRenderer>();
    r.SetSharedMaterial(std::move(mat));
    r.keepMeshOrder = solid;
    return g;
}

void BoxOn(GameObject& g, Vector3 size, Vector3 center, bool trigger) {
    BoxCollider& box = g.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetCenter(center);
    box.SetIsTrigger(trigger);
}

GameObject& Block(const Component& owner, const std::string& name, CASTLE_CATEGORY kind) {
    GameObject& t = Object::CreateTemplate(name, owner);
    t.AddComponent<Castle>().m_castleCategory = kind;
    t.SetLayer(Layers::Terrain);
    t.SetTag("Terrain");
    // Child 0 holds the mesh; the factory fills it in the stage's look.
    MeshChild(t, "Body", nullptr, nullptr, true);
    return t;
}

// The moving part's mesh, its collider that touches the knight, and where it breaks.
void WireTrap(Trap& trap, GameObject& part, Vector3 colliderSize, Vector3 colliderCenter) {
    trap.m_mesh = part.GetComponent<MeshRenderer>();
    GameObject& colObj = part.CreateChild("TrapCollider");
    BoxOn(colObj, colliderSize, colliderCenter, false);
    TrapCollider& col = colObj.AddComponent<TrapCollider>();
    col.m_trap = &trap;
    trap.m_trapColliders = {&col};
    GameObject& broken = trap.gameObject().CreateChild("BrokenPoint");
    broken.transform().SetLocalPosition(kBreakEffectPoint);
    trap.m_transformBroken = &broken.transform();
}

void FillCastleFactory(CastleFactory& f) {
    using namespace content;
    GameObject& wall = Block(f, "CastleWall", CASTLE_CATEGORY::CASTLE);
    BoxOn(wall, kBlockColliderSize, kBlockColliderCenter, false);
    GameObject& top = Block(f, "CastleTop", CASTLE_CATEGORY::FOOTHOLD);
    top.AddComponent<Foothold>();
    BoxOn(top, kFootholdTriggerSize, kFootholdTriggerCenter, true);
    MeshChild(top, "Flag", nullptr, FlagMaterial());
    f.m_template_castles = {&wall, &top};

    GameObject& hold = Block(f, "CastleFootHold", CASTLE_CATEGORY::FOOTHOLD);
    hold.AddComponent<Foothold>();
    BoxOn(hold, kFootholdTriggerSize, kFootholdTriggerCenter, true);
    GameObject& holdFloor = Object::CreateTemplate("FootHoldFloor", f);
    MeshChild(holdFloor, "Body", nullptr, nullptr, true);
    f.m_template_footHolds = {&hold, &holdFloor};

    auto ladder = [&f](const char* name, MeshPtr mesh, MaterialPtr mat) -> GameObject& {
        GameObject& t = Object::CreateTemplate(name, f);
        t.AddComponent<MeshFilter>().mesh = std::move(mesh);
        t.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(mat));
        return t;
    };
    MeshPtr ladderMesh = Ladder();
    GameObject& moving = ladder("MovingLadder", MovingLadder(), MovingLadderMaterial());
    moving.SetLayer(Layers::MovingLadder);
    BoxOn(moving, kMovingLadderColliderSize, Vector3(0, 0, 0), false);
    f.m_template_ladders = {&ladder("Ladder", ladderMesh, nullptr), &ladder("FootholdLadderA", ladderMesh, nullptr),
                            &ladder("FootholdLadderB", ladderMesh, nullptr), &moving};

    GameObject& spear = Block(f, "SpearTrap", CASTLE_CATEGORY::SPEAR);
    SpearTrap& spearTrap = spear.AddComponent<SpearTrap>();
    BoxOn(spear, kBlockColliderSize, kBlockColliderCenter, false);
    GameObject& spearPart = MeshChild(spear, "Spear", Spear(), TrapMaterial());
    spearPart.transform().SetLocalPosition(kSpearRest);
    spearTrap.m_audioSource = &spear.AddComponent<AudioSource>();
    spearTrap.m_fPushBackSpeed = kSpearPushBackSpeed;
    spearTrap.m_fWaitTime = kSpearWaitTime;
    WireTrap(spearTrap, spearPart, kSpearColliderSize, kSpearColliderCenter);
    GameObject& roller = Block(f, "RollerTrap", CASTLE_CATEGORY::ROLLER);
    RollerTrap& rollerTrap = roller.AddComponent<RollerTrap>();
    BoxOn(roller, kBlockColliderSize, kBlockColliderCenter, false);
    GameObject& rollerPart = MeshChild(roller, "Roller", Roller(), TrapMaterial());
    rollerTrap.m_fRollerSpeed = kRollerSpeed;
    WireTrap(rollerTrap, rollerPart, kRollerColliderSize, Vector3(0));
    f.m_template_traps = {&spear, &roller};

    GameObject& deco = Object::CreateTemplate("CastleDeco", f);
    MeshChild(deco, "Mesh", nullptr, nullptr, true);
    f.m_template_decos = &deco;
    GameObject& side = Object::CreateTemplate("CastleSideDeco", f);
    MeshChild(side, "Mesh", nullptr, nullptr, true);
    f.m_template_sideDecos = &side;

    for (int d = 0; d < kCastleDesignCount; ++d) {
        f.m_mesh_castleBrick.push_back(CastleBrick(d));
        f.m_mesh_castleFloor.push_back(CastleFloor(d));
        f.m_mesh_castleTop.push_back(CastleTop(d));
        f.m_mesh_castleFootHold.push_back(CastleFootHold(d));
        f.m_mesh_castleFootHold_Floor.push_back(CastleFootHoldFloor(d));
        f.m_mesh_castleSpearTrap.push_back(CastleSpearTrap(d));
        f.m_mesh_castleFlag.push_back(CastleFlag(d));
        f.m_mesh_castleSideDeco.push_back(CastleSideDeco(d));
        f.m_material_castleMat_day.push_back(CastleMaterial(d, STAGE_CATEGORY::NORMAL));
        f.m_material_castleMat_sunset.push_back(CastleMaterial(d, STAGE_CATEGORY::RARE));
        f.m_material_castleMat_night.push_back(CastleMaterial(d, STAGE_CATEGORY::EPIC));
        f.m_material_ladderMat_day.push_back(LadderMaterial(d, STAGE_CATEGORY::NORMAL));
        f.m_material_ladderMat_sunset.push_back(LadderMaterial(d, STAGE_CATEGORY::RARE));
        f.m_material_ladderMat_night.push_back(LadderMaterial(d, STAGE_CATEGORY::EPIC));
    }
    f.m_mesh_castleDeco_01 = CastleDecos(0);
    f.m_mesh_castleDeco_02 = CastleDecos(1);
    f.m_mesh_castleDeco_03 = CastleDecos(2);
    f.m_mesh_castleDeco_04 = CastleDecos(3);
}

// The head that flies off at the death: the figure's own head mesh on a rigid body.
GameObject& HeadTemplate(const Component& owner, const std::string& name, const Transform& headMesh) {
    GameObject& head = Object::CreateTemplate(name, owner);
    const MeshFilter* filter = headMesh.gameObject().GetComponent<MeshFilter>();
    const MeshRenderer* renderer = headMesh.gameObject().GetComponent<MeshRenderer>();
    head.AddComponent<MeshFilter>().mesh = filter ? filter->mesh : nullptr;
    head.AddComponent<MeshRenderer>().SetSharedMaterial(renderer ? renderer->sharedMaterial() : nullptr);
    head.AddComponent<Rigidbody>().SetMass(kHeadMass);
    head.AddComponent<BoxCollider>().SetSize(kHeadColliderSize);
    return head;
}

void FillEnemyFactory(EnemyFactory& f) {
    for (const EnemyTuning& e : kEnemies) {
        GameObject& t = Object::CreateTemplate(e.name, f);
        content::EnemyRig rig = content::BuildEnemyFigure(t, e.kind);
        Enemy& enemy = t.AddComponent<Enemy>();
        enemy.m_headAnchor = rig.head;
        enemy.m_handAnchor = rig.hand;
        enemy.m_headMesh = rig.headMesh;
        enemy.m_fProjectileSpeed = e.projectileSpeed;
        enemy.m_fLessonProjectileSpeed = e.lessonProjectileSpeed;
        enemy.m_fReadyAnimSpeed = e.readyAnimSpeed;
        enemy.m_deathXRotation = e.deathXRotation;
        t.AddComponent<Animator>().SetController(content::EnemyAnimator(e.kind));
        enemy.m_template_Projectile = &MakeProjectileTemplate(e.kind, f);
        enemy.m_template_head = &HeadTemplate(f, std::string(e.name) + "Head", *rig.headMesh);
        f.m_template_enemy.push_back(&t);
    }
}

}  // namespace

void BuildLevelScene(Scene& scene) {
    // The first root carries the level manager: "Castle" (child 0) takes the blocks,
    // "Enemies" (child 1) the enemies.
    GameObject& root = scene.CreateRoot("LevelRoot");
    root.CreateChild("Castle").transform().SetLocalEulerAngles(Vector3(0, kCastleYaw, 0));
    root.CreateChild("Enemies");
    LevelMgr& lvlMgr = root.AddComponent<LevelMgr>();
    for (STAGE_CATEGORY look : kLooks) {
        lvlMgr.m_mat_skyBox.push_back(content::SkyMaterial(static_cast<int>(look)));
        lvlMgr.m_mat_ground.push_back(content::GroundMaterial(look));
    }

    GameObject& ground = scene.CreateRoot("Ground");
    ground.AddComponent<MeshFilter>().mesh = content::Ground();
    ground.AddComponent<MeshRenderer>().SetSharedMaterial(lvlMgr.m_mat_ground.front());
    // The grass is solid: a fallen knight, heads and dropped projectiles come to rest on it.
    ground.SetLayer(Layers::Terrain);
    ground.SetTag("Terrain");
    BoxOn(ground, kGroundColliderSize, kGroundColliderCenter, false);
    AddScenery(scene.CreateRoot("BackgroundObj"), root);

    // The factories survive the scene's reloads; a reload's copies remove themselves,
    // so only the first ones are filled.
    GameObject& castleFactoryObj = scene.CreateRoot("CastleFactory");
    CastleFactory& castleFactory = castleFactoryObj.AddComponent<CastleFactory>();
    if (!castleFactoryObj.IsDestroyQueued()) FillCastleFactory(castleFactory);
    GameObject& enemyFactoryObj = scene.CreateRoot("EnemyFactory");
    EnemyFactory& enemyFactory = enemyFactoryObj.AddComponent<EnemyFactory>();
    if (!enemyFactoryObj.IsDestroyQueued()) FillEnemyFactory(enemyFactory);
}

}  // namespace scenes
