#include <gtest/gtest.h>

#include "core/SplashScene.h"
#include "scenes/BuildScenes.h"

namespace {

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

TEST_F(SplashSceneTest, TimelineOnTheVirtualClock) {
    SceneManager::LoadScene("Splash");
    GameObject* splashObj = GameObject::Find("SplashScene");
    ASSERT_NE(splashObj, nullptr);
    Handle<GameObject> splash(splashObj);
    Image* logo = splashObj->transform().Find("Logo")->gameObject().GetComponent<Image>();
    Image* black = splashObj->transform().Find("Black")->gameObject().GetComponent<Image>();

    float masterReadyAt = -1, loadStartedAt = -1, lastLogoGrey = -1, endedAt = -1;
    float peakGrey = 0;
    std::vector<Color> coverColors;
    for (int frame = 1; frame <= 600 && splash; ++frame) {
        Engine::Frame(1.0f / 60.0f);
        float now = frame / 60.0f;
        if (!splash) {
            endedAt = now;
            break;
        }
        if (logo->gameObject().activeSelf()) {
            lastLogoGrey = logo->color.r;
            peakGrey = std::max(peakGrey, logo->color.r);
        } else if (loadStartedAt < 0) {
            loadStartedAt = now;
        }
        if (masterReadyAt < 0 && SceneManager::GetSceneByName("Master")) masterReadyAt = now;
        if (masterReadyAt >= 0 && black->gameObject().activeSelf()) coverColors.push_back(black->color);
    }

    // Logo visible for fade-in 0.4 + hold 2 + fade-out 0.4 = about 2.8 s before the load.
    EXPECT_NEAR(loadStartedAt, 2.8f, 0.05f);
    EXPECT_GT(peakGrey, 0.95f);
    EXPECT_NEAR(masterReadyAt, loadStartedAt, 0.05f);
    EXPECT_EQ(SceneManager::GetSceneByName("Splash"), nullptr);
    // The cover fades for 0.4 s over the master scene, then the splash object is gone.
    EXPECT_NEAR(endedAt - masterReadyAt, 0.4f, 0.06f);
    ASSERT_FALSE(coverColors.empty());
    // Near-black grey of the logo's last fade-out step, not pure black, alpha falling.
    EXPECT_GT(coverColors.front().r, 0.0f);
    EXPECT_LT(coverColors.front().r, 0.1f);
    EXPECT_FLOAT_EQ(coverColors.front().r, lastLogoGrey);
    for (size_t i = 1; i < coverColors.size(); ++i) EXPECT_LE(coverColors[i].a, coverColors[i - 1].a);
    EXPECT_EQ(GameObject::Find("Root")->scene()->name(), "Master");
}

}  // namespace
