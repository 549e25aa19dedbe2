// The skins on the real knight of the built master scene: every helmet and shield chosen
// through the manager is what he wears, in the lobby and in a run; bad stored choices and
// hostile orders leave him dressed; and the wardrobe drawn for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "AutoPlayer.h"
#include "BuiltGameFixture.h"
#include "content/Knight.h"
#include "content/KnightSkins.h"
#include "core/MasterManager.h"
#include "core/SkinManager.h"
#include "platform/app/App.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCamera.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "stage/Player.h"

namespace {

class KnightSkinsTest : public BuiltGameFixture {
protected:
    void SetUp() override {
        BuiltGameFixture::SetUp();
        ResetManagers<SkinManager>();
        Input::Reset();
        Engine::SetTweenHook([](float scaled, float unscaled) { Tweens::Update(scaled, unscaled); });
        Physics::Install();
        App::InstallFrameHooks();
        ASSERT_TRUE(BootToLobby());
        ASSERT_NE(Knight(), nullptr);
    }
    void TearDown() override {
        Input::Reset();
        ResetManagers<SkinManager>();
        BuiltGameFixture::TearDown();
    }

    static SkinManager& Skins() { return *SkinManager::getInstance(); }
    static MasterManager* Master() { return MasterManager::Find(); }
    static Player* Knight() {
        GameObject* g = GameObject::Find("Root/Objects/Player");
        return g ? g->GetComponent<Player>() : nullptr;
    }
    static SkinnedMeshRenderer& Worn(int child) {
        return *Knight()->transform().GetChild(0)->GetChild(child)->gameObject().GetComponent<SkinnedMeshRenderer>();
    }
    static const SkinnedMeshPtr& Body() { return Worn(0).sharedMesh(); }
    static const SkinnedMeshPtr& Head() { return Worn(1).sharedMesh(); }
    static const MeshPtr& Shield() { return Knight()->m_shieldTransform->gameObject().GetComponent<MeshFilter>()->mesh; }

