/*
 * Moves a target about and checks where the camera following it ends up, with switches,
 * boundaries, damping, shakes and panning in play. The fixture gives a view 6 units high and 3
 * wide, counted from its centre, and most expected positions follow from those two numbers. Tests
 * run either Engine::Frame, whose late update moves the camera, or Advance for a chosen stretch of
 * time. The camera and its target are shared through the fixture, so settings last from one step
 * of a test to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/base/Random.h"
#include "platform/engine/Engine.h"
#include "platform/render/FollowCamera.h"

namespace {

class FollowCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        SceneManager::ClearRegistry();
        m_knight = &GameObject::Create("Player");
        GameObject& cam = GameObject::Create("Main Camera");
        cam.transform().SetPosition({0, 0, -10});
        m_cam = &cam.AddComponent<FollowCamera>();
        m_cam->SetTarget(&m_knight->transform());
        m_cam->orthographicSize = 6;
        m_cam->aspect = 0.5f;  // half width 3
    }
    void TearDown() override { Engine::Reset(); }
    // The depth of -2 differs from the camera's -10, so a camera that copied its target's z would
    // show up in the depth check.
    void Knight(float x, float y) { m_knight->transform().SetPosition({x, y, -2}); }
    Vector3 CamPos() const { return m_cam->transform().position(); }

    GameObject* m_knight = nullptr;
    FollowCamera* m_cam = nullptr;
};

// A boundary limits the edge of the view, not its centre. A top at 34 stops the centre at 34 - 6 =
// 28, and a right edge at 2 stops it at 2 - 3 = -1, left of the knight. The offset counts before
// the limit: 20 + 1 = 21 is cut to 26.5 - 6 = 20.5.
TEST_F(FollowCameraTest, FollowsWithOffsetsSwitchesAndBoundaries) {
    struct Case {
        const char* name;
        bool horizontal, vertical;
        float verticalOffset;
        bool top, right;
        float topY, rightX;
        Vector2 knight;
        Vector2 expect;
    };
    const Case cases[] = {
        {"both axes", true, true, 0, false, false, 0, 0, {1, 20}, {1, 20}},
        {"vertical offset", true, true, 0.625f, false, false, 0, 0, {1, 20}, {1, 20.625f}},
        {"horizontal off", false, true, 0, false, false, 0, 0, {1.45f, 20}, {0, 20}},
        {"vertical off", true, false, 0, false, false, 0, 0, {1.45f, 20}, {1.45f, 0}},
        {"top boundary keeps the top edge under it", true, true, 0, true, false, 34, 0, {1, 40}, {1, 28}},
        {"below the top boundary: free", true, true, 0, true, false, 34, 0, {1, 20}, {1, 20}},
        {"offset pushes into the top boundary", true, true, 1, true, false, 26.5f, 0, {1, 20}, {1, 20.5f}},
        {"right boundary keeps the right edge left of it", true, true, 0, false, true, 0, 2, {1.45f, 5}, {-1, 5}},
        {"lifted top boundary", true, true, 0, true, false, 99999, 0, {1, 500}, {1, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An axis that is switched off keeps its old value, so without this the cases expecting 0
        // would see the position from the case before.
        m_cam->transform().SetPosition({0, 0, -10});
        m_cam->followHorizontal = c.horizontal;
        m_cam->followVertical = c.vertical;
        m_cam->verticalOffset = c.verticalOffset;
        m_cam->useTopBoundary = c.top;
        m_cam->topBoundary = c.topY;
        m_cam->useRightBoundary = c.right;
        m_cam->rightBoundary = c.rightX;
        Knight(c.knight.x, c.knight.y);
        Engine::Frame(1.0f / 60);  // the late update
        EXPECT_NEAR(CamPos().x, c.expect.x, 1e-4f);
        EXPECT_NEAR(CamPos().y, c.expect.y, 1e-4f);
        EXPECT_FLOAT_EQ(CamPos().z, -10) << "the camera keeps its depth";
        if (c.top) {
            EXPECT_LE(CamPos().y + m_cam->ViewHalfHeight(), c.topY + 1e-4f);
        }
        if (c.right) {
            EXPECT_LE(CamPos().x + m_cam->ViewHalfWidth(), c.rightX + 1e-4f);
        }
    }
}

TEST_F(FollowCameraTest, TheViewSizeHookMovesTheBoundaryWithTheZoom) {
    float size = 6;
    // The hook captures size by reference, so the change further down counts from the next frame.
    // The limit goes from 34 - 6 = 28 to 34 - 3 = 31, and the knight at 40 stays above both.
    m_cam->orthographicSizeHook = [&] { return size; };
    m_cam->SetTopBoundary(34);
    Knight(0, 40);
    Engine::Frame(1.0f / 60);
    EXPECT_NEAR(CamPos().y, 28, 1e-4f);
    size = 3;  // the kill zoom: a smaller view may rise further
    Engine::Frame(1.0f / 60);
    EXPECT_NEAR(CamPos().y, 31, 1e-4f);
}

TEST_F(FollowCameraTest, DampingConvergesAndAdvanceEqualsStepping) {
    m_cam->horizontalDamping = 0.2f;
    m_cam->verticalDamping = 0.5f;
    Knight(4, 10);
    m_cam->Advance(0.1f);
    EXPECT_GT(CamPos().y, 0);
    EXPECT_LT(CamPos().y, 10) << "damped: not there after one step";

    // One advance of 0.6 s lands where 36 frames of 1/60 s do.
    Vector3 start = CamPos();
    // The distance left has to shrink by the same factor however the time is cut up; moving a
    // fixed share per call would fail here. Setting the position back must also restart the
    // following from there, or the single advance would begin where the 36 small ones ended.
    for (int i = 0; i < 36; ++i) m_cam->Advance(1.0f / 60);
    Vector3 stepped = CamPos();
    m_cam->transform().SetPosition(start);
    m_cam->Advance(0.6f);
    EXPECT_NEAR(CamPos().x, stepped.x, 1e-4f);
    EXPECT_NEAR(CamPos().y, stepped.y, 1e-4f);

    for (int i = 0; i < 600; ++i) Engine::Frame(1.0f / 60);  // ten seconds of frames
    EXPECT_NEAR(CamPos().x, 4, 1e-3f);
    EXPECT_NEAR(CamPos().y, 10, 1e-3f);
}

// Both moves show at once, with no frame run in between. The knight at 30 is above the limit, so
// the camera stops at 20 - 6 = 14.
TEST_F(FollowCameraTest, ImmediateMovesIgnoreTheDampingButNotTheBoundaries) {
    m_cam->verticalDamping = 1;
    m_cam->horizontalDamping = 1;
    m_cam->SetTopBoundary(20);
    Knight(2, 30);
    m_cam->MoveToTargetImmediately();
    EXPECT_NEAR(CamPos().x, 2, 1e-5f);
    EXPECT_NEAR(CamPos().y, 14, 1e-5f);
    m_cam->MoveTo({-5, 0});
    EXPECT_NEAR(CamPos().x, -5, 1e-5f);
    EXPECT_NEAR(CamPos().y, 0, 1e-5f);
}

TEST_F(FollowCameraTest, LastKillLiftsTheBoundaryAndAdvancesOnlyHorizontally) {
    m_cam->SetTopBoundary(10);
    m_cam->horizontalDamping = 0.1f;
    Knight(1.45f, 30);
    Engine::Frame(1.0f / 60);
    float y = CamPos().y;
    EXPECT_NEAR(y, 4, 1e-4f);
    m_cam->topBoundary = 99999;
    m_cam->verticalOffset = 0;
    // Has to be off before the advance: with the boundary lifted, the camera would otherwise rise
    // towards the knight at 30. The 0.5 s are five times the horizontal damping, enough to bring x
    // within 0.02 of its target.
    m_cam->followVertical = false;
    m_cam->Advance(0.5f);
    m_cam->followVertical = true;
    EXPECT_FLOAT_EQ(CamPos().y, y);
    EXPECT_NEAR(CamPos().x, 1.45f, 0.02f);
}

TEST_F(FollowCameraTest, ShakesDecayBackToRestAndRepeatWithTheSeed) {
    struct Case {
        ShakePreset preset;
        float amplitude;
        float duration;
    };
    const Case cases[] = {{ShakePreset::Small, m_cam->smallShake.amplitude.x, m_cam->smallShake.duration},
                          {ShakePreset::Medium, m_cam->mediumShake.amplitude.x, m_cam->mediumShake.duration},
                          {ShakePreset::Big, m_cam->bigShake.amplitude.x, m_cam->bigShake.duration}};
    // With the target at the origin, the camera's position is the shake's offset alone.
    Knight(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        std::vector<std::vector<float>> runs;
        for (int run = 0; run < 2; ++run) {
            // Seeded before each run, so both draw the same numbers and their paths can be
            // compared for exact equality.
            Random::InitState(42);
            m_cam->Shake(c.preset);
            std::vector<float> path;
            float worst = 0;
            // Rounded up and two frames longer than the shake, so it is over when the rest
            // position is checked. A shake of 0.5 s would get 32 frames.
            int frames = static_cast<int>(std::ceil(c.duration * 60)) + 2;
            for (int i = 0; i < frames; ++i) {
                Engine::Frame(1.0f / 60);
                path.push_back(CamPos().x);
                path.push_back(CamPos().y);
                worst = std::max(worst, std::hypot(CamPos().x, CamPos().y));
            }
            EXPECT_GT(worst, 0.1f * c.amplitude) << "it shook";
            // Each axis may reach the amplitude by itself, so the distance may reach the square
            // root of two times that.
            EXPECT_LE(worst, c.amplitude * 1.4143f) << "within its amplitude";
            EXPECT_FALSE(m_cam->IsShaking());
            EXPECT_FLOAT_EQ(CamPos().x, 0);
            EXPECT_FLOAT_EQ(CamPos().y, 0);
            runs.push_back(path);
        }
        EXPECT_EQ(runs[0], runs[1]) << "the same seed shakes the same way";
    }
}

// The damping has to go on from the unshaken position. If it started from the shaken one, each
// offset would leak into the following.
TEST_F(FollowCameraTest, AShakeDoesNotDragTheFollowedPosition) {
    m_cam->verticalDamping = 0.3f;
    Knight(0, 5);
    m_cam->Shake(ShakePreset::Big);
    for (int i = 0; i < 300; ++i) Engine::Frame(1.0f / 60);
    EXPECT_NEAR(CamPos().y, 5, 1e-3f);
    EXPECT_NEAR(CamPos().x, 0, 1e-3f);
}

TEST_F(FollowCameraTest, APanTargetMovedByDragsLeadsWhileItIsSet) {
    m_cam->SetRightBoundary(10);
    Knight(0, 0);
    Engine::Frame(1.0f / 60);
    m_cam->PanBy({2, 1});
    m_cam->PanBy({1, 1});
    Engine::Frame(1.0f / 60);
    EXPECT_NEAR(CamPos().x, 3, 1e-5f);
    EXPECT_NEAR(CamPos().y, 2, 1e-5f);
    m_cam->PanBy({100, 0});  // past the boundary: the pan target stops at it
    // Read before any frame: PanBy itself stops the target at 10 - 3 = 7. Had it kept 103, the
    // drag back by 1 would leave the camera at 7 instead of 6.
    EXPECT_NEAR(m_cam->panTarget().x, 7, 1e-5f);
    m_cam->PanBy({-1, 0});   // and a drag back moves at once
    Engine::Frame(1.0f / 60);
    EXPECT_NEAR(CamPos().x, 6, 1e-5f);
    m_cam->ClearPanTarget();
    Engine::Frame(1.0f / 60);
    EXPECT_NEAR(CamPos().x, 0, 1e-5f);
}

TEST_F(FollowCameraTest, ALostTargetLeavesTheCameraWhereItIs) {
    Knight(3, 3);
    Engine::Frame(1.0f / 60);
    Object::Destroy(*m_knight);
    // The first frame carries out the destruction and the second runs with no target at all;
    // neither may move the camera.
    Engine::Frame(1.0f / 60);
    Engine::Frame(1.0f / 60);
    EXPECT_EQ(m_cam->target(), nullptr);
    EXPECT_NEAR(CamPos().x, 3, 1e-5f);
    EXPECT_NEAR(CamPos().y, 3, 1e-5f);
}

}  // namespace
