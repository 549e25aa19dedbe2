/*
 * Loads small scenes in code, steps them frame by frame and checks how clouds drift and wrap, and
 * which backdrop picture each look puts on screen. A test hands a builder to Load, which registers
 * it as a scene and loads it; the builder leaves raw pointers in the test's locals, and the test
 * reads fields and positions between calls to Engine::RunFrames. Cases that loop end with
 * Engine::Reset, so their pointers must not be used past it. BackgroundTest adds the announced
 * look and the real scenery builder to the same fixture. The picture tests need no scene and look
 * straight at pixels, and the last test renders offscreen and compares colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "GameTestFixture.h"
#include "content/Scenery.h"
#include "platform/app/App.h"
#include "platform/base/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteRenderer.h"
#include "scenes/SceneryBuilder.h"
#include "stage/BackgroundObj.h"
#include "stage/Cloud.h"

namespace {

// A component on the level's first root that announces the look from its own start, as
// the tower builder does: it starts before the background objects below it.
class LookAnnouncer : public Behaviour<LookAnnouncer> {
public:
    // Set by the scene builder after AddComponent; Start runs later, in the first frame, and so
    // sends the chosen value instead of 0.
    int look = 0;

protected:
    // The result of Find is dereferenced unchecked, so a scene holding this component must also
    // have an object named BackgroundObj by the first frame.
    void Start() override { BroadcastMessage(*GameObject::Find("BackgroundObj"), "RefreshImage", look); }
};

// Keeps two kinds of global state from passing between tests: the render settings, which one test
// changes through the skybox, and the scene registry.
class SceneryTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        RenderSettings::Reset();
    }
    void TearDown() override {
        GameTestFixture::TearDown();
        RenderSettings::Reset();
        // The registered builders capture locals of the test by reference. Dropping them here
        // keeps a finished test's builder from being run against variables that are gone.
        SceneManager::ClearRegistry();
    }

    // A scene with a main camera at (0, 0, -10), orthographic size 4, built by the engine
    // as every scene is (fields set before the creation step).
    Scene* Load(const std::function<void(Scene&)>& build) {
        // The builder is captured by value because the registry keeps the lambda after Load
        // returns; a reference to the parameter would dangle.
        SceneManager::RegisterScene("Test", [build](Scene& s) {
            GameObject& cam = s.CreateRoot("Main Camera");
            cam.SetTag("MainCamera");
            cam.transform().SetPosition({0, 0, -10});
            cam.AddComponent<Camera>().orthographicSize = 4;
            build(s);
        });
        // No frame has run when this returns. Values set in the creation step, such as a cloud's
        // speed and width, can be read at once, while anything done in Start needs a RunFrames
        // call first.
        return SceneManager::LoadScene("Test");
    }

    // A speed of 0 asks the cloud to pick its own, which the tests expect between 0.1 and 0.2; any
    // other value passed here is the speed in world units per second.
    Cloud& MakeCloud(Scene& s, Vector3 pos, bool right, float speed, float scale = 1) {
        GameObject& g = s.CreateRoot("Cloud");
        g.transform().SetPosition(pos);
        g.transform().SetLocalScale(Vector3(scale));
        SpriteRenderer& sr = g.AddComponent<SpriteRenderer>();
        sr.sprite = content::CloudPicture(0);
        sr.pixelsPerUnit = 100;
        Cloud& c = g.AddComponent<Cloud>();
        // These fields are set after AddComponent and still count, because the creation step that
        // reads them comes after the builder has returned.
        c.m_bMoveRight = right;
        c.m_fSpecifySpeed = speed;
        return c;
    }
};

// One row of the drift table. Equal lo and hi demand an exact speed, while a specify of 0 goes
// with a range, since the speed is then random.
struct SpeedCase {
    const char* name;
    bool right;
    float specify;
    float lo, hi;  // allowed speed
    float yaw = 0;  // degrees about the vertical: its own right axis turns with it
};

TEST_F(SceneryTest, CloudDriftsAtItsSpeedAlongItsOwnAxis) {
    const SpeedCase cases[] = {
        {"fixed right", true, 0.5f, 0.5f, 0.5f},
        {"fixed left", false, 0.5f, 0.5f, 0.5f},
        {"random right", true, 0, 0.1f, 0.2f},
        {"random left", false, 0, 0.1f, 0.2f},
        {"fixed right, turned round", true, 0.5f, 0.5f, 0.5f, 180},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Cloud* cloud = nullptr;
        ASSERT_NE(Load([&](Scene& s) {
                      cloud = &MakeCloud(s, {0, 1, 5}, c.right, c.specify);
                      cloud->transform().SetEulerAngles({0, c.yaw, 0});
                  }),
                  nullptr);
        // The expected sign of the movement along world x. Turning the cloud by 180 degrees flips
        // its right axis: the last row gives 1 * -1 = -1, so at speed 0.5 two seconds should move
        // it by -1 * 2 * 0.5 = -1.
        const float along = (c.right ? 1.0f : -1.0f) * (c.yaw == 180 ? -1.0f : 1.0f);
        ASSERT_NE(cloud, nullptr);
        // Taken before the first frame, as the reference for the later check that drifting leaves
        // the speed unchanged.
        const float speed = cloud->m_fMoveSpeed;
        EXPECT_GE(speed, c.lo);
        EXPECT_LE(speed, c.hi);
        // Lets the drift get going first, so that a frame lost at the start does not count in the
        // measured distance.
        Engine::RunFrames(5);
        // Two seconds, measured twice: the speed stays the one picked at creation.
        for (int round = 0; round < 2; ++round) {
            Vector3 from = cloud->transform().position();
            Engine::RunFrames(120);
            Vector3 moved = cloud->transform().position() - from;
            EXPECT_NEAR(moved.x, along * 2 * speed, 1e-3f);
            EXPECT_NEAR(moved.y, 0, 1e-5f);
            // A half turn in floating point need not leave z exactly zero, so z is given more room
            // than y.
            EXPECT_NEAR(moved.z, 0, 1e-4f);
            EXPECT_FLOAT_EQ(cloud->m_fMoveSpeed, speed);
        }
        Engine::Reset();
    }
}

TEST_F(SceneryTest, RandomCloudSpeedsDiffer) {
    // A fixed seed makes the eight picks the same on each run, so the spread test below cannot
    // fail by chance.
    Random::InitState(7);
    std::vector<Cloud*> clouds;
    ASSERT_NE(Load([&](Scene& s) {
                  for (int i = 0; i < 8; ++i) clouds.push_back(&MakeCloud(s, {0, float(i), 5}, false, 0));
              }),
              nullptr);
    // Both start outside the 0.1 to 0.2 range on the wrong side, so the first cloud replaces them.
    // With no clouds the spread would be 0 - 1 = -1 and the last check would fail.
    float lo = 1, hi = 0;
    for (Cloud* c : clouds) lo = std::min(lo, c->m_fMoveSpeed), hi = std::max(hi, c->m_fMoveSpeed);
    EXPECT_GE(lo, 0.1f);
    EXPECT_LE(hi, 0.2f);
    // The threshold is 5% of the 0.1 wide range, measured between the slowest and the fastest
    // cloud.
    EXPECT_GT(hi - lo, 0.005f);  // each its own speed
}

TEST_F(SceneryTest, CloudWidthIsItsDrawnPixelWidth) {
    Cloud* plain = nullptr;
    Cloud* doubled = nullptr;
    ASSERT_NE(Load([&](Scene& s) {
                  plain = &MakeCloud(s, {0, 0, 5}, false, 1);
                  doubled = &MakeCloud(s, {0, 2, 5}, false, 1, 2);
              }),
              nullptr);
    const float w = static_cast<float>(content::CloudPicture(0)->width());
    EXPECT_NEAR(plain->m_fSpriteWidth, w, 1e-3f);
    // The width is in pixels and follows the object's scale: a picture 200 pixels wide at scale 2
    // must report 400. The wrap test compares this number with screen coordinates.
    EXPECT_NEAR(doubled->m_fSpriteWidth, 2 * w, 1e-3f);
}

struct WrapCase {
    const char* name;
    bool right;
};

// The cloud crosses the screen edge and comes back to where it started, then drifts on.
TEST_F(SceneryTest, CloudReturnsToItsStartOnceOffScreen) {
    for (const WrapCase& c : {WrapCase{"left", false}, WrapCase{"right", true}}) {
        SCOPED_TRACE(c.name);
        Cloud* cloud = nullptr;
        // None of the coordinates is zero, so a cloud sent back to the world's origin instead of
        // its own start would be noticed.
        const Vector3 origin(0.5f, 1.5f, 5);
        ASSERT_NE(Load([&](Scene& s) { cloud = &MakeCloud(s, origin, c.right, 3); }), nullptr);
        Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        const float w = cloud->m_fSpriteWidth;
        ASSERT_GT(w, 0);
        // World units moved in one frame at speed 3 and 60 frames a second: 0.05.
        const float step = 3.0f / 60.0f;
        // Projects at the start's height and depth, which is enough because the drift changes x
        // alone.
        auto screenX = [&](float worldX) { return cam->WorldToScreenPoint({worldX, origin.y, origin.z}).x; };
        // The edge lies one sprite width outside the screen on either side. With a width of 200 on
        // a screen 1080 wide, that is above 1280 going right and below -200 going left.
        auto beyond = [&](float sx) { return c.right ? sx > w + Screen::width() : sx < -w; };
        float last = origin.x;
        int frames = 0;
        bool wrapped = false;
        // The limit turns a cloud that does not wrap into a failed assertion instead of an endless
        // loop; 2000 frames are 100 world units of drift.
        while (frames++ < 2000) {
            Engine::RunFrames(1);
            float x = cloud->transform().position().x;
            // A step against the drift direction can only be the jump back, so the wrap is found
            // without asking the cloud.
            if (c.right ? x < last : x > last) {
                wrapped = true;
                break;
            }
            last = x;
        }
        ASSERT_TRUE(wrapped);
        // These two checks fix the wrap to one frame: the last position seen must still be inside
        // the edge, and one more step from it must be outside.
        EXPECT_FALSE(beyond(screenX(last))) << "wrapped a frame late";
        EXPECT_TRUE(beyond(screenX(last + (c.right ? step : -step)))) << "wrapped early";
        Vector3 p = cloud->transform().position();
        // The match must be exact, so the frame that wraps may not add a drift step on top of the
        // start position.
        EXPECT_FLOAT_EQ(p.x, origin.x);
        EXPECT_FLOAT_EQ(p.y, origin.y);
        EXPECT_FLOAT_EQ(p.z, origin.z);
        Engine::RunFrames(2);
        float after = cloud->transform().position().x;
        // Two frames after the wrap the cloud must be 0.1 from its start: at 0.6 going right, at
        // 0.4 going left.
        EXPECT_NEAR(after, origin.x + (c.right ? 2 * step : -2 * step), 1e-4f);
        Engine::Reset();
    }
}

TEST_F(SceneryTest, DisabledCloudStandsAndEnabledDriftsOnFromWhereItIs) {
    Cloud* cloud = nullptr;
    ASSERT_NE(Load([&](Scene& s) { cloud = &MakeCloud(s, {0, 0, 5}, true, 0.6f); }), nullptr);
    Engine::RunFrames(60);
    cloud->SetEnabled(false);
    // Read straight after disabling, with no frame between, so a single further step would show.
    float stopped = cloud->transform().position().x;
    Engine::RunFrames(60);
    EXPECT_FLOAT_EQ(cloud->transform().position().x, stopped);
    cloud->SetEnabled(true);
    Engine::RunFrames(61);
    // At 0.6 units a second a frame moves 0.01, so the tolerance is two frames. It covers the 61st
    // frame whether or not the restarted drift moves in it.
    EXPECT_NEAR(cloud->transform().position().x, stopped + 0.6f, 0.02f);
    // Twice enabled, one drift: re-enabling does not stack routines.
    cloud->SetEnabled(false);
    cloud->SetEnabled(true);
    float from = cloud->transform().position().x;
    Engine::RunFrames(60);
    // Two drifts running together would cover 1.2 in this second, far outside the tolerance.
    EXPECT_NEAR(cloud->transform().position().x, from + 0.6f, 0.02f);
}

TEST_F(SceneryTest, CloudWithoutMainCameraDriftsAndSaysSoOnce) {
    LogCapture log;
    // Registered by hand because Load puts a main camera into its scenes.
    SceneManager::RegisterScene("Bare", [&](Scene& s) {
        GameObject& g = s.CreateRoot("Cloud");
        g.AddComponent<SpriteRenderer>().sprite = content::CloudPicture(1);
        g.AddComponent<Cloud>().m_fSpecifySpeed = 1;
    });
    ASSERT_NE(SceneManager::LoadScene("Bare"), nullptr);
    Engine::RunFrames(30);
    // The direction is left at its default, which has to be left for x to fall. Half a second at
    // speed 1 gives about -0.5, and -0.4 leaves room for a late start.
    EXPECT_LT(GameObject::Find("Cloud")->transform().position().x, -0.4f);
    // Thirty frames have passed without a camera, so a warning repeated per frame would be counted
    // here.
    EXPECT_EQ(log.Count(LogLevel::Warning, {"finds no main camera"}), 1);
}

TEST_F(SceneryTest, CloudDestroyedWhileDriftingStopsCleanly) {
    Cloud* cloud = nullptr;
    ASSERT_NE(Load([&](Scene& s) { cloud = &MakeCloud(s, {0, 0, 5}, true, 1); }), nullptr);
    Engine::RunFrames(3);
    Object::Destroy(cloud->gameObject());
    // The drift was running when its object was destroyed; these frames give a leftover routine
    // the chance to touch it. The cloud pointer is not used again, and the object is looked up by
    // name.
    Engine::RunFrames(3);
    EXPECT_EQ(GameObject::Find("Cloud"), nullptr);
}

// ---- background pictures ----

class BackgroundTest : public SceneryTest {
protected:
    // The level scene's layout: the first root announces the look from its start; then
    // the object "BackgroundObj" filled by the scenery builder.
    Scene* LoadLevel(int look) {
        // The look is captured by value, since the registered builder outlives this call.
        return Load([look](Scene& s) {
            GameObject& level = s.CreateRoot("Level");
            level.AddComponent<LookAnnouncer>().look = look;
            GameObject& bg = s.CreateRoot("BackgroundObj");
            // Puts the backdrop layers under the first object and the clouds under the second.
            scenes::AddScenery(bg, level);
        });
    }
    static std::vector<BackgroundObj*> Backgrounds() {
        return GameObject::Find("BackgroundObj")->GetComponentsInChildren<BackgroundObj>();
    }
};

TEST_F(BackgroundTest, RefreshImageAtTheLevelsStartShowsThatLookEverywhere) {
    for (int look = 0; look < content::kSceneryLooks; ++look) {
        SCOPED_TRACE(look);
        LogCapture log;
        ASSERT_NE(LoadLevel(look), nullptr);
        Engine::RunFrames(1);  // the starts run here: the announcer's first
        auto bgs = Backgrounds();
        // One BackgroundObj per layer, each holding one picture per look, so the look number is
        // used directly as the index into m_sprite_Image.
        ASSERT_EQ(bgs.size(), static_cast<size_t>(content::kBackdropLayers));
        for (BackgroundObj* bg : bgs) {
            ASSERT_EQ(bg->m_sprite_Image.size(), static_cast<size_t>(content::kSceneryLooks));
            SpriteRenderer* sr = bg->GetComponent<SpriteRenderer>();
            ASSERT_NE(sr, nullptr);
            // The announcer starts first, so a background that chose a picture in its own Start
            // would overwrite the announced one and fail for the other looks.
            EXPECT_EQ(sr->sprite, bg->m_sprite_Image[static_cast<size_t>(look)]) << bg->name();
        }
        EXPECT_EQ(log.Count(LogLevel::Error, {""}), 0);
        Engine::Reset();
    }
}

// The renderer is there for a message that arrives before the component's start.
TEST_F(BackgroundTest, RefreshImageBeforeStartShowsThePicture) {
    ASSERT_NE(LoadLevel(0), nullptr);
    GameObject& root = *GameObject::Find("BackgroundObj");
    // No frame has run since the load, so no Start has either. The scene's announcer would send 0,
    // so picture 2 can come only from this message.
    ASSERT_TRUE(BroadcastMessage(root, "RefreshImage", 2));
    for (BackgroundObj* bg : Backgrounds())
        EXPECT_EQ(bg->GetComponent<SpriteRenderer>()->sprite, bg->m_sprite_Image[2]) << bg->name();
}

TEST_F(BackgroundTest, RefreshImageOutOfRangeKeepsThePictureAndSaysSo) {
    // Look 1 is the middle one, so clamping would show: 3 would become 2 and -1 would become 0,
    // and neither is the picture that must stay.
    ASSERT_NE(LoadLevel(1), nullptr);
    Engine::RunFrames(1);
    for (int bad : {3, -1}) {
        LogCapture log;
        BroadcastMessage(*GameObject::Find("BackgroundObj"), "RefreshImage", bad);
        for (BackgroundObj* bg : Backgrounds()) EXPECT_EQ(bg->GetComponent<SpriteRenderer>()->sprite, bg->m_sprite_Image[1]);
        // Each layer rejects the number for itself, which makes one error per layer for a single
        // message.
        EXPECT_EQ(log.Count(LogLevel::Error, {"no picture"}), content::kBackdropLayers);
    }
}

TEST_F(BackgroundTest, CloudsGoUnderTheLevelRootAfterItsOwnChildren) {
    ASSERT_NE(Load([](Scene& s) {
                  GameObject& level = s.CreateRoot("Level");
                  level.CreateChild("Castle");
                  level.CreateChild("Enemies");
                  // Runs after both children exist; the clouds must be appended so that Castle and
                  // Enemies keep indices 0 and 1.
                  scenes::AddScenery(s.CreateRoot("BackgroundObj"), level);
              }),
              nullptr);
    Transform& level = GameObject::Find("Level")->transform();
    EXPECT_EQ(level.GetChild(0)->gameObject().name(), "Castle");
    EXPECT_EQ(level.GetChild(1)->gameObject().name(), "Enemies");
    auto clouds = level.gameObject().GetComponentsInChildren<Cloud>();
    ASSERT_GE(clouds.size(), 4u);
    int right = 0;
    for (Cloud* c : clouds) {
        right += c->m_bMoveRight ? 1 : 0;
        // Width and speed are already set though no frame has run, as they come from the creation
        // step.
        EXPECT_GT(c->m_fSpriteWidth, 0);
        EXPECT_GT(c->m_fMoveSpeed, 0);
    }
    // Together with the next check this demands clouds going both ways: the count must be neither
    // zero nor the full number.
    EXPECT_GT(right, 0);
    EXPECT_LT(right, static_cast<int>(clouds.size()));
}

// ---- the pictures themselves ----

float AlphaAt(const Image2D& img, int x, int y) { return UnpackColor(img.At(x, y)).a; }

// Nothing touches the picture's border (nothing is cut off) and the edges are soft.
void ExpectFreeBorderAndSoftEdges(const Image2D& img, bool bottomFilled) {
    int partial = 0;
    for (int x = 0; x < img.width; ++x) {
        EXPECT_EQ(AlphaAt(img, x, 0), 0) << "top row at " << x;
        if (!bottomFilled) {
            EXPECT_EQ(AlphaAt(img, x, img.height - 1), 0) << "bottom row at " << x;
        }
    }
    // A filled silhouette is opaque along the bottom row, corners included, so its side columns
    // cannot be clear and are left out.
    if (!bottomFilled) {
        for (int y = 0; y < img.height; ++y) {
            EXPECT_EQ(AlphaAt(img, 0, y), 0) << "left column at " << y;
            EXPECT_EQ(AlphaAt(img, img.width - 1, y), 0) << "right column at " << y;
        }
    }
    for (uint32_t p : img.pixels) {
        float a = UnpackColor(p).a;
        partial += a > 0.05f && a < 0.95f ? 1 : 0;
    }
    // Soft edges leave partly transparent pixels along the outline. A picture 256 wide needs at
    // least 129 of them; one with only full and empty pixels has none.
    EXPECT_GT(partial, img.width / 2) << "hard edges";
}

TEST(SceneryPictures, CloudsAreSoftAndWhole) {
    for (int i = 0; i < content::kCloudShapes; ++i) {
        SCOPED_TRACE(i);
        SpritePtr s = content::CloudPicture(i);
        ASSERT_NE(s, nullptr);
        ExpectFreeBorderAndSoftEdges(s->image(), false);
    }
}

TEST(SceneryPictures, SilhouettesReachTheFootAndClearTheTop) {
    for (auto layer : {content::BackdropLayer::FarMountains, content::BackdropLayer::NearHills}) {
        for (int look = 0; look < content::kSceneryLooks; ++look) {
            SCOPED_TRACE(std::to_string(static_cast<int>(layer)) + "/" + std::to_string(look));
            const Image2D& img = content::BackdropPicture(layer, look)->image();
            ExpectFreeBorderAndSoftEdges(img, true);
            // Full opacity in each column of the last row, so no sky can show through at the foot
            // of the hills.
            for (int x = 0; x < img.width; ++x) EXPECT_EQ(AlphaAt(img, x, img.height - 1), 1) << x;
        }
    }
}

TEST(SceneryPictures, EachLookHasItsOwnPicturesAndSky) {
    for (int layer = 0; layer < content::kBackdropLayers; ++layer) {
        auto l = static_cast<content::BackdropLayer>(layer);
        // Starting b at a + 1 compares each pair of looks once: 0 with 1, 0 with 2, then 1 with 2.
        for (int a = 0; a < content::kSceneryLooks; ++a)
            for (int b = a + 1; b < content::kSceneryLooks; ++b)
                EXPECT_NE(content::BackdropPicture(l, a)->image().pixels, content::BackdropPicture(l, b)->image().pixels)
                    << layer << ": " << a << " vs " << b;
    }
    for (int a = 0; a < content::kSceneryLooks; ++a) {
        auto sky = content::SkyGradient(a);
        // The first stop is the top of the sky and the last the bottom, so two are the least that
        // make a gradient.
        ASSERT_GE(sky.size(), 2u);
        EXPECT_EQ(content::SkyMaterial(a)->gradient.size(), sky.size());
        // Compares just the red of the top stop, so a new look needs its own red there even if the
        // rest of its sky differs.
        for (int b = a + 1; b < content::kSceneryLooks; ++b) EXPECT_NE(sky.front().r, content::SkyGradient(b).front().r);
    }
    // Night is darker than day at the top of the sky.
    EXPECT_LT(content::SkyGradient(2).front().b, content::SkyGradient(0).front().b);
}

// Draws the scenery under the master scene's lobby view for each look; the near hills
// show their look's colour at the bottom of the screen and the sky its own at the top.
// PARROX_SHOT_DIR=dir saves the pictures for a look by eye.
TEST_F(BackgroundTest, EachLookDrawsItsHillsAndSky) {
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    // Sampled colours are kept across the loop, because each scene is gone by the time the looks
    // are compared.
    Color hills[content::kSceneryLooks], sky[content::kSceneryLooks];
    for (int look = 0; look < content::kSceneryLooks; ++look) {
        SCOPED_TRACE(look);
        RenderSettings::skybox() = content::SkyMaterial(look);
        ASSERT_NE(LoadLevel(look), nullptr);
        Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        cam->transform().SetPosition({0, 3.5f, -10});
        cam->clearFlags = CameraClearFlags::Skybox;
        // The first frame runs the starts, which set the announced pictures; drawing before it
        // would miss them.
        Engine::RunFrames(2);
        App::DrawFrame(*ctx);
        Image2D shot = ctx->Capture();
        // With the variable unset nothing is written and the test checks colours alone.
        if (const char* dir = std::getenv("PARROX_SHOT_DIR")) {
            EXPECT_TRUE(ctx->SavePNG(std::string(dir) + "/scenery-" + std::to_string(look) + ".png").ok());
        }
        // Row 0 is the top of the image, so this is the middle column, 20 rows above the bottom
        // edge.
        hills[look] = UnpackColor(shot.At(shot.width / 2, shot.height - 20));
        sky[look] = UnpackColor(shot.At(8, 2));  // clear of the sun and moon
        Color top = content::SkyGradient(look).front();
        EXPECT_NEAR(sky[look].r, top.r, 0.03f);
        EXPECT_NEAR(sky[look].b, top.b, 0.03f);
        Engine::Reset();
    }
    for (int a = 0; a < content::kSceneryLooks; ++a) {
        Color skyBottom = content::SkyGradient(a).back();
        // Without hills this pixel would show the lower end of the sky, and the difference would
        // be near zero.
        EXPECT_GT(std::fabs(hills[a].g - skyBottom.g) + std::fabs(hills[a].b - skyBottom.b), 0.1f) << "no hills in look " << a;
        for (int b = a + 1; b < content::kSceneryLooks; ++b)
            EXPECT_GT(std::fabs(hills[a].r - hills[b].r) + std::fabs(hills[a].g - hills[b].g), 0.05f) << a << " vs " << b;
    }
}

}  // namespace
