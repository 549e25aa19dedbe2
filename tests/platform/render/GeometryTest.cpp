#include <gtest/gtest.h>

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

}  // namespace
