// The roulette's helmet prizes against the helmets the knight wears: each picture is
// painted in the colour its skin's mesh shows most from the front, and holds its helmet
// whole. The pictures beside the meshes seen from the front are saved for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "GameTestFixture.h"
#include "content/KnightSkins.h"
#include "content/RouletteArt.h"
#include "platform/app/App.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderContext.h"

namespace {

// Outside every helmet's palette, so it is never mistaken for a helmet's colour.
const Color kBackdrop(1, 0, 1, 1);

class RouletteArtTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        RenderSettings::Reset();
        ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        GameObject& cam = GameObject::Create("Camera");
        cam.transform().SetPosition({0, kHeadCentreY, -10});
        Camera& c = cam.AddComponent<Camera>();
        c.orthographicSize = 640.0f / kPixelsPerMetre;
        c.backgroundColor = kBackdrop;
        GameObject& head = GameObject::Create("Head");
        head.transform().SetEulerAngles({0, 180, 0});  // his face toward the camera
        filter = &head.AddComponent<MeshFilter>();
        renderer = &head.AddComponent<MeshRenderer>();
    }
    void TearDown() override {
        RenderSettings::Reset();
        GameTestFixture::TearDown();
    }

    // Helmet i seen straight from the front, the middle of the screen cut out.
    Image2D FrontView(int i, Shading shading) {
        auto mesh = std::make_shared<Mesh>("Head");
        for (const SkinnedMesh::Part& part : content::KnightHeadSkins()[static_cast<size_t>(i)]->parts)
            mesh->Append(*part.mesh, part.offset);
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
        filter->mesh = mesh;
        renderer->SetSharedMaterial(MakeMaterial(Color::White(), shading));
        App::DrawFrame(*ctx);
        const Image2D full = ctx->Capture();
        Image2D cell(kCell, kCell);
        const int x0 = (full.width - kCell) / 2, y0 = (full.height - kCell) / 2;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) cell.At(x, y) = full.At(x0 + x, y0 + y);
        return cell;
    }

    // The colour most pixels share exactly, among the fully opaque ones not the backdrop's.
    static Color Dominant(const Image2D& img) {
        std::map<uint32_t, int> count;
        const uint32_t backdrop = PackColor(kBackdrop);
        for (uint32_t p : img.pixels)
            if ((p >> 24) == 0xff && p != backdrop) ++count[p];
        uint32_t best = 0;
        int most = 0;
        for (auto [p, n] : count)
            if (n > most) best = p, most = n;
        return UnpackColor(best);
    }

    static constexpr float kHeadCentreY = 0.27f;      // a helmet's middle, crests included (head space)
    static constexpr float kPixelsPerMetre = 300.0f;  // about the pictures' own scale
    static constexpr int kCell = 256;
    std::unique_ptr<RenderContext> ctx;
    MeshFilter* filter = nullptr;
    MeshRenderer* renderer = nullptr;
};

TEST_F(RouletteArtTest, EachHelmetPictureWearsItsSkinsMainColour) {
    Image2D sheet(kCell * 10, kCell * 2, Color(0.95f, 0.88f, 0.74f, 1));
    for (int i = 0; i < content::kHelmetPictureCount; ++i) {
        SCOPED_TRACE(i);
        const Color main = Dominant(FrontView(i, Shading::Unlit));
        const SpritePtr picture = content::HelmetPicture(i);
        const Color painted = Dominant(picture->image());
        sheet.Blit(FrontView(i, Shading::Lit), i * kCell, 0);
        sheet.Blit(picture->image(), i * kCell + (kCell - picture->image().width) / 2, kCell + (kCell - picture->image().height) / 2);
        EXPECT_NEAR(painted.r, main.r, 0.02f);
        EXPECT_NEAR(painted.g, main.g, 0.02f);
        EXPECT_NEAR(painted.b, main.b, 0.02f);
    }
    ASSERT_TRUE(SaveImagePNG(sheet, std::string(PARROX_BINARY_DIR) + "/roulette_helmets_vs_skins.png").ok());
}

// Each helmet fits its picture whole, horns and wings included: nothing is cut at an
// edge. An index beyond the ten draws nothing.
TEST(RouletteArt, EveryHelmetPictureHoldsItsWholeHelmetAndOthersAreEmpty) {
    for (int i = 0; i < content::kHelmetPictureCount; ++i) {
        SCOPED_TRACE(i);
        const SpritePtr picture = content::HelmetPicture(i);
        const Image2D& img = picture->image();
        ASSERT_GT(img.width, 0);
        int left = img.width, right = -1, top = img.height, bottom = -1;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if ((img.At(x, y) >> 24) != 0) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        EXPECT_GE(left, 3);
        EXPECT_GE(top, 3);
        EXPECT_LT(right, img.width - 3);
        EXPECT_LT(bottom, img.height - 3);
        // And it is not lost in the middle of it.
        EXPECT_GT(std::max(right - left, bottom - top), img.width * 2 / 3);
    }
    for (int i : {-1, content::kHelmetPictureCount}) {
        const SpritePtr picture = content::HelmetPicture(i);
        const Image2D& img = picture->image();
        EXPECT_FALSE(img.pixels.empty()) << i;
        EXPECT_TRUE(std::all_of(img.pixels.begin(), img.pixels.end(), [](uint32_t p) { return (p >> 24) == 0; })) << i;
    }
}

}  // namespace
