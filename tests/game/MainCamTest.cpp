#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "GameTestFixture.h"
#include "content/Scenery.h"
#include "platform/app/App.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/FollowCamera.h"
#include "scenes/Builders.h"
#include "stage/MainCam.h"

namespace {

// The master scene's cameras as the game builds them, in a scene of their own.
class MainCamTest : public GameTestFixture {
protected:
    void TearDown() override {
        GameTestFixture::TearDown();
        SceneManager::ClearRegistry();
    }

    void Load(const std::function<void(GameObject& cameras)>& tweak = {}) {
        SceneManager::RegisterScene("Master", [tweak](Scene& s) {
            GameObject& cameras = scenes::AddCameras(s.CreateRoot("Root"));
            if (tweak) tweak(cameras);
        });
        ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
        GameObject* mainObj = GameObject::Find("Main Camera");
        ASSERT_NE(mainObj, nullptr);
        mainCam = mainObj->GetComponent<MainCam>();
        main = mainObj->GetComponent<Camera>();
        follow = mainObj->GetComponent<FollowCamera>();
        ASSERT_NE(mainCam, nullptr);
        ASSERT_NE(main, nullptr);
        ASSERT_NE(follow, nullptr);
        ASSERT_TRUE(mainCam->m_enemyCam);
        ASSERT_TRUE(mainCam->m_objEnemyCamBorder);
        Engine::RunFrames(1);  // starts
    }

    // As the run controller does a second after the start, with the level's enemy camera placed.
    void StartInset(float enemyY) {
        mainCam->m_enemyCam->transform().SetPosition({-1.45f, enemyY, -10});
        mainCam->m_enemyCam->gameObject().SetActive(true);
        mainCam->m_objEnemyCamBorder->SetActive(true);
        mainCam->StartMergeCam();
    }
    void PutMainAt(float y) {
        Vector3 p = main->transform().position();
        main->transform().SetPosition({p.x, y, p.z});
    }
    bool InsetShown() const {
        return mainCam->m_enemyCam->isActiveAndEnabled() && mainCam->m_objEnemyCamBorder->activeInHierarchy();
    }
    bool InsetHidden() const { return !mainCam->m_enemyCam->enabled() && !mainCam->m_objEnemyCamBorder->activeSelf(); }

