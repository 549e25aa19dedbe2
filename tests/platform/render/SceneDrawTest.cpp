/*
 * Builds small scenes from game objects, draws them into an offscreen context and checks the
 * resulting pixels, coordinate conversions and draw statistics. A test makes cameras and renderers
 * through the helpers, Draw runs one app frame into ctx and captures it, Pixel reads a spot and
 * EXPECT_COLOR compares it within a tolerance. The engine's objects and the render settings are
 * global, so the fixture resets them around each test, and loops that build a fresh scene per row
 * reset the engine again themselves. SceneDraw::LastStats describes the latest draw and therefore
 * has to be read after Draw. Most expected pixels rest on a 720 x 1280 screen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/App.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SceneDraw.h"
#include "platform/render/SpriteRenderer.h"

namespace {

// The object colours are pure channels and the clear colour is a mix, so a probe that misses its
// object cannot pass for one of them: sky differs from each by at least 0.6 in some channel.
const Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1), kSky(0.2f, 0.4f, 0.6f, 1);

class SceneDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        RenderSettings::Reset();
        // A fatal failure in SetUp keeps the test body from running, so the bodies and Draw may
        // dereference ctx without a check of their own.
        ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
    }
    // ctx is a member and goes with the fixture after this returns, so the engine's objects are
    // reset while the context they were drawn with still exists.
    void TearDown() override {
        Engine::Reset();
        RenderSettings::Reset();
    }

    // A camera at z = -10 looking along +z, as the game's cameras stand.
    Camera& MakeCamera(float size = 5, Vector3 pos = {0, 0, -10}, Color clear = kSky) {
        GameObject& g = GameObject::Create("Camera");
        g.transform().SetPosition(pos);
        Camera& c = g.AddComponent<Camera>();
        // The size is half the height of the view. At 5 the camera shows 10 units over 1280 px,
        // which is 128 px a unit, and the width of 720 px covers 5.625 units. Most pixel offsets
        // in the tests come from this scale.
        c.orthographicSize = size;
        c.backgroundColor = clear;
        return c;
    }
    MeshRenderer& MakeMesh(MeshPtr mesh, Color color, Vector3 pos = {0, 0, 0}, Shading shading = Shading::Unlit) {
        GameObject& g = GameObject::Create(mesh->name);
        g.transform().SetPosition(pos);
        // The mesh pointer is moved away here, so its name has to be read for the game object
        // before this line.
        g.AddComponent<MeshFilter>().mesh = std::move(mesh);
        MeshRenderer& r = g.AddComponent<MeshRenderer>();
        // Unlit is the default shading, so a probed pixel can be compared with the material's
        // colour directly, whatever the scene's light is.
        r.SetSharedMaterial(MakeMaterial(color, shading));
        return r;
    }
    // A picture pixel, y down from the top of the screen.
    Color Pixel(const Image2D& img, int x, int y) { return UnpackColor(img.At(x, y)); }
    // A tolerance of 0.02 is about five steps of a byte channel, which absorbs rounding on the way
    // to the picture and back. Alpha is not compared.
    static bool Near(Color a, Color b, float tol = 0.02f) {
        return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
    }
    Image2D Draw() {
        App::DrawFrame(*ctx);
        return ctx->Capture();
    }

    std::unique_ptr<RenderContext> ctx;
};

// As a macro it reports the line of the calling test and lets the caller stream more text after
// it. The arguments are evaluated once for the comparison and again for the message when it fails,
// so a failing Pixel(Draw(), ...) draws further frames.
#define EXPECT_COLOR(got, want)                                                                                  \
    EXPECT_TRUE(Near(got, want)) << "got (" << (got).r << ", " << (got).g << ", " << (got).b << ") want (" << (want).r \
                                 << ", " << (want).g << ", " << (want).b << ")"

TEST_F(SceneDrawTest, WorldAndScreenPointsRoundTripAndLandWhereTheViewPutsThem) {
    struct Case {
        const char* name;
        float size;
        Vector3 pos;
        Vector3 euler;  // camera turn
        Rect rect;
        Vector3 world;
        Vector3 screen;  // expected: logical pixels, origin bottom left; z the distance
    };
    // Screen x and y scale with the half height. The moved camera of size 6 sees a point 3 units
    // above its centre, so y is 640 + 3 / 6 * 640 = 960. The inset covers x 360 to 720 and y 640
    // to 1280, so its centre is (540, 960). With the camera rolled by 90 degrees its right axis
    // points along world +y, and 2.5 units up lands 2.5 * 128 = 320 px to the right.
    const Case cases[] = {
        {"centre", 5, {0, 0, -10}, {0, 0, 0}, {0, 0, 1, 1}, {0, 0, 0}, {360, 640, 10}},
        {"top edge", 5, {0, 0, -10}, {0, 0, 0}, {0, 0, 1, 1}, {0, 5, 0}, {360, 1280, 10}},
        {"right edge: the width follows the aspect", 5, {0, 0, -10}, {0, 0, 0}, {0, 0, 1, 1}, {5 * 720.0f / 1280, 0, 2}, {720, 640, 12}},
        {"moved camera", 6, {3, 30, -10}, {0, 0, 0}, {0, 0, 1, 1}, {3, 33, 0}, {360, 960, 10}},
        {"inset in the top right quarter", 2, {0, 0, -10}, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0}, {540, 960, 10}},
        {"inset, its top edge", 2, {0, 0, -10}, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 2, 0}, {540, 1280, 10}},
        {"camera rolled a quarter turn", 5, {0, 0, -10}, {0, 0, 90}, {0, 0, 1, 1}, {0, 2.5f, 0}, {360 + 320, 640, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Camera& cam = MakeCamera(c.size, c.pos);
        cam.transform().SetEulerAngles(c.euler);
        cam.rect = c.rect;
        Vector3 s = cam.WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-3f);
        // The way back needs the z that the first conversion returned: x and y alone name a whole
        // line along the view, and the distance picks the point on it.
        Vector3 back = cam.ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::length(back - c.world), 0, 1e-3f);
        // The same round trip through viewport coordinates, which run from 0 to 1 across the
        // camera's view rather than in pixels.
        Vector3 vp = cam.WorldToViewportPoint(c.world);
        EXPECT_NEAR(glm::length(cam.ViewportToWorldPoint(vp) - c.world), 0, 1e-3f);
    }
}

TEST_F(SceneDrawTest, ViewportCornersAreTheEdgesOfTheView) {
    Camera& cam = MakeCamera(4, {1, 2, -10});
    Vector3 left = cam.ViewportToWorldPoint({0, 0.5f, 0});
    Vector3 right = cam.ViewportToWorldPoint({1, 0.5f, 0});
    // Half the width is 4 * 720 / 1280 = 2.25 units, so around the camera's x of 1 the edges are
    // at -1.25 and 3.25.
    EXPECT_NEAR(left.x, 1 - 4 * 720.0f / 1280, 1e-4f);
    EXPECT_NEAR(right.x, 1 + 4 * 720.0f / 1280, 1e-4f);
    EXPECT_NEAR(left.y, 2, 1e-4f);
    // A viewport z of 0 means no distance from the camera, so the point lies in the camera's own
    // plane at z = -10.
    EXPECT_NEAR(left.z, -10, 1e-4f);
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
}

TEST_F(SceneDrawTest, ABoxShowsItsColourWhereItStandsAndTheClearColourElsewhere) {
    MakeCamera(5);
    MakeMesh(MeshBuilder::Box({2, 2, 2}), kRed);  // 2 units of 10 high: 256 px square at the centre
    Image2D img = Draw();
    EXPECT_COLOR(Pixel(img, 360, 640), kRed);
    // The box reaches 128 px from the centre. Probes at 120 and 140 px sit on either side of that
    // edge and leave room for its softened pixels.
    EXPECT_COLOR(Pixel(img, 360 - 120, 640 - 120), kRed);
    EXPECT_COLOR(Pixel(img, 360 - 140, 640), kSky);
    EXPECT_COLOR(Pixel(img, 360, 640 + 140), kSky);
    EXPECT_COLOR(Pixel(img, 10, 10), kSky);
}

TEST_F(SceneDrawTest, EveryPrimitiveShapeShowsItsFrontToTheCamera) {
    struct Case {
        const char* name;
        MeshPtr mesh;
    };
    const Case cases[] = {
        {"box", MeshBuilder::Box({2, 2, 2})},
        {"wedge", MeshBuilder::Wedge({2, 2, 2})},
        {"prism", MeshBuilder::Prism(6, 1, 2)},
        {"cylinder", MeshBuilder::Cylinder(1, 2)},
        {"cone", MeshBuilder::Cone(1, 2)},
        {"quad", MeshBuilder::Quad(2, 2)},
        {"flag", MeshBuilder::Flag(2, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        MakeCamera(5);
        // Seen from a little above, as the tower is, so tops and slopes face the camera too.
        MakeMesh(c.mesh, kRed, {c.mesh->name == "Flag" ? -1.0f : 0.0f, 0, 0});
        Image2D img = Draw();
        // The flag is moved a unit to the left so that this shared probe just below the screen's
        // centre falls on it too.
        EXPECT_COLOR(Pixel(img, 360, 640 + 20), kRed);
        // Closed shapes draw only their front: the back faces are never what shows.
        EXPECT_GT(SceneDraw::LastStats().primitives, 0);
        // A mesh of 12 triangles may send at most 12 / 2 + 2 = 8 primitives, so drawing its back
        // faces as well would fail. With four triangles or fewer the limit is no lower than the
        // full count and proves nothing.
        EXPECT_LE(SceneDraw::LastStats().primitives, std::max(2, c.mesh->triangleCount() / 2 + 2));
    }
}

TEST_F(SceneDrawTest, OutlinesAreSoftAndFacesShowNoSeams) {
    MakeCamera(5);
    MeshRenderer& quad = MakeMesh(MeshBuilder::Quad(4, 4), kRed);
    quad.transform().SetEulerAngles({0, 0, 30});  // slanted edges: stair-steps unless softened
    Image2D img = Draw();
    int partial = 0, seam = 0;
    for (int y = 300; y < 980; ++y)
        for (int x = 0; x < 720; ++x) {
            Color c = Pixel(img, x, y);
            bool red = Near(c, kRed), sky = Near(c, kSky);
            // A pixel that is neither face nor sky is a blend of the two. The square's sides are 4
            // * 128 = 512 px each, so a softened outline gives roughly one or more such pixels for
            // each of its 2048 px.
            if (!red && !sky) partial++;
        }
    // Along the face's diagonal (through the centre) every pixel is the face's own colour.
    for (int d = -150; d <= 150; ++d) {
        // The points run from -1.5 to 1.5 in the quad's own space. Its corners are at 2, so the
        // line stays clear of the blended outline and any other colour on it counts as a seam.
        Vector3 p = Camera::main()->WorldToScreenPoint(quad.transform().TransformPoint({d / 100.0f, d / 100.0f, 0}));
        // Screen points count y from the bottom and picture rows count from the top, hence the
        // flip: a y of 0.5 is row 1279.
        seam += !Near(Pixel(img, static_cast<int>(p.x), 1280 - 1 - static_cast<int>(p.y)), kRed);
    }
    EXPECT_GT(partial, 1000);  // the outline of about 2,000 px is blended, not stepped
    EXPECT_EQ(seam, 0);
}

// The green quad is 9 units from the camera and the red one 11. Both creation orders are tried, so
// a draw order that merely follows creation fails in one of them.
TEST_F(SceneDrawTest, TheNearerTriangleWinsWhicheverWasMadeFirst) {
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near made first" : "far made first");
        Engine::Reset();
        MakeCamera(5);
        if (nearFirst) MakeMesh(MeshBuilder::Quad(2, 2), kGreen, {0, 0, -1});
        MakeMesh(MeshBuilder::Quad(4, 4), kRed, {0, 0, 1});
        if (!nearFirst) MakeMesh(MeshBuilder::Quad(2, 2), kGreen, {0, 0, -1});
        Image2D img = Draw();
        EXPECT_COLOR(Pixel(img, 360, 640), kGreen);
        // 180 px is about 1.4 units: past the green quad's half width of 1 and still inside the
        // red one's 2.
        EXPECT_COLOR(Pixel(img, 360 + 180, 640), kRed);
    }
}

TEST_F(SceneDrawTest, ASmallPieceInFrontOfABigFaceShowsFromAnAngle) {
    // A ladder rail just in front of a wall block, seen from aside and above, as the
    // tower's ladders are: the wall's big triangles reach nearer than the rail's middle.
    struct Case {
        const char* name;
        Vector3 euler;
        float railX;
    };
    const Case cases[] = {
        {"turned left, rail on the left", {15, -30, 0}, -0.4f},
        {"turned left, rail on the right", {15, -30, 0}, 0.4f},
        {"turned right, rail on the left", {15, 30, 0}, -0.4f},
        {"turned right, rail on the right", {15, 30, 0}, 0.4f},
        {"from below", {-15, 20, 0}, -1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Camera& cam = MakeCamera(6);
        cam.transform().SetEulerAngles(c.euler);
        // The camera moves 30 units back along its own view direction, so it keeps looking at the
        // origin from the new angle. The rotation has to be set first because the position is
        // computed from it.
        cam.transform().SetPosition(cam.transform().rotation() * Vector3(0, 0, -30));
        MakeMesh(MeshBuilder::Box({4, 2.5f, 4}), kRed);
        // The wall's front face is at z = -2 and the rail spans -2.225 to -2.075, so a gap of only
        // 0.075 separates them. Sorting whole triangles by one distance each can easily get such a
        // pair wrong.
        MakeMesh(MeshBuilder::Box({0.15f, 2.5f, 0.15f}), kGreen, {c.railX, 0, -2.15f});
        Image2D img = Draw();
        for (float y : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
            // The probed points lie on the rail's front face, -2.15 - 0.15 / 2 = -2.225, and go
            // through the camera's own conversion, so the pixels follow the turned view.
            Vector3 s = cam.WorldToScreenPoint({c.railX, y, -2.225f});
            EXPECT_COLOR(Pixel(img, static_cast<int>(s.x), 1280 - 1 - static_cast<int>(s.y)), kGreen) << "at y " << y;
        }
    }
}

TEST_F(SceneDrawTest, SortingOrderDrawsOverWhateverTheDepth) {
    MakeCamera(5);
    MakeMesh(MeshBuilder::Quad(2, 2), kGreen, {0, 0, -1});
    MeshRenderer& far = MakeMesh(MeshBuilder::Quad(4, 4), kRed, {0, 0, 1});
    // The red quad stays two units farther away than the green one, so only the raised sorting
    // order can bring it to the front.
    far.sortingOrder = 1;
    EXPECT_COLOR(Pixel(Draw(), 360, 640), kRed);
}

TEST_F(SceneDrawTest, TheCullingMaskHidesALayer) {
    Camera& cam = MakeCamera(5);
    MeshRenderer& box = MakeMesh(MeshBuilder::Box({2, 2, 2}), kRed);
    box.gameObject().SetLayer(Layers::Terrain);
    EXPECT_COLOR(Pixel(Draw(), 360, 640), kRed);
    // The mask is a set of bits, one per layer. Inverting the box's bit leaves every other layer
    // visible, and the mask further down keeps that single bit.
    cam.cullingMask = ~Layers::Mask(Layers::Terrain);
    EXPECT_COLOR(Pixel(Draw(), 360, 640), kSky);
    cam.cullingMask = Layers::Mask(Layers::Terrain);
    EXPECT_COLOR(Pixel(Draw(), 360, 640), kRed);
}

TEST_F(SceneDrawTest, CamerasDrawInDepthOrderAndAnInsetOnlyInItsViewport) {
    Camera& a = MakeCamera(5, {0, 0, -10}, kRed);
    Camera& b = MakeCamera(5, {0, 0, -10}, kGreen);
    // Each camera clears the whole screen with its own colour, so the colour left at the corner
    // belongs to the one drawn last. The higher depth draws later, against the order of creation
    // here.
    a.depth = 1;  // made first but drawn last
    b.depth = 0;
    EXPECT_COLOR(Pixel(Draw(), 100, 100), kRed);
    a.depth = -1;
    EXPECT_COLOR(Pixel(Draw(), 100, 100), kGreen);

    // An inset over the main view: the top left quarter, clearing nothing, showing a box
    // of its own layer far from the main view.
    a.SetEnabled(false);
    Camera& inset = MakeCamera(1, {50, 0, -10});
    inset.depth = 5;
    // The viewport is 180 px wide and 320 px high, in the top left corner. The camera shows 2
    // units over 320 px, so the 4-unit box would be 640 px wide: it fills the inset, and a missing
    // cut at the viewport's edge would show at x = 200.
    inset.rect = {0, 0.75f, 0.25f, 0.25f};
    inset.clearFlags = CameraClearFlags::Nothing;
    // The box stands at x = 50, far outside the 5.6 units the main camera sees around 0, so blue
    // can come only from the inset.
    MakeMesh(MeshBuilder::Box({4, 4, 4}), kBlue, {50, 0, 0});
    Image2D img = Draw();
    EXPECT_COLOR(Pixel(img, 90, 160), kBlue);    // inside the inset (top left of the screen)
    EXPECT_COLOR(Pixel(img, 360, 640), kGreen);  // the main view, untouched
    EXPECT_COLOR(Pixel(img, 200, 160), kGreen);  // right of the inset: the blue box is cut at its edge
    // The main camera and the inset are counted; the disabled camera is not.
    EXPECT_EQ(SceneDraw::LastStats().cameras, 2);
}

TEST_F(SceneDrawTest, TheSkyGradientRunsFromTopToBottom) {
    struct Case {
        const char* name;
        std::vector<Color> colors;
        Color middle;
    };
    const Color top(0.2f, 0.4f, 0.9f, 1), mid(0.9f, 0.6f, 0.3f, 1), bottom(0.9f, 0.9f, 0.8f, 1);
    const Case cases[] = {
        {"two colours", {top, bottom}, Color::Lerp(top, bottom, 0.5f)},
        {"three colours", {top, mid, bottom}, mid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Camera& cam = MakeCamera(5);
        cam.clearFlags = CameraClearFlags::Skybox;
        // The scene's sky is set anew in every row, because Engine::Reset alone is not relied on
        // to clear the render settings.
        RenderSettings::skybox() = MakeSkyMaterial(c.colors);
        Image2D img = Draw();
        EXPECT_COLOR(Pixel(img, 360, 0), top);
        EXPECT_COLOR(Pixel(img, 360, 1279), bottom);
        EXPECT_TRUE(Near(Pixel(img, 360, 640), c.middle, 0.03f));
        // Smooth: neighbouring rows never jump by more than one step of the bytes.
        for (int y = 1; y < 1280; ++y) {
            uint32_t p = img.At(200, y), q = img.At(200, y - 1);
            // The shifts 0, 8 and 16 pick the three colour bytes of the packed pixel, and the top
            // byte is left out. The steepest channel changes by 0.7 * 255, about 179 steps, over
            // half the screen: some 0.28 a row, so a jump of two steps means a visible band.
            for (int k = 0; k < 24; k += 8)
                ASSERT_LE(std::abs(static_cast<int>((p >> k) & 0xff) - static_cast<int>((q >> k) & 0xff)), 1) << "row " << y;
        }
        // The camera's own sky wins over the scene's.
        cam.skybox = MakeSkyMaterial({kRed, kRed});
        // With both ends of the gradient red, the middle is red as well, and the scene's own
        // gradient has no such colour there.
        EXPECT_COLOR(Pixel(Draw(), 360, 640), kRed);
    }
}

TEST_F(SceneDrawTest, LitFacesTowardsTheLightAreBrighterAndUnlitOnesKeepTheirColour) {
    Camera& cam = MakeCamera(5);
    cam.transform().SetEulerAngles({30, -45, 0});  // looking down at a corner: three faces
    // As the turn is set before the position, the camera backs away along its view and the box
    // stays in the middle of the picture.
    cam.transform().SetPosition(cam.transform().rotation() * Vector3(0, 0, -10));
    RenderSettings::light().direction = {0, -1, 0};  // straight down: the top is lit fully
    MeshRenderer& box = MakeMesh(MeshBuilder::Box({3, 3, 3}), Color(0.8f, 0.8f, 0.8f, 1), {0, 0, 0}, Shading::Lit);
    Image2D img = Draw();
    Vector3 top = cam.WorldToScreenPoint({0, 1.5f, 0});
    // This point lies on the face at z = -1.5, whose normal is at a right angle to the light,
    // while the top faces it squarely. Just a clear gap between the two is asked for, not exact
    // shades.
    Vector3 side = cam.WorldToScreenPoint({-0.8f, -0.5f, -1.5f});
    Color t = Pixel(img, static_cast<int>(top.x), 1280 - static_cast<int>(top.y));
    Color s = Pixel(img, static_cast<int>(side.x), 1280 - static_cast<int>(side.y));
    EXPECT_GT(t.r, s.r + 0.2f);
    // Unlit shading has to give the material's own 0.8 grey on the very side that was darker a
    // moment ago.
    box.material().shading = Shading::Unlit;
    img = Draw();
    EXPECT_COLOR(Pixel(img, static_cast<int>(side.x), 1280 - static_cast<int>(side.y)), Color(0.8f, 0.8f, 0.8f, 1));
}

TEST_F(SceneDrawTest, AnInstanceMaterialChangesOnlyItsOwnRenderer) {
    MakeCamera(5);
    MaterialPtr shared = MakeMaterial(kRed, Shading::Unlit);
    MeshRenderer& left = MakeMesh(MeshBuilder::Quad(2, 2), kRed, {-2, 0, 0});
    MeshRenderer& right = MakeMesh(MeshBuilder::Quad(2, 2), kRed, {2, 0, 0});
    left.SetSharedMaterial(shared);
    right.SetSharedMaterial(shared);
    // material() gives the renderer a copy of its own before the colour is written, so the shared
    // material and the left quad stay red. Writing through the shared pointer would recolour both.
    right.material().color = kGreen;
    EXPECT_EQ(shared->color, kRed);
    Image2D img = Draw();
    // The quads stand 2 units either side of the centre, which is 2 * 128 = 256 px.
    EXPECT_COLOR(Pixel(img, 360 - 256, 640), kRed);
    EXPECT_COLOR(Pixel(img, 360 + 256, 640), kGreen);
    // Swapped at run time: the shared one comes back and the copy goes.
    right.SetSharedMaterial(MakeMaterial(kBlue, Shading::Unlit));
    EXPECT_FALSE(right.hasInstanceMaterial());
    EXPECT_COLOR(Pixel(Draw(), 360 + 256, 640), kBlue);
}

TEST_F(SceneDrawTest, AMirroredObjectStillShowsItsOutside) {
    MakeCamera(5);
    MeshRenderer& box = MakeMesh(MeshBuilder::Box({2, 2, 2}), kRed);
    // A negative scale on one axis reverses the winding of every triangle. Unless that is made up
    // for, front faces are taken for back faces and the box shows its inside.
    box.transform().SetLocalScale({-1, 1, 1});
    EXPECT_COLOR(Pixel(Draw(), 360, 640), kRed);
    // The colour alone cannot tell the front from the back of a plain red box. The limit on
    // primitives rules out passing by drawing both sides.
    EXPECT_LE(SceneDraw::LastStats().primitives, 6);
}

TEST_F(SceneDrawTest, SpritesStandWhereTheirPixelsPerUnitPutThemAndFlip) {
    MakeCamera(5);  // 128 px a unit
    Image2D img(64, 32, kRed);
    img.FillRect(32, 0, 32, 32, kGreen);  // left half red, right half green
    auto sprite = std::make_shared<Sprite>(std::move(img));
    GameObject& g = GameObject::Create("Sprite");
    SpriteRenderer& sr = g.AddComponent<SpriteRenderer>();
    sr.sprite = sprite;
    sr.pixelsPerUnit = 32;  // 2 x 1 units: 256 x 128 px
    Bounds b = sr.bounds();
    EXPECT_NEAR(b.size().x, 2, 1e-5f);
    EXPECT_NEAR(b.size().y, 1, 1e-5f);
    Image2D shot = Draw();
    // The sprite reaches 128 px to each side and 64 px up and down, so offsets of 100 are inside,
    // while 140 across and 70 up are outside.
    EXPECT_COLOR(Pixel(shot, 360 - 100, 640), kRed);
    EXPECT_COLOR(Pixel(shot, 360 + 100, 640), kGreen);
    EXPECT_COLOR(Pixel(shot, 360 + 140, 640), kSky);
    EXPECT_COLOR(Pixel(shot, 360, 640 - 70), kSky);
    sr.flipX = true;
    shot = Draw();
    // The flip swaps the halves about the sprite's centre, and the picture stays in the same
    // place.
    EXPECT_COLOR(Pixel(shot, 360 - 100, 640), kGreen);
    EXPECT_COLOR(Pixel(shot, 360 + 100, 640), kRed);
    // A sprite behind a box is hidden by it; in front, it shows.
    sr.flipX = false;
    MakeMesh(MeshBuilder::Box({1, 1, 1}), kBlue, {0, 0, -1});
    EXPECT_COLOR(Pixel(Draw(), 360, 640), kBlue);
    // The box spans z -1.5 to -0.5, so at -2 the sprite is in front of all of it.
    g.transform().SetPosition({0, 0, -2});
    EXPECT_COLOR(Pixel(Draw(), 360 - 20, 640), kRed);
}

TEST_F(SceneDrawTest, WithoutACameraTheFrameIsBlackUnderTheCanvasesAsBefore) {
    Image2D img = Draw();
    EXPECT_COLOR(Pixel(img, 360, 640), Color::Black());
    Camera& cam = MakeCamera(5);
    EXPECT_COLOR(Pixel(Draw(), 360, 640), kSky);
    // Deactivating the game object takes its camera out of drawing and out of the camera count,
    // though the object still exists and can come back.
    cam.gameObject().SetActive(false);
    EXPECT_COLOR(Pixel(Draw(), 360, 640), Color::Black());
    EXPECT_EQ(Camera::allCamerasCount(), 0);
    // A first camera that clears nothing draws over black, not over the last frame.
    cam.gameObject().SetActive(true);
    cam.clearFlags = CameraClearFlags::Nothing;
    EXPECT_COLOR(Pixel(Draw(), 360, 640), Color::Black());
}

TEST_F(SceneDrawTest, MainIsTheTaggedCamera) {
    // With no camera at all, main() is null rather than some default, so callers have to check for
    // it.
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& first = MakeCamera();
    Camera& tagged = MakeCamera();
    // While no camera carries the tag, the first one made stands in. A disabled tagged camera is
    // passed over in the same way.
    EXPECT_EQ(Camera::main(), &first);
    tagged.gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &tagged);
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &first);
}

// Destroys what it is told to in its Update: renderers and cameras going mid-frame.
class Destroyer : public Behaviour<Destroyer> {
public:
    std::vector<GameObject*> targets;
    std::vector<Component*> components;
    // The lists hold plain pointers and own nothing. They are emptied once used, because by the
    // next Update the objects behind them are gone and must not be touched again.
    void Update() override {
        for (GameObject* g : targets) Object::Destroy(*g);
        for (Component* c : components) Object::Destroy(*c);
        targets.clear();
        components.clear();
    }
};

TEST_F(SceneDrawTest, RenderersAndCamerasDestroyedMidFrameAreSafe) {
    Camera& cam = MakeCamera(5);
    MeshRenderer& box = MakeMesh(MeshBuilder::Box({2, 2, 2}), kRed);
    MeshRenderer& other = MakeMesh(MeshBuilder::Box({1, 1, 1}), kGreen, {2, 0, 0});
    GameObject& ps = GameObject::Create("Particles");
    ps.AddComponent<ParticleSystem>().bursts = {{0, 20}};
    ps.AddComponent<TrailRenderer>();
    GameObject& spriteObj = GameObject::Create("Sprite");
    spriteObj.AddComponent<SpriteRenderer>().sprite = std::make_shared<Sprite>(Image2D(8, 8, kBlue));
    // With the hook set, Engine::Frame draws in the middle of the frame, after Update has asked
    // for the destruction. That is the moment this test is about. The hook captures the fixture,
    // so it is taken off before the test ends.
    Engine::SetDrawHook([this] { App::DrawFrame(*ctx); });
    Particles::Update(0.1f, 0.1f);

    auto& d = GameObject::Create("Destroyer").AddComponent<Destroyer>();
    d.targets = {&box.gameObject(), &ps, &spriteObj};
    // Here a component goes and its game object stays, unlike the targets, where the whole object
    // goes.
    d.components = {&other};
    Engine::Frame(1 / 60.0f);  // destroyed in Update, drawn in the same frame, gone at its end
    Particles::Update(0.1f, 0.1f);
    Image2D img = Draw();
    EXPECT_COLOR(Pixel(img, 360, 640), kSky);
    EXPECT_EQ(Particles::ActiveSystems(), 0);

    // The Destroyer was not among its own targets, so d is still valid for a second round, this
    // time with the sole camera.
    d.targets = {&cam.gameObject()};
    Engine::Frame(1 / 60.0f);
    EXPECT_COLOR(Pixel(Draw(), 360, 640), Color::Black());
    Engine::SetDrawHook(nullptr);
}

TEST_F(SceneDrawTest, AnInconsistentMeshIsSkippedNotRead) {
    MakeCamera(5);
    auto mesh = MeshBuilder::Box({2, 2, 2}, kRed);
    mesh->triangles.push_back(0);
    mesh->triangles.push_back(1);
    // Three more indices without new normals make the triangle count and the normals disagree, and
    // the whole mesh is then left out, not just its last triangle: the centre shows sky.
    mesh->triangles.push_back(999);  // out of range, normals not recalculated
    MakeMesh(mesh, kRed);
    EXPECT_COLOR(Pixel(Draw(), 360, 640), kSky);
    // Now the counts agree again and only the index is wrong. The probe is a corner far from the
    // box, so the test asks that drawing gets through, not whether the box appears.
    mesh->RecalculateNormals();
    EXPECT_COLOR(Pixel(Draw(), 10, 10), kSky);  // the index is still out of range: nothing read past the end
}

TEST_F(SceneDrawTest, AnObjectCopiedFromATemplateDrawsOnItsOwn) {
    MakeCamera(5);
    GameObject& tmpl = Object::CreateTemplate("BoxTemplate");
    // The template carries the same components as a drawn object. That it stays out of the picture
    // comes from being a template, as its instantiated copy shows.
    tmpl.AddComponent<MeshFilter>().mesh = MeshBuilder::Box({2, 2, 2});
    tmpl.AddComponent<MeshRenderer>().SetSharedMaterial(MakeMaterial(kRed, Shading::Unlit));
    EXPECT_COLOR(Pixel(Draw(), 360, 640), kSky);  // a template draws nothing
    GameObject& copy = Object::Instantiate(tmpl);
    EXPECT_COLOR(Pixel(Draw(), 360, 640), kRed);
    copy.SetActive(false);
    EXPECT_COLOR(Pixel(Draw(), 360, 640), kSky);
}

}  // namespace

namespace {

// Four quadrants of different colours, so a shifted, flipped or mirrored picture shows.
SpritePtr QuadrantSprite() {
    // Rows count down from the top, so red is top left, green top right, blue bottom left and
    // white bottom right. Each quadrant is 32 x 16 pixels.
    Image2D img(64, 32, kRed);
    img.FillRect(32, 0, 32, 16, kGreen);
    img.FillRect(0, 16, 32, 16, kBlue);
    img.FillRect(32, 16, 32, 16, Color::White());
    return std::make_shared<Sprite>(std::move(img));
}

// The default of 32 pixels per unit makes a 64 x 32 picture 2 x 1 units, or 256 x 128 px under a
// camera of size 5.
SpriteRenderer& MakeSprite(SpritePtr sprite, Vector3 pos, float pixelsPerUnit = 32) {
    GameObject& g = GameObject::Create("Sprite");
    g.transform().SetPosition(pos);
    SpriteRenderer& sr = g.AddComponent<SpriteRenderer>();
    sr.sprite = std::move(sprite);
    sr.pixelsPerUnit = pixelsPerUnit;
    return sr;
}

// The colour expected where a translucent layer lies over an opaque one. Red at 0.5 over the sky
// gives (0.6, 0.2, 0.3). The result is opaque because the frame below it is.
Color Over(Color top, float alpha, Color below) {
    return {top.r * alpha + below.r * (1 - alpha), top.g * alpha + below.g * (1 - alpha),
            top.b * alpha + below.b * (1 - alpha), 1};
}

}  // namespace

TEST_F(SceneDrawTest, AnUprightSpriteIsCopiedOntoThePixelsItsQuadCovered) {
    struct Probe {
        int x, y;  // y down
        Color want;
    };
    struct Case {
        const char* name;
        Rect viewport;
        float size;
        Vector3 spritePos;
        float alpha;
        std::vector<Probe> probes;
    };
    const Color kWhite = Color::White(), kBlack = Color::Black();
    // A 64 x 32 picture at 32 px a unit through a camera of 128 px a unit: 256 x 128 px.
    const Case cases[] = {
        {"opaque, whole screen", {0, 0, 1, 1}, 5, {0.5f, 0.25f, 0},  1,
         {{300, 548, kRed}, {548, 548, kGreen}, {300, 668, kBlue}, {548, 668, kWhite},
          {292, 600, kSky}, {556, 600, kSky}, {424, 540, kSky}, {424, 676, kSky}}},
        {"translucent over the sky", {0, 0, 1, 1}, 5, {0.5f, 0.25f, 0}, 0.5f,
         {{300, 548, Over(kRed, 0.5f, kSky)}, {548, 668, Over(kWhite, 0.5f, kSky)}, {292, 600, kSky}}},
        {"cut at the edge of an inset viewport", {0.5f, 0.5f, 0.5f, 0.5f}, 2.5f, {-1.5f, 0, 0}, 1,
         {{356, 300, kBlack}, {364, 300, kGreen}, {364, 340, kWhite}, {472, 300, kGreen}, {480, 300, kSky},
          {400, 252, kSky}}},
        {"partly off the left of the screen", {0, 0, 1, 1}, 5, {-3, 0, 0}, 1,
         {{0, 620, kGreen}, {50, 620, kGreen}, {50, 660, kWhite}, {100, 700, kWhite}, {110, 640, kSky}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        Camera& cam = MakeCamera(c.size);
        cam.rect = c.viewport;
        SpriteRenderer& sr = MakeSprite(QuadrantSprite(), c.spritePos);
        sr.color = {1, 1, 1, c.alpha};
        // Several frames: the first draws stretch the picture, later ones copy a kept one.
        for (int frame = 0; frame < 4; ++frame) {
            Image2D img = Draw();
            // The sprite has to count as one copied picture in every frame, whether it was
            // stretched in that frame or taken from the kept copy.
            EXPECT_EQ(SceneDraw::LastStats().blits, 1);
            for (const Probe& p : c.probes) {
                SCOPED_TRACE(testing::Message() << "frame " << frame << " at " << p.x << ", " << p.y);
                EXPECT_COLOR(Pixel(img, p.x, p.y), p.want);
            }
        }
    }
}

TEST_F(SceneDrawTest, ACopiedSpriteKeepsItsPlaceBetweenMeshesBehindAndInFront) {
    MakeCamera(5);
    MakeMesh(MeshBuilder::Box({4, 4, 1}), kBlue, {0, 0, 2});      // behind: drawn before the sprite
    MakeMesh(MeshBuilder::Box({0.5f, 0.5f, 0.5f}), kGreen, {0, 0, -1});  // in front: after it
    MakeSprite(std::make_shared<Sprite>(Image2D(64, 32, kRed)), {0, 0, 0});
    // The copy has to land between two groups of triangles. Gathering all triangles into one batch
    // before or after it would lose either the front box or the back one.
    Image2D img = Draw();
    EXPECT_EQ(SceneDraw::LastStats().blits, 1);
    EXPECT_COLOR(Pixel(img, 360, 640), kGreen);        // the front box over the sprite
    EXPECT_COLOR(Pixel(img, 360 - 100, 640), kRed);    // the sprite over the back box
    // 100 px up is beyond the sprite's half height of 64 px and within the back box's 256.
    EXPECT_COLOR(Pixel(img, 360, 640 - 100), kBlue);   // the back box beyond the sprite
    EXPECT_COLOR(Pixel(img, 360 + 300, 640), kSky);
}

TEST_F(SceneDrawTest, TurnedMirroredOrTinySpritesStayTexturedQuads) {
    struct Case {
        const char* name;
        Vector3 euler;
        Vector3 scale;
        bool flipX, flipY;
        float pixelsPerUnit;
        bool copied;
    };
    // Only an upright, unflipped picture can be copied as it is. A half turn keeps the edges
    // straight but reverses the picture, so it is drawn as a quad as well. At 1600 pixels per unit
    // the sprite is 5.12 x 2.56 px.
    const Case cases[] = {
        {"upright", {0, 0, 0}, {1, 1, 1}, false, false, 32, true},
        {"turned", {0, 0, 30}, {1, 1, 1}, false, false, 32, false},
        {"upside down", {0, 0, 180}, {1, 1, 1}, false, false, 32, false},
        {"flipped across", {0, 0, 0}, {1, 1, 1}, true, false, 32, false},
        {"flipped up", {0, 0, 0}, {1, 1, 1}, false, true, 32, false},
        {"mirrored by its scale", {0, 0, 0}, {-1, 1, 1}, false, false, 32, false},
        {"a few pixels low", {0, 0, 0}, {1, 1, 1}, false, false, 1600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        MakeCamera(5);
        SpriteRenderer& sr = MakeSprite(std::make_shared<Sprite>(Image2D(64, 32, kRed)), {0, 0, 0}, c.pixelsPerUnit);
        sr.transform().SetEulerAngles(c.euler);
        sr.transform().SetLocalScale(c.scale);
        sr.flipX = c.flipX;
        sr.flipY = c.flipY;
        // The context adds up its statistics from draw to draw, so they are cleared here to count
        // this row's frame alone.
        ctx->ResetStats();
        Image2D img = Draw();
        EXPECT_EQ(SceneDraw::LastStats().blits, c.copied ? 1 : 0);
        // The sprite is the one thing in the scene, so any geometry call must be its quad. A
        // copied sprite makes none.
        EXPECT_EQ(ctx->stats().geometryCalls > 0, !c.copied);
        // This pixel lies wholly inside even the smallest sprite, which covers about x 357.4 to
        // 362.6 and y 638.7 to 641.3.
        EXPECT_COLOR(Pixel(img, 359, 639), kRed);  // drawn either way
    }
}

TEST_F(SceneDrawTest, ACameraMovingByFractionsOfAPixelKeepsTheStretchedCopy) {
    Camera& cam = MakeCamera(5);
    // 64 / 20 units at 128 px a unit: 409.6 px across, stretched from the picture.
    MakeSprite(QuadrantSprite(), {0, 0, 0}, 20);
    // The stretched copy is made during these frames, so its cost stays out of the count that
    // starts below.
    for (int frame = 0; frame < 3; ++frame) Draw();
    ctx->ResetStats();
    for (int frame = 1; frame <= 8; ++frame) {
        // Each frame moves the camera by a further 0.3 px across and 0.2 px up, 2.4 and 1.6 px by
        // the end, so the sprite's edges fall on many different fractions of a pixel.
        cam.transform().SetPosition({0.3f * static_cast<float>(frame) / 128, 0.2f * static_cast<float>(frame) / 128, -10});
        Draw();
        EXPECT_EQ(SceneDraw::LastStats().blits, 1);
    }
    // Nothing was stretched again in any of the eight frames, since the statistics run on from the
    // reset before the loop.
    EXPECT_EQ(ctx->stats().resampled, 0);
}

TEST_F(SceneDrawTest, AKeptCopyShowsItsClearSoftAndSolidRowsAsTheQuadDid) {
    MakeCamera(5);
    // Rows: clear, then half-transparent red on the left only, then solid blue.
    Image2D img(64, 32, Color::Clear());
    img.FillRect(0, 8, 32, 8, {1, 0, 0, 0.5f});
    img.FillRect(0, 16, 64, 16, kBlue);
    // Drawn at four times its size, the picture covers x 232 to 488 and y 576 to 704: clear rows
    // down to 608, soft ones to 640, solid ones to 704. The left half ends at x = 360.
    SpriteRenderer& sr = MakeSprite(std::make_shared<Sprite>(std::move(img)), {0, 0, 0});  // 256 x 128 px
    struct Case {
        float alpha;
        Color clear, soft, softRight, solid;
    };
    // The sprite's alpha multiplies the picture's, so the soft rows at 0.5 fade to 0.5 * 0.5 =
    // 0.25.
    const Case cases[] = {
        {1, kSky, Over(kRed, 0.5f, kSky), kSky, kBlue},
        {0.5f, kSky, Over(kRed, 0.25f, kSky), kSky, Over(kBlue, 0.5f, kSky)},  // a fading sprite blends its solid rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        sr.color = {1, 1, 1, c.alpha};
        Image2D shot;
        for (int frame = 0; frame < 4; ++frame) {
            // Cleared before every frame, so the check after the loop speaks of the fourth frame
            // alone, when the kept copy should be in use.
            ctx->ResetStats();
            shot = Draw();
        }
        EXPECT_EQ(ctx->stats().resampled, 0);  // from the kept copy
        EXPECT_EQ(SceneDraw::LastStats().blits, 1);
        EXPECT_COLOR(Pixel(shot, 300, 590), c.clear);
        EXPECT_COLOR(Pixel(shot, 300, 620), c.soft);
        EXPECT_COLOR(Pixel(shot, 420, 620), c.softRight);
        EXPECT_COLOR(Pixel(shot, 300, 670), c.solid);
        EXPECT_COLOR(Pixel(shot, 480, 700), c.solid);
        EXPECT_COLOR(Pixel(shot, 300, 710), kSky);
    }
}

namespace {

// Adds nothing to the fixture; it gives the tests of whole pieces a suite name of their own.
class SolidPieceTest : public SceneDrawTest {};

// A block with a stone on its face and a gate over the stone reaching a little past the
// face's far edge, seen corner-on. One by one, the gate's triangles reach farther than
// the stone's and would go under it; as one piece in mesh order the gate shows.
TEST_F(SolidPieceTest, ADetailOnAFaceShowsWhenThePieceKeepsItsMeshOrder) {
    // The order of the appends is the order of drawing when the piece keeps its mesh order: block,
    // stone, gate. The block's face is at z = -1.5, the stone reaches out to -1.56 and the gate to
    // -1.65. The gate starts at x = -1.65, past the face's edge at -1.5.
    auto piece = std::make_shared<Mesh>("Piece");
    piece->Append(*MeshBuilder::Box({3, 2.5f, 3}, kRed));
    piece->Append(*MeshBuilder::Box({1.0f, 0.6f, 0.06f}, kBlue), glm::translate(Matrix4(1.0f), Vector3(-0.8f, 0, -1.53f)));
    piece->Append(*MeshBuilder::Box({1.5f, 1.0f, 0.1f}, kGreen), glm::translate(Matrix4(1.0f), Vector3(-0.9f, 0, -1.6f)));
    piece->RecalculateNormals();
    piece->RecalculateBounds();
    for (bool ordered : {false, true}) {
        SCOPED_TRACE(ordered ? "in mesh order" : "triangle by triangle");
        Engine::Reset();
        Camera& cam = MakeCamera(6);
        // The colours come from the parts of the mesh, and a white material leaves them as they
        // are.
        MeshRenderer& r = MakeMesh(piece, Color::White());
        r.keepMeshOrder = ordered;
        r.transform().SetEulerAngles({0, 45, 0});
        Image2D img = Draw();
        Vector3 s = cam.WorldToScreenPoint(r.transform().TransformPoint({-0.8f, 0, -1.66f}));
        Color got = Pixel(img, static_cast<int>(s.x), 1280 - 1 - static_cast<int>(s.y));
        if (ordered) {
            EXPECT_COLOR(got, kGreen);
        } else {
            // Pins the result without keepMeshOrder as well, so the scene is known to need the
            // flag and the ordered case cannot pass by luck.
            EXPECT_COLOR(got, kBlue);  // what the one-by-one order gets wrong
        }
    }
}

TEST_F(SolidPieceTest, APieceStillSortsWithTheObjectsAroundIt) {
    Camera& cam = MakeCamera(6);
    MeshRenderer& block = MakeMesh(MeshBuilder::Box({3, 2.5f, 3}), kRed);
    block.keepMeshOrder = true;
    // Turned by 45 degrees, the block's near edge comes to z = -1.5 * 1.414, about -2.12, while at
    // x = -0.8 its face is back at about -1.32, well behind the rail.
    block.transform().SetEulerAngles({0, 45, 0});
    // In front: a ladder rail; behind: a wall far back reaching across.
    MakeMesh(MeshBuilder::Box({0.15f, 2.5f, 0.15f}), kGreen, {-0.8f, 0, -2.4f});
    MakeMesh(MeshBuilder::Box({20, 20, 0.5f}), kBlue, {0, 0, 6});
    Image2D img = Draw();
    auto at = [&](Vector3 w) {
        Vector3 s = cam.WorldToScreenPoint(w);
        return Pixel(img, static_cast<int>(s.x), 1280 - 1 - static_cast<int>(s.y));
    };
    EXPECT_COLOR(at({-0.8f, 0.5f, -2.5f}), kGreen);
    // The view is straight along z, so a probe's depth does not change its pixel. At x = 0.6 the
    // rail is out of the way, and x = 3 is past the block's half diagonal of 2.12, where just the
    // wall remains.
    EXPECT_COLOR(at({0.6f, 0.5f, -2.0f}), kRed);
    EXPECT_COLOR(at({3.0f, 0.5f, 5.5f}), kBlue);
}

}  // namespace
