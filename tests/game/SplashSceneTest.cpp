#include <gtest/gtest.h>

#include "core/SplashScene.h"
#include "platform/app/App.h"
#include "scenes/BuildScenes.h"

namespace {

struct SplashRun {
    float loadStartedAt = -1;   // the logo went away and the master scene load began
    float masterReadyAt = -1;
    float endedAt = -1;         // the splash object is gone
    float peakGrey = 0;
    float lastLogoGrey = -1;
    std::vector<Color> cover;   // the cover's colours while it fades over the master scene
};

// Runs the splash on the virtual clock; times are seconds since the first frame.
SplashRun RunSplash(float fadeOut = -1) {
    SplashRun r;
    SceneManager::LoadScene("Splash");
    GameObject* obj = GameObject::Find("SplashScene");
    if (!obj) return r;
    Handle<GameObject> splash(obj);
    SplashScene* s = obj->GetComponent<SplashScene>();
    if (fadeOut > 0) s->fadeOutDuration = fadeOut;
    Image* logo = s->logo;
    Image* black = s->black;
    for (int frame = 1; frame <= 600; ++frame) {
        Engine::Frame(1.0f / 60.0f);
        float now = (frame - 1) / 60.0f;
        if (!splash) {
            r.endedAt = now;
            break;
        }
        if (logo->gameObject().activeSelf()) {
            r.lastLogoGrey = logo->color.r;
            r.peakGrey = std::max(r.peakGrey, logo->color.r);
        } else if (r.loadStartedAt < 0) {
            r.loadStartedAt = now;
        }
        if (r.masterReadyAt < 0 && SceneManager::GetSceneByName("Master")) r.masterReadyAt = now;
        if (r.masterReadyAt >= 0 && black->gameObject().activeSelf() && black->color.a < 1) r.cover.push_back(black->color);
    }
    return r;
}

class SplashSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        scenes::RegisterBuildScenes();
    }
    void TearDown() override {
        Engine::Reset();
        SceneManager::ClearRegistry();
    }
};

TEST_F(SplashSceneTest, LogoShowsAboutTwoPointEightSecondsThenCoverFadesOverMaster) {
    SplashRun r = RunSplash();
    // Fade-in 0.4 + hold 2 + fade-out 0.4, in fixed steps of 0.02 s.
    EXPECT_NEAR(r.loadStartedAt, 2.8f, 0.08f);
    EXPECT_GT(r.peakGrey, 0.95f);
    EXPECT_NEAR(r.masterReadyAt, r.loadStartedAt, 0.05f);
    EXPECT_EQ(SceneManager::GetSceneByName("Splash"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Master");
    EXPECT_NEAR(r.endedAt - r.masterReadyAt, 0.4f, 0.06f);
    ASSERT_FALSE(r.cover.empty());
    // Falling in fixed steps: some frames have no step and keep the alpha.
    for (size_t i = 1; i < r.cover.size(); ++i) EXPECT_LE(r.cover[i].a, r.cover[i - 1].a);
    EXPECT_LT(r.cover.back().a, 0.1f);
}

TEST_F(SplashSceneTest, CoverKeepsTheLastGreyOfTheLogoNotPureBlack) {
    // A fade-out that is not a whole number of fixed steps leaves a visible last grey.
    SplashRun r = RunSplash(0.41f);
    ASSERT_FALSE(r.cover.empty());
    EXPECT_GT(r.lastLogoGrey, 0.01f);
    EXPECT_LT(r.lastLogoGrey, 0.1f);
    for (const Color& c : r.cover) {
        EXPECT_FLOAT_EQ(c.r, r.lastLogoGrey);
        EXPECT_FLOAT_EQ(c.g, r.lastLogoGrey);
        EXPECT_FLOAT_EQ(c.b, r.lastLogoGrey);
    }
}

TEST_F(SplashSceneTest, HeldLogoIsDecorationAndItsFrameDrawsNothingTwice) {
    SceneManager::LoadScene("Splash");
    Engine::RunFrames(60);  // in the hold
    for (Vector2 p : {Vector2(360, 640), Vector2(10, 10)}) EXPECT_FALSE(UI::IsOverGraphic(p)) << p.x << ", " << p.y;

    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    for (int i = 0; i < 3; ++i) App::DrawFrame(*ctx);
    ctx->ResetStats();
    App::DrawFrame(*ctx);
    const RenderContext::DrawStats& st = ctx->stats();
    EXPECT_EQ(st.clears, 0);  // the black backdrop covers the screen
    EXPECT_EQ(st.draws, 2);   // the backdrop and the logo
    EXPECT_EQ(st.blended, 1);  // only the logo, which has see-through pixels
    EXPECT_EQ(st.resampled, 0);  // its held grey is kept in a copy, not modulated every frame
    // The logo still shows in that grey: its shield is near white, its corner see-through.
    Image2D shot = ctx->Capture();
    uint32_t shield = shot.At(360, 470), corner = shot.At(152, 422);
    EXPECT_GT(shield & 0xff, 200u);
    EXPECT_EQ(corner & 0xffffff, 0u);
}

}  // namespace