    MainCam* mainCam = nullptr;
    Camera* main = nullptr;
    FollowCamera* follow = nullptr;
};

TEST_F(MainCamTest, LobbyHasTheMainViewOnlyAndTheInsetAbove) {
    Load([](GameObject& cameras) {
        // Another size in the scene: the start sets the lobby's.
        cameras.transform().Find("Main Camera")->gameObject().GetComponent<Camera>()->orthographicSize = 7;
    });
    EXPECT_FLOAT_EQ(main->orthographicSize, 4);
    EXPECT_EQ(Camera::main(), main);
    EXPECT_EQ(Camera::allCamerasCount(), 1);
    EXPECT_TRUE(InsetHidden());
    Camera& enemy = *mainCam->m_enemyCam;
    EXPECT_GT(enemy.depth, main->depth);
    EXPECT_GT(enemy.rect.x, 0.5f);  // top right
    EXPECT_GT(enemy.rect.y, 0.5f);
    EXPECT_LE(enemy.rect.x + enemy.rect.width, 1);
    EXPECT_LE(enemy.rect.y + enemy.rect.height, 1);
    EXPECT_GE(enemy.rect.width, 0.25f);
    EXPECT_LE(enemy.rect.width, 0.34f);
    // The enemies' fire alert: the first child of the first child of "Cameras".
    Transform* alert = GameObject::Find("Cameras")->transform().GetChild(0)->GetChild(0);
    EXPECT_EQ(alert->gameObject().name(), "FireAlert");
}

struct MarkerCase {
    const char* name;
    Vector3 euler;  // of both markers
    Vector3 left, right;
};

// The lobby view stands at (0, 3.5, -10) with orthographic size 4 on a 9:16 screen: the
// viewport's side mid points are (-/+2.25, 3.5, -10); each marker moves (-0.5, 0, 10) in its own axes.
TEST_F(MainCamTest, StartPlacesTheEdgeMarkersAtTheViewsSides) {
    const MarkerCase cases[] = {
        {"unturned", {0, 0, 0}, {-2.75f, 3.5f, 0}, {1.75f, 3.5f, 0}},
        {"turned about y", {0, 180, 0}, {-1.75f, 3.5f, -20}, {2.75f, 3.5f, -20}},
        {"turned about z", {0, 0, 90}, {-2.25f, 3.0f, 0}, {2.25f, 3.0f, 0}},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load([&c](GameObject& cameras) {
            Transform* markers = cameras.transform().GetChild(0);
            markers->GetChild(0)->SetLocalEulerAngles(c.euler);
            markers->GetChild(1)->SetLocalEulerAngles(c.euler);
        });
        Transform* markers = GameObject::Find("Cameras")->transform().GetChild(0);
        Vector3 l = markers->GetChild(0)->position(), r = markers->GetChild(1)->position();
        EXPECT_NEAR(l.x, c.left.x, 1e-3f);
        EXPECT_NEAR(l.y, c.left.y, 1e-3f);
        EXPECT_NEAR(l.z, c.left.z, 1e-3f);
        EXPECT_NEAR(r.x, c.right.x, 1e-3f);
        EXPECT_NEAR(r.y, c.right.y, 1e-3f);
        EXPECT_NEAR(r.z, c.right.z, 1e-3f);
        Engine::Reset();
    }
}

// The markers (the fire alert among them) keep their place on screen while the view climbs.
TEST_F(MainCamTest, TheEdgeMarkersStayOnScreenAsTheViewClimbs) {
    Load([](GameObject&) {});
    Transform* markers = GameObject::Find("Cameras")->transform().GetChild(0);
    Engine::RunFrames(1);
    const Vector3 l0 = markers->GetChild(0)->position();
    follow->SetEnabled(false);
    main->transform().SetPosition(main->transform().position() + Vector3(0, 12, 0));
    Engine::RunFrames(1);
    const Vector3 l1 = markers->GetChild(0)->position();
    EXPECT_NEAR(l1.y - l0.y, 12, 1e-3f);
    EXPECT_NEAR(l1.x, l0.x, 1e-3f);
    const Vector3 vp = main->WorldToViewportPoint(l1 - Vector3(0, 0, l1.z - main->transform().position().z));
    EXPECT_NEAR(vp.y, 0.5f, 0.01f);  // still at mid height of the view
}

TEST_F(MainCamTest, MissingEdgeMarkersAreReportedAndTheSizeStillSet) {
    LogCapture log;
    Load([](GameObject& cameras) {
        Transform* markers = cameras.transform().GetChild(0);
        markers->GetChild(1)->SetParent(nullptr);  // one marker only
        cameras.transform().Find("Main Camera")->gameObject().GetComponent<Camera>()->orthographicSize = 9;
    });
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "edge markers"));
    EXPECT_FLOAT_EQ(main->orthographicSize, 4);
}

struct MergeCase {
    float mainY;
    bool shown;
};

// Enemy camera at y 30: the inset shows while the main camera is below 25.
TEST_F(MainCamTest, InsetShowsWhileFarBelowTheEnemy) {
    Load();
    StartInset(30);
    EXPECT_FLOAT_EQ(mainCam->GetBoundary(), 25);
    const MergeCase cases[] = {{3.5f, true}, {24.99f, true}, {25, false}, {28, false}, {24.5f, true}, {40, false}};
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.mainY);
        PutMainAt(c.mainY);
        Engine::RunFrames(1);
        EXPECT_EQ(InsetShown(), c.shown);
        EXPECT_EQ(InsetHidden(), !c.shown);
    }
    EXPECT_TRUE(mainCam->IsRoutineRunning("CamMergeRoutine"));
}

TEST_F(MainCamTest, StartMergeCamTwiceRunsOneRoutine) {
    Load();
    StartInset(30);
    mainCam->StartMergeCam();
    PutMainAt(10);
    Engine::RunFrames(1);
    EXPECT_TRUE(InsetShown());
    mainCam->StopMergeCam();  // would leave a second routine running, which would show it again
    Engine::RunFrames(2);
    EXPECT_TRUE(InsetHidden());
}