    static void Select(int helmet, int shield) {
        Skins().SaveSkin(helmet);
        Skins().SaveShieldSkin(shield);
        Skins().RefreshSkin();
    }
    // Asserts he wears exactly these skins, drawn from the wardrobe's meshes.
    static void ExpectWearing(int helmet, int shield) {
        EXPECT_EQ(Body(), content::KnightBodySkins()[static_cast<size_t>(helmet)]) << "body of helmet " << helmet;
        EXPECT_EQ(Head(), content::KnightHeadSkins()[static_cast<size_t>(helmet)]) << "head of helmet " << helmet;
        EXPECT_EQ(Shield(), content::KnightShieldSkins()[static_cast<size_t>(shield)]) << "shield " << shield;
        // The head's parts ride the head bone, so the rig carries the new helmet.
        for (const auto& part : Worn(1).parts()) EXPECT_EQ(part.bone.get(), Knight()->m_headTransform->parent());
    }
};

TEST_F(KnightSkinsTest, EveryHelmetAndShieldChosenThroughTheManagerIsOnTheKnightInTheLobby) {
    ExpectWearing(0, 0);  // a fresh install
    for (int i = 0; i < content::kKnightSkinCount; ++i) {
        SCOPED_TRACE(i);
        const int shield = (i * 3 + 1) % content::kKnightSkinCount;  // not in step with the helmet
        Select(i, shield);
        Engine::RunFrames(1);
        ExpectWearing(i, shield);
        // What the camera sees is baked from the new meshes: every triangle of the parts.
        int triangles = 0;
        for (const auto& part : Head()->parts) triangles += part.mesh->triangleCount();
        EXPECT_EQ(Worn(1).bakedMesh()->triangleCount(), triangles);
    }
}

TEST_F(KnightSkinsTest, TheChoiceStaysOnHimThroughARunAndAChangeInARunShowsAtOnce) {
    Select(4, 7);
    autoplay::AutoPlayer player;
    ASSERT_TRUE(autoplay::AutoPlayer::TapElement("StartControl"));
    for (int i = 0; i < 4 * 60; ++i) player.Frame();
    ASSERT_FALSE(Master()->m_bLobby);
    ExpectWearing(4, 7);
    Select(9, 2);
    ExpectWearing(9, 2);
    // The fever still recolours both skinned meshes the skins replaced.
    EXPECT_EQ(Worn(0).sharedMaterial(), Knight()->m_defaultMat);
    EXPECT_EQ(Worn(1).sharedMaterial(), Knight()->m_defaultMat);
}

TEST_F(KnightSkinsTest, AReloadedMasterSceneDressesItsNewKnightFromTheStore) {
    Select(6, 5);
    SkinManager* manager = &Skins();
    SceneManager::LoadScene("Master");
    ASSERT_TRUE(Engine::RunUntil([] { return Master() && Master()->_Player(); }, 300));
    Engine::RunFrames(2);
    EXPECT_EQ(&Skins(), manager);  // the first scene's manager and wardrobe survive
    ExpectWearing(6, 5);
}

// The routine waits for the run controller's knight: it must neither dress a knight that
// is gone nor run twice.
TEST_F(KnightSkinsTest, TheWaitingRoutineIsReplacedByANewStartAndSurvivesItsSceneGoing) {
    MasterManager* master = Master();
    Handle<Player> knight = master->m_player;
    master->m_player = nullptr;  // as before the run controller's start
    LogCapture log;
    Select(2, 3);
    Select(8, 1);  // in the same frame: replaces the first
    Engine::RunFrames(3);
    ExpectWearing(0, 0);  // still waiting
    master->m_player = knight;
    Engine::RunFrames(1);
    ExpectWearing(8, 1);
    EXPECT_TRUE(log.At(LogLevel::Error).empty());

    // Waiting when the whole master scene is reloaded: the new scene's start takes over.
    master->m_player = nullptr;
    Select(3, 9);
    SceneManager::LoadScene("Master");
    ASSERT_TRUE(Engine::RunUntil([] { return Master() && Master()->_Player(); }, 300));
    Engine::RunFrames(2);
    ExpectWearing(3, 9);
    EXPECT_TRUE(log.At(LogLevel::Error).empty());
}

TEST_F(KnightSkinsTest, ARoutineWhoseRunControllerWentEndsAndSaysSo) {
    MasterManager* master = Master();
    master->m_player = nullptr;
    LogCapture log;
    Select(5, 5);
    Object::Destroy(master->gameObject());
    Engine::RunFrames(2);
    EXPECT_EQ(log.Count(LogLevel::Warning, {"SkinManager", "went before it had a knight"}), 1);
    ExpectWearing(0, 0);
}

// Indices outside the lists are never tried on him: the knight keeps what he wears.
TEST_F(KnightSkinsTest, AStoredChoiceOutsideTheWardrobeIsLoggedAndChangesNothingOfHisLook) {
    struct Case {
        int helmet, shield;
        bool helmetBad, shieldBad;
    };
    const Case cases[] = {{10, 4, true, false}, {-1, 4, true, false}, {2, 10, false, true}, {2, -3, false, true}, {99, 99, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.helmet) + "/" + std::to_string(c.shield));
        Select(1, 1);
        ExpectWearing(1, 1);
        ObscuredPrefs::SetInt("SelectedSkin", c.helmet);  // as a damaged or newer store holds it
        ObscuredPrefs::SetInt("SelectedShieldSkin", c.shield);
        LogCapture log;
        Skins().RefreshSkin();
        Engine::RunFrames(1);
        EXPECT_EQ(log.Count(LogLevel::Error, {"SkinManager", "helmet skin " + std::to_string(c.helmet)}), c.helmetBad ? 2 : 0);
        EXPECT_EQ(log.Count(LogLevel::Error, {"SkinManager", "shield skin " + std::to_string(c.shield)}), c.shieldBad ? 1 : 0);
        ExpectWearing(c.helmetBad ? 1 : c.helmet, c.shieldBad ? 1 : c.shield);
    }
}

// ---- the wardrobe itself ----

TEST(KnightWardrobeTest, TenOfEachAndEveryBodyDressesTheWholeRig) {
    ASSERT_EQ(content::KnightHeadSkins().size(), 10u);
    ASSERT_EQ(content::KnightBodySkins().size(), 10u);
    ASSERT_EQ(content::KnightShieldSkins().size(), 10u);
    auto bonesOf = [](const SkinnedMeshPtr& m) {
        std::set<int> b;
        for (const auto& p : m->parts) b.insert(p.bone);
        return b;
    };
    const std::set<int> head{static_cast<int>(content::KnightBone::Head)};
    const std::set<int> body = bonesOf(content::KnightBodySkins()[0]);
    EXPECT_EQ(body.size(), static_cast<size_t>(content::KnightBone::Count) - 1);  // all but the head
    EXPECT_EQ(body.count(static_cast<int>(content::KnightBone::Head)), 0u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // No limb left bare, nothing on the head from the body: the rig animates them all.
        EXPECT_EQ(bonesOf(content::KnightBodySkins()[static_cast<size_t>(i)]), body);
        EXPECT_EQ(bonesOf(content::KnightHeadSkins()[static_cast<size_t>(i)]), head);
        for (const auto* list : {&content::KnightBodySkins(), &content::KnightHeadSkins()})
            for (const auto& p : (*list)[static_cast<size_t>(i)]->parts) EXPECT_TRUE(p.mesh && p.mesh->Valid());
        // Every shield lies over the one collider (0.67 square on the hand's -y): none much
        // wider than what blocks, none too small to cover the head.
        const MeshPtr& s = content::KnightShieldSkins()[static_cast<size_t>(i)];
        ASSERT_TRUE(s && s->Valid());
        const Bounds b = s->bounds();
        EXPECT_GT(std::min(b.extents.x, b.extents.z), 0.28f);
        EXPECT_LT(std::max(b.extents.x, b.extents.z), 0.47f);
        EXPECT_NEAR(b.center.x, 0, 0.03f);
        EXPECT_NEAR(b.center.z, 0, 0.03f);
    }
}

