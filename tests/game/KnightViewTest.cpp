// The knight as the player sees him: in the lobby view and the run view, against the
// tower and its ladder, in his guarding and climbing poses.
#include <gtest/gtest.h>

#include <string>

#include "BuiltGameFixture.h"
#include "core/ParroxUtils.h"
#include "platform/app/App.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/physics/Physics.h"
#include "platform/render/FollowCamera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Skeleton2D.h"
#include "platform/ui/UI.h"
#include "stage/LevelMgr.h"
#include "stage/Player.h"

namespace {

class KnightViewTest : public BuiltGameFixture {
protected:
    void SetUp() override {
        BuiltGameFixture::SetUp();
        App::InstallFrameHooks();  // the animators and particles step as in the game
        ASSERT_TRUE(BootToLobby());
        knight = GameObject::Find("Root/Objects/Player");
        ASSERT_NE(knight, nullptr);
        player = knight->GetComponent<Player>();
        ASSERT_NE(player, nullptr);
        GameObject* cam = GameObject::Find("Main Camera");
        ASSERT_NE(cam, nullptr);
        camera = cam->GetComponent<Camera>();
        follow = cam->GetComponent<FollowCamera>();
        ASSERT_TRUE(camera && follow);
        ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
    }

    // Draws a frame, saves it beside the tests for a look, and counts the pixels of the
    // shield's blue face within a box (in screen pixels, y down) around a world point.
    int ShieldPixelsNear(const std::string& file, Vector3 world, int half) {
        return PixelsNear(file, world, half, [](Color c) { return c.b > 0.5f && c.b > c.r + 0.3f && c.b > c.g + 0.15f; });
    }
    template <typename Pred>
    int PixelsNear(const std::string& file, Vector3 world, int half, Pred pred) {
        App::DrawFrame(*ctx);
        EXPECT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/" + file).ok());
        const Image2D img = ctx->Capture();
        Vector3 s = camera->WorldToScreenPoint(world);
        const int cx = static_cast<int>(s.x), cy = img.height - static_cast<int>(s.y);
        int n = 0;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x) {
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                Color c = UnpackColor(img.At(x, y));
                n += pred(c);
            }
        return n;
    }

    GameObject* knight = nullptr;
    Player* player = nullptr;
    Camera* camera = nullptr;
    FollowCamera* follow = nullptr;
    std::unique_ptr<RenderContext> ctx;
};

TEST_F(KnightViewTest, LobbyShowsHimAtTheFootOfTheLadderInsideTheView) {
    Engine::RunFrames(2);
    // In the view, his feet and plume both on screen.
    Vector3 feet = camera->WorldToViewportPoint(knight->transform().position());
    Vector3 top = camera->WorldToViewportPoint(player->m_headTransform->position() + Vector3(0, 0.4f, 0));
    EXPECT_GT(feet.y, 0.05f);
    EXPECT_LT(top.y, 0.95f);
    EXPECT_GT(feet.x, 0.02f);
    EXPECT_LT(feet.x, 0.98f);
    EXPECT_GT(ShieldPixelsNear("knight_lobby.png", player->m_shieldTransform->position(), 60), 300);
}

TEST_F(KnightViewTest, RunViewShowsTheShieldOverHisHeadAndAsideWhileClimbing) {
    camera->orthographicSize = 6;
    follow->followHorizontal = true;
    knight->transform().SetPosition({-1.45f, 5.5f, -2});
    follow->MoveToTargetImmediately();
    Animator& animator = *knight->GetComponent<Animator>();
    animator.SetTrigger("up_end");
    Engine::RunFrames(15);
    const Vector3 overHead = player->m_headTransform->position() + Vector3(0, 0.45f, 0);
    EXPECT_GT(ShieldPixelsNear("knight_run_guard.png", overHead, 25), 80);

    animator.SetTrigger("up_start");
    Engine::RunFrames(4);
    EXPECT_LT(ShieldPixelsNear("knight_run_climb.png", overHead, 12), 10);
    EXPECT_GT(ShieldPixelsNear("knight_run_climb.png", player->m_shieldTransform->position(), 40), 80);
}

TEST_F(KnightViewTest, FeverTurnsHisArmourToAGlowingBlue) {
    camera->orthographicSize = 6;
    follow->followHorizontal = true;
    knight->transform().SetPosition({-1.45f, 5.5f, -2});
    follow->MoveToTargetImmediately();
    knight->GetComponent<Animator>()->SetTrigger("up_end");
    Engine::RunFrames(15);
    const Vector3 chest = player->m_rigidsKnight[3]->transform().position() + Vector3(0, 0.15f, 0);
    // The glow: full blue over dimmer red, brighter than the shield's lit face.
    auto glow = [](Color c) { return c.b > 0.95f && c.r < 0.6f; };
    const int before = PixelsNear("knight_run_plain.png", chest, 14, glow);
    Transform& body = *knight->transform().GetChild(0);
    for (int i = 0; i < 2; ++i) body.GetChild(i)->gameObject().GetComponent<MeshRenderer>()->SetSharedMaterial(player->m_invinsibleMat);
    player->m_feverFlame->SetAnimation(0, "fever_1", true);
    Engine::RunFrames(3);
    const int during = PixelsNear("knight_run_fever.png", chest, 14, glow);
    EXPECT_GT(during, before + 200);
}

TEST_F(KnightViewTest, ArrowTutorialDimsTheScreenAndShowsTheHint) {
    Engine::RunFrames(2);
    App::DrawFrame(*ctx);
    const Image2D plain = ctx->Capture();
    CanvasGroup& overlay = *player->m_arrowTutorialCanvas;
    overlay.gameObject().SetActive(true);
    overlay.alpha = 1;
    App::DrawFrame(*ctx);
    ASSERT_TRUE(ctx->SavePNG(std::string(PARROX_BINARY_DIR) + "/knight_arrow_tutorial.png").ok());
    const Image2D dim = ctx->Capture();
    // Darker at the top, where only the dim lies; the hint's light text in its band.
    auto luma = [](Color c) { return c.r + c.g + c.b; };
    EXPECT_LT(luma(UnpackColor(dim.At(10, 10))), luma(UnpackColor(plain.At(10, 10))) * 0.6f);
    int bright = 0;
    for (int y = 860; y < 1040; y += 2)
        for (int x = 100; x < 620; x += 2) bright += UnpackColor(dim.At(x, y)).r > 0.9f && UnpackColor(dim.At(x, y)).b < 0.75f;
    EXPECT_GT(bright, 200);
}

}  // namespace
