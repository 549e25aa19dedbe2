#include "scenes/PlayerBuilder.h"

#include "content/Knight.h"
#include "content/KnightSkins.h"
#include "core/SkinManager.h"
#include "platform/physics/Physics.h"
#include "platform/render/FollowCamera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/UI.h"
#include "scenes/Builders.h"
#include "stage/Player.h"

namespace scenes {
namespace {

// ---- tuning ----
// The foot of the floor's ladder on the tower's left face, turned to it: the knight's
// origin, where every run starts.
constexpr Vector3 kStartPosition{-1.45f, 2.5f, -2};
constexpr float kStartYaw = 135;
constexpr float kDashDistance = 0.5f;  // rise of one climb step
// The main camera follows him up; sideways only once a climb has begun (the climb switches
// it on), and as high above his feet as the lobby view stands above the floor.
constexpr float kFollowVerticalOffset = 1.0f;

// "Objects" under the master root, beside "Projectiles": the actors find the knight there.
GameObject& ObjectsOf(Scene& scene) {
    for (GameObject* g : scene.GetRootGameObjects()) {
        if (g->name() != "Root") continue;
        Transform* objects = g->transform().Find("Objects");
        return objects ? objects->gameObject() : g->CreateChild("Objects");
    }
    return scene.CreateRoot("Objects");
}

}  // namespace

GameObject& AddPlayer(Scene& scene) {
    GameObject& objects = ObjectsOf(scene);
    GameObject& knight = objects.CreateChild("Player");
    knight.transform().SetPosition(kStartPosition);
    knight.transform().SetRotation(QuaternionFromEuler({0, kStartYaw, 0}));
    knight.SetTag("Player");
    knight.SetLayer(Layers::Player);

    const content::KnightFigure figure = content::BuildKnightFigure(knight);
    const content::KnightEffects fx = content::BuildKnightEffects(knight);
    CanvasGroup& overlay = content::BuildArrowTutorialOverlay(knight);
    if (Canvas* c = overlay.GetComponent<Canvas>()) c->sortingOrder = kArrowLessonOrder;

    Player& player = knight.AddComponent<Player>();
    player.m_trapBrokenParticle = fx.trapBroken;
    player.m_shieldTransform = figure.shield;
    player.m_shieldJointTransform = figure.shieldJoint;
    player.m_headTransform = figure.head;
    for (Rigidbody* b : figure.bones) player.m_rigidsKnight.emplace_back(b);
    player.m_swordParticle = fx.sword;
    player.m_dashParticle = fx.dash;
    for (ParticleSystem* p : fx.block) player.m_blockParticle.emplace_back(p);
    player.m_stunParticle = fx.stun;
    player.m_shieldOnParticle = fx.shieldOn;
    player.m_defaultMat = content::KnightDefaultMaterial();
    player.m_invinsibleMat = content::KnightFeverMaterial();
    player.m_feverFlame = fx.feverFlame;
    player.m_arrowTutorialCanvas = &overlay;
    player.m_fDashDistance = kDashDistance;

    for (GameObject* root : scene.GetRootGameObjects()) {
        Transform* cam = root->transform().Find("Cameras/Main Camera");
        auto* follow = cam ? cam->gameObject().GetComponent<FollowCamera>() : nullptr;
        if (!follow) continue;
        follow->SetTarget(&knight.transform());
        follow->followHorizontal = false;
        follow->verticalOffset = kFollowVerticalOffset;
        break;
    }
    return knight;
}

void AddSkinManager(Scene& scene) {
    SkinManager& skins = scene.CreateRoot("SkinManager").AddComponent<SkinManager>();
    skins.m_mesh_heads = content::KnightHeadSkins();
    skins.m_mesh_bodies = content::KnightBodySkins();
    skins.m_mesh_shields = content::KnightShieldSkins();
}

}  // namespace scenes