// ---- pictures ----

class KnightSkinsPictureTest : public KnightSkinsTest {
protected:
    void SetUp() override {
        KnightSkinsTest::SetUp();
        ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        camera = Camera::main();
        ASSERT_NE(camera, nullptr);
        lobbyPosition = camera->transform().position();
        lobbySize = camera->orthographicSize;
        camera->GetComponent<FollowCamera>()->SetEnabled(false);
    }
    void BackToTheGamesCamera() {
        camera->transform().SetPosition(lobbyPosition);
        camera->orthographicSize = lobbySize;
        camera->GetComponent<FollowCamera>()->SetEnabled(true);
    }

    // The knight close up, the UI hidden: a cell of the contact sheet.
    Image2D CloseUp(Vector3 centre, float size) {
        GameObject* ui = GameObject::Find("Root/UI");
        if (ui) ui->SetActive(false);
        camera->orthographicSize = size;
        camera->transform().SetPosition({centre.x, centre.y, -10});
        App::DrawFrame(*ctx);
        Image2D full = ctx->Capture();
        if (ui) ui->SetActive(true);
        Image2D cell(kCellW, kCellH);
        const int x0 = (full.width - kCellW) / 2, y0 = (full.height - kCellH) / 2;
        for (int y = 0; y < kCellH; ++y)
            for (int x = 0; x < kCellW; ++x) cell.At(x, y) = full.At(x0 + x, y0 + y);
        return cell;
    }
    // Pixels that differ clearly between two cells, within a box (cell pixels).
    static int Differing(const Image2D& a, const Image2D& b, Rect box) {
        int n = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
                const Color p = UnpackColor(a.At(x, y)), q = UnpackColor(b.At(x, y));
                n += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.25f;
            }
        return n;
    }

    static constexpr int kCellW = 360, kCellH = 540;
    std::unique_ptr<RenderContext> ctx;
    Camera* camera = nullptr;
    Vector3 lobbyPosition;
    float lobbySize = 0;
};

// Each helmet and each shield reads as its own at a glance: in the lobby's front view a
// good part of the head (or shield) differs from every other skin's. The sheets are
// saved beside the build for a look.
TEST_F(KnightSkinsPictureTest, EveryHelmetAndShieldLooksItsOwnInTheLobby) {
    Engine::RunFrames(2);
    Player& knight = *Knight();
    const Vector3 centre = knight.transform().position() + Vector3(0.1f, 0.8f, 0);
    const float size = 2.0f;
    auto toCell = [&](Vector3 world) {
        const Vector3 v = camera->WorldToViewportPoint(world);
        return Vector2(v.x * 720 - (720 - kCellW) / 2.0f, (1 - v.y) * 1280 - (1280 - kCellH) / 2.0f);
    };
    std::vector<Image2D> helmets, shields;
    for (int i = 0; i < 10; ++i) {
        Select(i, 0);
        Engine::RunFrames(1);
        helmets.push_back(CloseUp(centre, size));
    }
    const Vector2 head = toCell(knight.m_headTransform->position());
    for (int i = 0; i < 10; ++i) {
        Select(0, i);
        Engine::RunFrames(1);
        shields.push_back(CloseUp(centre, size));
    }
    const Vector2 shield = toCell(knight.m_shieldTransform->TransformPoint({0, -0.11f, 0}));
    const Rect headBox{head.x - 70, head.y - 70, 140, 140}, shieldBox{shield.x - 70, shield.y - 70, 140, 140};
    for (const Rect& r : {headBox, shieldBox}) ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= kCellW && r.y + r.height <= kCellH);
    // The closest pair of each kind still differs over a tenth of the box.
    int closestHelmets = static_cast<int>(headBox.width * headBox.height), closestShields = closestHelmets;
    for (int i = 0; i < 10; ++i)
        for (int j = i + 1; j < 10; ++j) {
            const int h = Differing(helmets[i], helmets[j], headBox), s = Differing(shields[i], shields[j], shieldBox);
            closestHelmets = std::min(closestHelmets, h);
            closestShields = std::min(closestShields, s);
            EXPECT_GT(h, 2000) << "helmets " << i << " and " << j;
            EXPECT_GT(s, 2000) << "shields " << i << " and " << j;
        }
    std::printf("closest pair: helmets %d, shields %d pixels of %d\n", closestHelmets, closestShields,
                static_cast<int>(headBox.width * headBox.height));

    Image2D sheet(kCellW * 5, kCellH * 4, Color::White());
    for (int i = 0; i < 10; ++i) {
        sheet.Blit(helmets[i], (i % 5) * kCellW, (i / 5) * kCellH);
        sheet.Blit(shields[i], (i % 5) * kCellW, (2 + i / 5) * kCellH);
    }
    ASSERT_TRUE(SaveImagePNG(sheet, std::string(PARROX_BINARY_DIR) + "/knight_skins_lobby.png").ok());

    // And the whole lobby as the player sees it, in a king's outfit with a dragon shield.
    BackToTheGamesCamera();
    Select(3, 8);
    Engine::RunFrames(2);
    App::DrawFrame(*ctx);
    ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/knight_skins_lobby_full.png").ok());
}

