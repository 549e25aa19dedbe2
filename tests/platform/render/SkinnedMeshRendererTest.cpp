/*
 * Exercises a renderer that bakes rigid parts, each tied to one bone, into a single mesh in the
 * renderer's own space. Most tests build the same two-bone figure, move a bone or the body, run
 * frames and compare the centres of the baked boxes with positions worked out by hand. Others
 * watch the mesh version to see when a bake happens, copy the figure, put a shared mesh on its
 * bones by index, or draw to an offscreen context and read pixels. Engine and render settings are
 * global, so the fixture resets both around a test.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/app/App.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SceneDraw.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/LogCapture.h"

namespace {

class SkinnedMeshRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        RenderSettings::Reset();
        App::InstallFrameHooks();
    }
    void TearDown() override {
        Engine::Reset();
        RenderSettings::Reset();
    }

    // A figure: a body object with the skin, and a rig of two bones elsewhere in the tree.
    struct Figure {
        // Plain pointers into the scene tree, not owned here: they are good only until the object
        // is destroyed or the engine is reset.
        GameObject* root;
        SkinnedMeshRenderer* skin;
        Transform* boneA;
        Transform* boneB;
    };
    // Body and rig are siblings under the root, so a baked position must go from bone to world and
    // then into the body's space. The two colours tell the parts apart in the baked face colours.
    Figure MakeFigure(Color a = Color(1, 0, 0), Color b = Color(0, 1, 0)) {
        GameObject& root = GameObject::Create("Figure");
        GameObject& body = root.CreateChild("Body");
        // The body stands off the origin on purpose: with both at zero, world space and the
        // renderer's space would give the same numbers and a mix-up would go unseen.
        body.transform().SetLocalPosition({0, 1, 0});
        GameObject& rig = root.CreateChild("Rig");
        GameObject& boneA = rig.CreateChild("A");
        boneA.transform().SetLocalPosition({1, 0, 0});
        // B is a child of A, so B's world position is (1, 2, 0) and it follows what is done to A.
        GameObject& boneB = boneA.CreateChild("B");
        boneB.transform().SetLocalPosition({0, 2, 0});
        body.AddComponent<MeshFilter>();
        auto& skin = body.AddComponent<SkinnedMeshRenderer>();
        skin.SetSharedMaterial(MakeMaterial(Color::White(), Shading::Unlit));
        skin.AddPart(MeshBuilder::Box({0.5f, 0.5f, 0.5f}, a), boneA.transform());
        // The offset is applied in B's space, half a unit up, which puts this box at (1, 2.5, 0)
        // in the world.
        skin.AddPart(MeshBuilder::Box({0.5f, 0.5f, 0.5f}, b), boneB.transform(),
                     glm::translate(Matrix4(1.0f), Vector3(0, 0.5f, 0)));
        return {&root, &skin, &boneA.transform(), &boneB.transform()};
    }
    static Vector3 BakedCenter(const SkinnedMeshRenderer& s, int part) {
        // Boxes have 24 corners each (four a face); their mean is the box's centre.
        const Mesh& m = *s.bakedMesh();
        Vector3 sum(0);
        // Holds only while all parts have the same number of vertices and lie in the mesh in part
        // order; part 1 of two boxes then covers vertices 24 to 47. A left-out part would make the
        // division wrong.
        const int per = static_cast<int>(m.vertices.size()) / static_cast<int>(s.parts().size());
        for (int i = 0; i < per; ++i) sum += m.vertices[static_cast<size_t>(part * per + i)];
        return sum / static_cast<float>(per);
    }
    static void ExpectNear(Vector3 a, Vector3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
};

TEST_F(SkinnedMeshRendererTest, PartsFollowTheirBonesInTheRenderersOwnSpace) {
    Figure f = MakeFigure();
    Engine::RunFrames(1);  // parts added after the enable join at the next late update
    ASSERT_NE(f.skin->bakedMesh(), nullptr);
    // The filter on the same object must hold the very mesh the renderer bakes, not a copy of it.
    EXPECT_EQ(f.skin->GetComponent<MeshFilter>()->mesh, f.skin->bakedMesh());
    // Body at y 1: bone A at (1, 0, 0) is (1, -1, 0) from it, B with its offset (1, 1.5, 0).
    ExpectNear(BakedCenter(*f.skin, 0), {1, -1, 0});
    ExpectNear(BakedCenter(*f.skin, 1), {1, 1.5f, 0});
    // Twelve triangles a box, with one colour for each triangle, in the order the parts were
    // added: red first, green last.
    EXPECT_EQ(f.skin->bakedMesh()->triangleCount(), 24);
    EXPECT_EQ(f.skin->bakedMesh()->faceColors.size(), 24u);
    EXPECT_EQ(f.skin->bakedMesh()->faceColors.front(), Color(1, 0, 0));
    EXPECT_EQ(f.skin->bakedMesh()->faceColors.back(), Color(0, 1, 0));

    // A turn of the parent bone swings the child's part round it, after the next frame.
    f.boneA->SetLocalEulerAngles({0, 0, 90});
    Engine::RunFrames(1);
    // The second box is 2.5 above bone A; a quarter turn about z takes (0, 2.5) to (-2.5, 0), and
    // A is at (1, -1) from the body.
    ExpectNear(BakedCenter(*f.skin, 1), {1 - 2.5f, -1, 0});
    EXPECT_TRUE(f.skin->bakedMesh()->Valid());
}

TEST_F(SkinnedMeshRendererTest, BakesOnlyWhenABoneOrTheRendererMoved) {
    Figure f = MakeFigure();
    Engine::RunFrames(1);
    // The version stands for the bake count here: equal versions mean the vertices were not
    // rewritten.
    const uint64_t v0 = f.skin->bakedMesh()->version();
    Engine::RunFrames(3);
    EXPECT_EQ(f.skin->bakedMesh()->version(), v0);
    f.boneB->SetLocalPosition({0, 3, 0});
    Engine::RunFrames(1);
    const uint64_t v1 = f.skin->bakedMesh()->version();
    EXPECT_NE(v1, v0);
    // B at 3 above A, plus the offset of 0.5, less the body's 1, gives 2.5.
    ExpectNear(BakedCenter(*f.skin, 1), {1, 2.5f, 0});
    // The body moving alone moves the parts in its own space the other way.
    f.skin->transform().SetLocalPosition({0, 2, 0});
    Engine::RunFrames(1);
    EXPECT_NE(f.skin->bakedMesh()->version(), v1);
    // The bone stays at y 0 in the world while the body is now at 2, hence -2.
    ExpectNear(BakedCenter(*f.skin, 0), {1, -2, 0});
}

TEST_F(SkinnedMeshRendererTest, FramesThatNobodyDrawsBakeNothingAndACameraBakesFirst) {
    Figure f = MakeFigure();
    Engine::RunFrames(1);
    MeshFilter& filter = *f.skin->GetComponent<MeshFilter>();
    ASSERT_NE(filter.mesh, nullptr);
    // The mesh is held directly so that its version can be read without going through bakedMesh(),
    // which brings a stale bake up to date and would hide whether the frames themselves had baked.
    const MeshPtr mesh = filter.mesh;
    (void)f.skin->bakedMesh();
    const uint64_t v0 = mesh->version();
    f.boneB->SetLocalPosition({0, 3, 0});
    Engine::RunFrames(5);  // headless: nothing draws
    // The bone has moved, yet five undrawn frames leave the mesh stale.
    EXPECT_EQ(mesh->version(), v0);

    GameObject& camObj = GameObject::Create("Cam");
    camObj.transform().SetPosition({0, 1, -10});
    camObj.AddComponent<Camera>();
    Engine::RunFrames(1);
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    ASSERT_TRUE(SceneDraw::DrawCameras(*ctx));
    // Drawing a camera must bake before the mesh is used, so the same mesh object now has a new
    // version and the bone's new place.
    EXPECT_NE(mesh->version(), v0);
    ExpectNear(BakedCenter(*f.skin, 1), {1, 2.5f, 0});
}

TEST_F(SkinnedMeshRendererTest, APartWhoseBoneIsGoneIsLeftOut) {
    Figure f = MakeFigure();
    // B is the leaf of the rig, so only its own box goes; bone A keeps its 12 triangles.
    Object::Destroy(f.boneB->gameObject());
    Engine::RunFrames(2);
    EXPECT_EQ(f.skin->bakedMesh()->triangleCount(), 12);
    EXPECT_TRUE(f.skin->bakedMesh()->Valid());
}

TEST_F(SkinnedMeshRendererTest, AMirroringBoneKeepsTheFacesOutside) {
    Figure f = MakeFigure();
    f.boneA->SetLocalScale({-1, 1, 1});
    // Bakes by a direct call, with no frame run since the figure was made.
    ASSERT_TRUE(f.skin->Bake(true));
    const Mesh& m = *f.skin->bakedMesh();
    const Vector3 c = BakedCenter(*f.skin, 0);
    // A negative scale on one axis reverses the winding of triangles. An outward normal points the
    // same way as the line from the box's centre to the face's centre, so the dot product must
    // stay positive for the 12 triangles of part 0.
    for (int t = 0; t < 12; ++t) {
        Vector3 faceCenter = (m.vertices[static_cast<size_t>(m.triangles[t * 3])] + m.vertices[static_cast<size_t>(m.triangles[t * 3 + 1])] +
                              m.vertices[static_cast<size_t>(m.triangles[t * 3 + 2])]) / 3.0f;
        EXPECT_GT(glm::dot(m.faceNormals()[static_cast<size_t>(t)], faceCenter - c), 0) << t;
    }
}

TEST_F(SkinnedMeshRendererTest, CopiesFollowTheirOwnBonesAndBakeTheirOwnMesh) {
    Figure f = MakeFigure();
    GameObject& copy = Object::Instantiate(*f.root);
    // The copy's root is moved five units, but body and rig move together, so positions in the
    // body's space do not change.
    copy.transform().SetPosition({5, 0, 0});
    Engine::RunFrames(1);
    auto* copySkin = copy.transform().Find("Body")->gameObject().GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(copySkin, nullptr);
    ASSERT_EQ(copySkin->parts().size(), 2u);
    // The bone reference must have been remapped to the matching object inside the copied tree;
    // one still pointing at the original rig would make the copy follow the wrong figure.
    EXPECT_EQ(copySkin->parts()[0].bone.get(), copy.transform().Find("Rig/A"));
    EXPECT_NE(copySkin->bakedMesh(), f.skin->bakedMesh());
    // Moving the copy's bone leaves the original's mesh alone.
    copy.transform().Find("Rig/A")->SetLocalPosition({3, 0, 0});
    Engine::RunFrames(1);
    ExpectNear(BakedCenter(*copySkin, 0), {3, -1, 0});
    ExpectNear(BakedCenter(*f.skin, 0), {1, -1, 0});
}

// ---- shared skinned meshes ----

// Two boxes, on bones 1 and 0 of whichever skeleton wears them.
SkinnedMeshPtr Outfit(int boneOfFirst = 1) {
    auto m = std::make_shared<SkinnedMesh>();
    m->name = "Outfit";
    // The index is taken as given, so a test can name a bone that the skeleton does not have.
    m->parts.push_back({MeshBuilder::Box({0.2f, 0.2f, 0.2f}, Color(0, 0, 1)), boneOfFirst});
    m->parts.push_back({MeshBuilder::Box({0.2f, 0.2f, 0.2f}, Color(0, 0, 1)), 0, glm::translate(Matrix4(1.0f), Vector3(0, 1, 0))});
    return m;
}

TEST_F(SkinnedMeshRendererTest, ASharedMeshPutsItsPartsOnTheBonesItsIndicesName) {
    Figure f = MakeFigure();
    // The order of this list gives the indices their meaning: 0 is bone A and 1 is bone B, so the
    // outfit's first box goes on B.
    f.skin->SetBones({f.boneA, f.boneB});
    const SkinnedMeshPtr outfit = Outfit();
    ASSERT_TRUE(f.skin->SetSharedMesh(outfit).ok());
    EXPECT_EQ(f.skin->sharedMesh(), outfit);
    ASSERT_EQ(f.skin->parts().size(), 2u);  // the parts added by hand are replaced
    EXPECT_EQ(f.skin->parts()[0].bone.get(), f.boneB);
    EXPECT_EQ(f.skin->parts()[1].bone.get(), f.boneA);
    Engine::RunFrames(1);
    ExpectNear(BakedCenter(*f.skin, 0), {1, 1, 0});  // bone B, from the body at y 1
    ExpectNear(BakedCenter(*f.skin, 1), {1, 0, 0});  // bone A and the part's offset
}

TEST_F(SkinnedMeshRendererTest, AMeshThatDoesNotFitTheSkeletonFailsAndChangesNothing) {
    Figure f = MakeFigure();
    f.skin->SetBones({f.boneA, f.boneB});
    const SkinnedMeshPtr fits = Outfit();
    ASSERT_TRUE(f.skin->SetSharedMesh(fits).ok());
    // A copy of the parts, taken before the failing calls, to compare with what is left after
    // them.
    const std::vector<SkinnedMeshRenderer::Part> before = f.skin->parts();
    // With two bones the valid indices are 0 and 1, so these are one past the end and one below
    // the start.
    for (int bone : {2, -1}) {
        SCOPED_TRACE(bone);
        const Status s = f.skin->SetSharedMesh(Outfit(bone));
        ASSERT_FALSE(s.ok());
        EXPECT_NE(s.error().find("bone " + std::to_string(bone)), std::string::npos) << s.error();
        EXPECT_EQ(f.skin->sharedMesh(), fits);
        ASSERT_EQ(f.skin->parts().size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(f.skin->parts()[i].mesh, before[i].mesh);
            EXPECT_EQ(f.skin->parts()[i].bone.get(), before[i].bone.get());
        }
    }
    // Null is refused in the same way: it does not take the current mesh off.
    EXPECT_FALSE(f.skin->SetSharedMesh(nullptr).ok());
    EXPECT_EQ(f.skin->sharedMesh(), fits);
}

TEST_F(SkinnedMeshRendererTest, ACopyWearsASharedMeshOnItsOwnBones) {
    Figure f = MakeFigure();
    f.skin->SetBones({f.boneA, f.boneB});
    // Copied after the bones were set and before any shared mesh is, so the copy has to resolve
    // indices through its own, remapped bone list.
    GameObject& copy = Object::Instantiate(*f.root);
    auto* copySkin = copy.transform().Find("Body")->gameObject().GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(copySkin, nullptr);
    ASSERT_TRUE(copySkin->SetSharedMesh(Outfit()).ok());
    EXPECT_EQ(copySkin->parts()[0].bone.get(), copy.transform().Find("Rig/A/B"));
    EXPECT_EQ(copySkin->parts()[1].bone.get(), copy.transform().Find("Rig/A"));
}

TEST_F(SkinnedMeshRendererTest, WithoutAMeshFilterItSaysSoOnce) {
    LogCapture log;
    GameObject& g = GameObject::Create("Lonely");
    GameObject& bone = GameObject::Create("Bone");
    auto& skin = g.AddComponent<SkinnedMeshRenderer>();
    skin.AddPart(MeshBuilder::Box({1, 1, 1}), bone.transform());
    // The direct bake fails, and the three frames after it must not add a second error.
    EXPECT_FALSE(skin.Bake(true));
    Engine::RunFrames(3);
    EXPECT_EQ(log.Count(LogLevel::Error, {"SkinnedMeshRenderer", "Lonely"}), 1);
}

TEST_F(SkinnedMeshRendererTest, DrawsWhereTheBonesAreWithTheMaterialItHolds) {
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    GameObject& cam = GameObject::Create("Camera");
    cam.transform().SetPosition({0, 0, -10});
    Camera& c = cam.AddComponent<Camera>();
    c.orthographicSize = 5;
    c.backgroundColor = Color(0, 0, 0);
    Figure f = MakeFigure(Color(1, 0, 0), Color(1, 0, 0));
    f.boneA->SetLocalPosition({-2, 0, 0});
    Engine::RunFrames(1);
    // Draws a fresh frame at each call, so it shows the scene as it is at that moment. Screen y is
    // counted from the bottom and image rows from the top, hence the flip.
    auto colorAt = [&](Vector3 world) {
        App::DrawFrame(*ctx);
        Image2D img = ctx->Capture();
        Vector3 s = c.WorldToScreenPoint(world);
        return UnpackColor(img.At(static_cast<int>(s.x), img.height - 1 - static_cast<int>(s.y)));
    };
    EXPECT_GT(colorAt(f.boneA->position()).r, 0.9f);
    // The bone's former side of the picture must show the black background, not a box left behind.
    EXPECT_LT(colorAt({2, 0, 0}).r, 0.1f);
    // The material swap the fever makes reaches the picture.
    f.skin->SetSharedMaterial(MakeMaterial(Color(0, 0, 1), Shading::Unlit));
    Color swapped = colorAt(f.boneA->position());
    EXPECT_LT(swapped.r, 0.1f);
}

}  // namespace
