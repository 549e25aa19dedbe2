#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/render/Mesh.h"
#include "platform/render/RenderContext.h"

namespace {

Vertex2D V(float x, float y, Color c) {
    Vertex2D v;
    v.position = {x, y};
    v.r = static_cast<uint8_t>(c.r * 255 + 0.5f);
    v.g = static_cast<uint8_t>(c.g * 255 + 0.5f);
    v.b = static_cast<uint8_t>(c.b * 255 + 0.5f);
    v.a = static_cast<uint8_t>(c.a * 255 + 0.5f);
    return v;
}

int Red(const Image2D& img, int x, int y) { return static_cast<int>(img.At(x, y) & 0xff); }

TEST(GeometryTest, TrianglesSharingAnEdgeNeitherOverlapNorLeaveAGap) {
    // Half-transparent red over black: a pixel drawn twice would come out brighter, one
    // missed stays black.
    struct Case {
        const char* name;
        Vector2 a, b, c, d;  // a quad split along a-c
    };
    const Case cases[] = {
        {"upright square on whole pixels", {100, 100}, {200, 100}, {200, 200}, {100, 200}},
        {"square on fractions", {100.3f, 100.7f}, {200.6f, 100.7f}, {200.6f, 200.2f}, {100.3f, 200.2f}},
        {"slanted quad", {110, 100}, {220, 130}, {190, 240}, {90, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        ctx->Clear(Color::Black());
        const Color half(1, 0, 0, 0.5f);
        Vertex2D v[4] = {V(c.a.x, c.a.y, half), V(c.b.x, c.b.y, half), V(c.c.x, c.c.y, half), V(c.d.x, c.d.y, half)};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        ctx->DrawGeometry(nullptr, v, 4, idx, 6, BlendMode::Blend);
        Image2D img = ctx->Capture();
        int inside = 0;
        for (int y = 90; y < 250; ++y)
            for (int x = 80; x < 230; ++x) {
                int r = Red(img, x, y);
                ASSERT_TRUE(r == 0 || std::abs(r - 128) <= 1) << x << "," << y << " red " << r;
                inside += r > 0;
            }
        // The pixel count matches the area (pixel centres inside).
        auto cross = [](Vector2 p, Vector2 q, Vector2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
        float area = 0.5f * (std::fabs(cross(c.a, c.b, c.c)) + std::fabs(cross(c.a, c.c, c.d)));
        EXPECT_NEAR(inside, area, area * 0.03f);
    }
}

TEST(GeometryTest, SoftEdgesFringeTheOutlineOnlyOutside) {
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    ctx->Clear(Color::Black());
    const Color red(1, 0, 0, 1);
    // A slanted triangle: a long edge from (100, 100) to (300, 180).
    Vertex2D v[3] = {V(100, 100, red), V(300, 180, red), V(100, 300, red)};
    const int idx[3] = {0, 1, 2};
    const uint8_t soft = 0b001;  // the edge from corner 0 to 1 only
    ctx->DrawGeometry(nullptr, v, 3, idx, 3, BlendMode::Blend, false, &soft);
    Image2D img = ctx->Capture();
    int partial = 0;
    for (int x = 110; x < 290; ++x) {
        float ye = 100 + (x + 0.5f - 100) * 0.4f;  // the edge at this column
        int first = static_cast<int>(std::ceil(ye - 0.5f));  // first row inside
        EXPECT_EQ(Red(img, x, first + 1), 255) << x;  // inside stays solid
        int above = Red(img, x, first - 1);
        partial += above > 0 && above < 255;
        EXPECT_EQ(Red(img, x, first - 3), 0) << x;  // the fringe is no wider than a pixel or so
    }
    EXPECT_GT(partial, 150);
    // The other two edges were not asked for: hard.
    for (int y = 120; y < 280; ++y) EXPECT_TRUE(Red(img, 99, y) == 0) << y;
}

TEST(GeometryTest, ShadedAndFlatTrianglesKeepTheirOrder) {
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    ctx->Clear(Color::Black());
    const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    // A shaded square (corners of different colours), then a flat square over it, then a
    // shaded one over that: each later one must cover the one before.
    Vertex2D v[12] = {V(100, 100, red), V(300, 100, blue), V(300, 300, red), V(100, 300, blue),
                      V(150, 150, green), V(250, 150, green), V(250, 250, green), V(150, 250, green),
                      V(190, 190, blue), V(210, 190, red), V(210, 210, blue), V(190, 210, red)};
    const int idx[18] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};
    ctx->DrawGeometry(nullptr, v, 12, idx, 18, BlendMode::Blend);
    Image2D img = ctx->Capture();
    EXPECT_EQ(img.At(160, 160) & 0xffffff, 0x00ff00u);  // the flat one over the first
    uint32_t centre = img.At(200, 200);
    EXPECT_NE(centre & 0xffffff, 0x00ff00u);            // the last shaded one over the flat
    EXPECT_GT((centre & 0xff) + ((centre >> 16) & 0xff), 200u);
    EXPECT_GT(img.At(110, 110) & 0xff, 100u);          // the first shows around the flat one
}

TEST(GeometryTest, FarOffAndBrokenCornersDrawWhatIsOnScreenAndNoMore) {
    const Color red(1, 0, 0, 1);
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        Vector2 a, b, c;
        bool covers;  // the screen's centre
    };
    const Case cases[] = {
        {"huge triangle over the screen", {-1e12f, -1e12f}, {1e12f, -1e12f}, {0, 1e12f}, true},
        {"far off the screen", {1e8f, 1e8f}, {2e8f, 1e8f}, {1e8f, 3e8f}, false},
        // A broken corner (a degenerate transform): the triangle is left out, not guessed at.
        {"a corner not a number", {nan, 0}, {720, 0}, {360, 1280}, false},
        {"infinite", {-INFINITY, 0}, {720, 0}, {360, 1280}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        ctx->Clear(Color::Black());
        Vertex2D v[3] = {V(c.a.x, c.a.y, red), V(c.b.x, c.b.y, red), V(c.c.x, c.c.y, red)};
        const uint8_t soft = 0b111;
        ctx->DrawGeometry(nullptr, v, 3, nullptr, 0, BlendMode::Blend, false, &soft);
        Image2D img = ctx->Capture();
        EXPECT_EQ(Red(img, 360, 640), c.covers ? 255 : 0);
    }
}

// A window's renderer (here SDL's own software one on the invisible video driver, as a
// GPU renderer is reached) softens edges with fringe quads instead.
TEST(GeometryTest, AWindowsRendererSoftensEdgesWithFringeQuads) {
#ifdef __SANITIZE_ADDRESS__
    // Starting SDL's video loads the system's GL libraries, which leak on their own.
    GTEST_SKIP() << "the video driver's libraries leak under the leak checker";
#endif
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto win = RenderContext::CreateWindow("test");
    unsetenv("SDL_VIDEODRIVER");
    if (!win) GTEST_SKIP() << "no offscreen video driver";
    const Color red(1, 0, 0, 1);
    auto partialPixels = [&](bool soft) {
        win->Clear(Color::Black());
        Vertex2D v[3] = {V(100, 100, red), V(600, 400, red), V(100, 900, red)};
        const uint8_t flags = soft ? 0b001 : 0;
        win->DrawGeometry(nullptr, v, 3, nullptr, 0, BlendMode::None, false, &flags);
        std::string file = testing::TempDir() + "/window_edges.png";
        EXPECT_TRUE(win->SavePNG(file));
        SDL_Surface* shot = IMG_Load(file.c_str());
        if (!shot) return -1;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(shot);
        int partial = 0, solid = 0;
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x) {
                uint32_t p = static_cast<const uint32_t*>(rgba->pixels)[y * rgba->pitch / 4 + x];
                uint32_t r = p & 0xff;
                partial += r > 20 && r < 235;
                solid += r >= 235;
            }
        SDL_FreeSurface(rgba);
        EXPECT_GT(solid, 1000);
        return partial;
    };
    EXPECT_LT(partialPixels(false), 10);
    EXPECT_GT(partialPixels(true), 100);
}

TEST(GeometryTest, EdgeNeighboursFindTheFaceAcrossEachEdge) {
    auto box = MeshBuilder::Box({1, 1, 1});
    const auto& nb = box->edgeNeighbours();
    ASSERT_EQ(nb.size(), box->triangles.size());
    for (size_t i = 0; i < nb.size(); ++i) EXPECT_GE(nb[i], 0) << "a closed box has no open edge: " << i;
    auto quad = MeshBuilder::Quad(1, 1);
    const auto& q = quad->edgeNeighbours();
    int open = 0, shared = 0;
    for (int n : q) (n < 0 ? open : shared)++;
    EXPECT_EQ(open, 4);    // the outline
    EXPECT_EQ(shared, 2);  // the diagonal, seen from both triangles
    // Recalculated after a change.
    quad->vertices[0].x -= 0.5f;
    quad->RecalculateNormals();
    EXPECT_EQ(quad->edgeNeighbours().size(), quad->triangles.size());
}

// The face across each edge as the definition reads: the first edge (in triangle order)
// running between the same two positions the other way.
std::vector<int> NeighboursByDefinition(const Mesh& m) {
    std::vector<int> out(m.triangles.size(), -1);
    const int n = static_cast<int>(m.vertices.size());
    auto ok = [&](int i) { return i >= 0 && i < n; };
    for (size_t s = 0; s < m.triangles.size(); ++s) {
        size_t t = s / 3 * 3;
        int from = m.triangles[s], to = m.triangles[t + (s - t + 1) % 3];
        if (!ok(from) || !ok(to)) continue;
        for (size_t o = 0; o < m.triangles.size(); ++o) {
            size_t u = o / 3 * 3;
            int a = m.triangles[o], b = m.triangles[u + (o - u + 1) % 3];
            if (ok(a) && ok(b) && m.vertices[a] == m.vertices[to] && m.vertices[b] == m.vertices[from]) {
                out[s] = static_cast<int>(o / 3);
                break;
            }
        }
    }
    return out;
}

TEST(GeometryTest, EdgeNeighboursMatchTheirDefinition) {
    struct Case {
        const char* name;
        MeshPtr mesh;
    };
    // Split corners (one position, several vertices), -0 beside 0, a face given twice (the
    // first keeps the edge), an index out of range, and a skinned-like union of two parts.
    auto split = std::make_shared<Mesh>("split");
    split->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {-0.0f, 1, 0}};
    split->triangles = {0, 2, 1, 3, 5, 4};
    auto twice = std::make_shared<Mesh>("twice");
    twice->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    twice->triangles = {0, 2, 1, 0, 2, 1, 1, 2, 3, 7, 1, 2};
    auto parts = std::make_shared<Mesh>("parts");
    parts->Append(*MeshBuilder::Box({1, 1, 1}));
    parts->Append(*MeshBuilder::Prism(6, 0.5f, 1), glm::translate(Matrix4(1.0f), Vector3(0.5f, 0, 0)));
    const Case cases[] = {{"box", MeshBuilder::Box({1, 2, 3})}, {"quad", MeshBuilder::Quad(1, 1)},
                          {"cylinder", MeshBuilder::Cylinder(1, 2, 9)}, {"split", split}, {"twice", twice},
                          {"parts", parts}};
    for (const Case& c : cases) {
        const std::vector<int> want = NeighboursByDefinition(*c.mesh);
        EXPECT_EQ(c.mesh->edgeNeighbours(), want) << c.name;
    }
    // The split square's diagonal joins across its two vertex sets, -0 and 0 alike.
    EXPECT_EQ(split->edgeNeighbours()[1], 1);
}

}  // namespace