TEST_F(MainCamTest, StopMergeCamHidesTheInsetForGood) {
    Load();
    StartInset(30);
    PutMainAt(10);
    Engine::RunFrames(1);
    ASSERT_TRUE(InsetShown());
    mainCam->StopMergeCam();
    EXPECT_TRUE(InsetHidden());
    EXPECT_FALSE(mainCam->IsRoutineRunning("CamMergeRoutine"));
    Engine::RunFrames(3);
    EXPECT_TRUE(InsetHidden());
}

struct BoundaryCase {
    const char* name;
    float orthographicSize;
    float liftTo;      // 0: the enemy's boundary stays
    float expectTopY;  // the view's top edge, with the knight far above
};

// The knight is far above; the view follows only as far as the top boundary lets it.
TEST_F(MainCamTest, TopBoundaryFromTheEnemyCamera) {
    const BoundaryCase cases[] = {
        {"lobby size", 4, 0, 34},
        {"run size", 6, 0, 34},                  // the view's height comes from the real camera
        {"after the last kill", 6, 99999, 106},  // the knight at 100 is followed
    };
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        GameObject& knight = GameObject::Create("Knight");
        knight.transform().SetPosition({0, 100, 0});
        follow->SetTarget(&knight.transform());
        follow->followVertical = false;  // the knight's foothold move switched it off
        main->orthographicSize = c.orthographicSize;
        mainCam->m_enemyCam->transform().SetPosition({1.45f, 30, -10});
        mainCam->SetNumetricBoundary();
        EXPECT_TRUE(follow->followVertical);
        EXPECT_TRUE(follow->useTopBoundary);
        EXPECT_FLOAT_EQ(follow->topBoundary, 34);
        if (c.liftTo > 0) follow->SetTopBoundary(c.liftTo);
        Engine::RunFrames(300);
        EXPECT_NEAR(main->transform().position().y + main->orthographicSize, c.expectTopY, 1e-2f);
        Engine::Reset();
    }
}

TEST_F(MainCamTest, EnemyCameraGoneMidRunIsReported) {
    Load();
    StartInset(30);
    Engine::RunFrames(1);
    LogCapture log;
    Object::Destroy(mainCam->m_enemyCam->gameObject());
    Engine::RunFrames(3);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "no enemy camera"));
    EXPECT_FALSE(mainCam->IsRoutineRunning("CamMergeRoutine"));
    EXPECT_FALSE(mainCam->m_objEnemyCamBorder->activeSelf());
    mainCam->SetNumetricBoundary();
    EXPECT_EQ(log.Count(LogLevel::Error, {"no enemy camera"}), 2);
    mainCam->StopMergeCam();  // nothing left to hide: no harm
}

// The inset draws over the main view inside its frame: a marker far up is seen in the
// inset only. PARROX_SHOT_DIR=dir saves the picture.
TEST_F(MainCamTest, InsetShowsTheEnemyInsideItsFrame) {
    RenderSettings::Reset();
    RenderSettings::skybox() = content::SkyMaterial(1);
    Load();
    GameObject& enemy = GameObject::Create("Enemy");
    enemy.transform().SetPosition({-1.45f, 30, 0});
    SpriteRenderer& sr = enemy.AddComponent<SpriteRenderer>();
    sr.sprite = content::FireAlertPicture();
    sr.color = Color(1, 0, 0, 1);
    StartInset(30);
    Engine::RunFrames(1);
    ASSERT_TRUE(InsetShown());
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    App::DrawFrame(*ctx);
    Image2D shot = ctx->Capture();
    if (const char* dir = std::getenv("PARROX_SHOT_DIR")) {
        EXPECT_TRUE(ctx->SavePNG(std::string(dir) + "/inset.png").ok());
    }
    Rect r = mainCam->m_enemyCam->pixelRect();
    auto at = [&](float x, float yUp) {
        return UnpackColor(shot.At(static_cast<int>(x), shot.height - 1 - static_cast<int>(yUp)));
    };
    Color centre = at(r.x + r.width / 2, r.y + r.height / 2);
    EXPECT_GT(centre.r, 0.8f);  // the red sign in the middle of the inset
    EXPECT_LT(centre.g, 0.3f);
    Color edge = at(r.x - 2, r.y + r.height / 2);  // on the frame's band, just outside the inset
    EXPECT_GT(edge.r + edge.g + edge.b, 2.4f) << "no frame";
    RenderSettings::Reset();
}

}  // namespace