// The run's view is his back and side: the same sheet with the shield raised on the ladder.
TEST_F(KnightSkinsPictureTest, TheWardrobeInTheRunsGuardPose) {
    Player& knight = *Knight();
    knight.transform().SetPosition({-1.45f, 5.5f, -2});
    Animator& animator = *knight.GetComponent<Animator>();
    animator.SetTrigger("up_end");
    Engine::RunFrames(15);
    animator.SetEnabled(false);  // held still, so only the skins change the picture
    const Vector3 centre = knight.transform().position() + Vector3(-0.05f, 1.05f, 0);
    Image2D sheet(kCellW * 5, kCellH * 4, Color::White());
    std::set<uint64_t> looks;
    for (int i = 0; i < 20; ++i) {
        Select(i < 10 ? i : 0, i < 10 ? 0 : i - 10);
        Engine::RunFrames(1);
        const Image2D cell = CloseUp(centre, 2.0f);
        uint64_t hash = 1469598103934665603ull;
        for (uint32_t p : cell.pixels) hash = (hash ^ p) * 1099511628211ull;
        looks.insert(hash);
        sheet.Blit(cell, (i % 5) * kCellW, (i / 5) * kCellH);
    }
    EXPECT_EQ(looks.size(), 19u);  // helmet 0 with shield 0 appears twice
    ASSERT_TRUE(SaveImagePNG(sheet, std::string(PARROX_BINARY_DIR) + "/knight_skins_run.png").ok());
}

// A run as the player sees it: the dark knight climbing with the sun shield, the view
// following him; the first shield's blue face is gone from where the shield is.
TEST_F(KnightSkinsPictureTest, ARunShowsTheChosenSkinsOnTheClimbingKnight) {
    BackToTheGamesCamera();
    Select(6, 9);
    autoplay::AutoPlayer player;
    ASSERT_TRUE(autoplay::AutoPlayer::TapElement("StartControl"));
    for (int i = 0; i < 3 * 60; ++i) player.Frame();
    ASSERT_FALSE(Master()->m_bLobby);
    App::DrawFrame(*ctx);
    ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/knight_skins_run_full.png").ok());
    const Vector3 s = camera->WorldToScreenPoint(Knight()->m_shieldTransform->TransformPoint({0, -0.11f, 0}));
    auto blueNearShield = [&] {
        const Image2D img = ctx->Capture();
        const int cx = static_cast<int>(s.x), cy = img.height - static_cast<int>(s.y);
        int blue = 0;
        for (int y = cy - 30; y <= cy + 30; ++y)
            for (int x = cx - 30; x <= cx + 30; ++x) {
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                const Color c = UnpackColor(img.At(x, y));
                blue += c.b > 0.5f && c.b > c.r + 0.3f && c.b > c.g + 0.15f;
            }
        return blue;
    };
    const int sun = blueNearShield();  // the sky may show past its rays
    Select(6, 0);  // the same frame with the first shield and its blue face
    App::DrawFrame(*ctx);
    EXPECT_GT(blueNearShield(), sun + 600);
}

}  // namespace
