/*
 * Builds small 2D skeletons, runs engine frames and reads back the mesh the renderer bakes from
 * them. An attachment is expected as one quad of two triangles, in the order it was added to the
 * skeleton data. The fixture resets the engine before and after a test, so objects and frame state
 * do not pass from one test to the next.
 */
#include <gtest/gtest.h>

#include "platform/app/App.h"
#include "platform/render/SkeletonRenderer2D.h"
#include "platform/render/Skeleton2D.h"
#include "support/LogCapture.h"

namespace {

class SkeletonRenderer2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        App::InstallFrameHooks();
    }
    void TearDown() override { Engine::Reset(); }
};

// Relies on four consecutive vertices per attachment: quad 1 averages vertices 4 to 7.
Vector3 Center(const Mesh& m, int quad) {
    Vector3 sum(0);
    for (int i = 0; i < 4; ++i) sum += m.vertices[static_cast<size_t>(quad * 4 + i)];
    return sum / 4.0f;
}

TEST_F(SkeletonRenderer2DTest, AttachmentsSitOnTheirPosedBonesAndFollowTheAnimation) {
    auto data = std::make_shared<SkeletonData2D>();
    data->AddBone("root");
    int arm = data->AddBone("arm", "root", {1, 0});
    data->AddAttachment({"hand", arm, {0, 2}, 0, {0.5f, 1}, Color(1, 0, 0, 0.5f)});
    data->AddAttachment({"body", 0, {0, 0}, 0, {1, 1}, Color(0, 1, 0)});
    // Both keys hold 90, so the pose does not depend on how far into the clip the frames have
    // come.
    data->AddAnimation("wave", 1.0f).RotateKey(arm, 0, 90).RotateKey(arm, 1, 90);
    GameObject& g = GameObject::Create("Skeleton");
    SkeletonAnimation2D& skel = g.AddComponent<SkeletonAnimation2D>();
    skel.SetSkeletonData(data);
    g.AddComponent<MeshFilter>();
    SkeletonRenderer2D& r = g.AddComponent<SkeletonRenderer2D>();
    Engine::RunFrames(1);
    ASSERT_NE(r.bakedMesh(), nullptr);
    const Mesh& m = *r.bakedMesh();
    ASSERT_EQ(m.triangleCount(), 4);
    EXPECT_TRUE(m.Valid());
    EXPECT_EQ(m.faceColors.front(), Color(1, 0, 0, 0.5f));
    Vector3 hand = Center(m, 0);
    EXPECT_NEAR(hand.x, 1, 1e-4f);
    EXPECT_NEAR(hand.y, 2, 1e-4f);
    // Later attachments lie nearer the camera, so they draw over earlier ones.
    EXPECT_LT(Center(m, 1).z, Center(m, 0).z);
    // Faces toward -z, where the cameras stand.
    EXPECT_LT(m.faceNormals().front().z, 0);

    skel.SetAnimation(0, "wave", true);
    Engine::RunFrames(2);
    hand = Center(*r.bakedMesh(), 0);
    // The hand hangs at (0, 2) from the arm at (1, 0); turned by 90 it hangs at (-2, 0), which
    // puts it at (-1, 0).
    EXPECT_NEAR(hand.x, 1 - 2, 1e-3f);  // turned a quarter counter-clockwise about the arm
    EXPECT_NEAR(hand.y, 0, 1e-3f);
}

TEST_F(SkeletonRenderer2DTest, WithoutASkeletonItSaysSoOnce) {
    LogCapture log;
    GameObject& g = GameObject::Create("Bare");
    g.AddComponent<MeshFilter>();
    SkeletonRenderer2D& r = g.AddComponent<SkeletonRenderer2D>();
    Engine::RunFrames(3);
    EXPECT_FALSE(r.Bake());
    EXPECT_EQ(log.Count(LogLevel::Error, {"SkeletonRenderer2D", "Bare"}), 1);
}

}  // namespace
