#include "content/Castles.h"
#include "content/MeshKit.h"

#include <algorithm>
#include <cmath>

#include <string>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

namespace content {
namespace {

// Half the body's width: seen corner-on, a block is about 4.2 wide, so the lobby's view
// (4.5 wide) still shows sky beside it. The ladders at 2.15 stand a little out from the
// stones, which the level view does not show.
constexpr float kHalf = 1.5f;
constexpr float kHeight = 2.5f; // one block

struct Palette {
    Color stone, dark, light, accent, wood, cloth, glass;
};

Palette PaletteOf(int design) {
    switch (design) {
        case 1:  // sandstone
            return {{0.87f, 0.74f, 0.52f}, {0.74f, 0.6f, 0.4f}, {0.94f, 0.84f, 0.64f}, {0.78f, 0.36f, 0.22f},
                    {0.56f, 0.38f, 0.22f}, {0.22f, 0.46f, 0.86f}, {0.2f, 0.16f, 0.14f}};
        case 2:  // spiral whitestone with teal trim
            return {{0.84f, 0.85f, 0.86f}, {0.7f, 0.72f, 0.75f}, {0.93f, 0.93f, 0.92f}, {0.2f, 0.62f, 0.62f},
                    {0.6f, 0.42f, 0.26f}, {0.96f, 0.78f, 0.18f}, {0.14f, 0.2f, 0.26f}};
        case 3:  // dark stone
            return {{0.4f, 0.4f, 0.47f}, {0.3f, 0.3f, 0.36f}, {0.5f, 0.5f, 0.57f}, {0.45f, 0.6f, 0.3f},
                    {0.42f, 0.3f, 0.2f}, {0.62f, 0.26f, 0.78f}, {0.95f, 0.72f, 0.3f}};
        default:  // grey stone
            return {{0.64f, 0.65f, 0.68f}, {0.52f, 0.53f, 0.57f}, {0.75f, 0.75f, 0.77f}, {0.7f, 0.3f, 0.24f},
                    {0.56f, 0.38f, 0.22f}, {0.88f, 0.2f, 0.2f}, {0.16f, 0.16f, 0.22f}};
    }
}

// A fixed scatter (not a game draw): the same design always gets the same stones.
float Jitter(int a, int b) {
    unsigned h = static_cast<unsigned>(a) * 73856093u ^ static_cast<unsigned>(b) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffff) / 65535.0f;
}


void Add(Mesh& m, const MeshPtr& part, Vector3 p, Vector3 euler = {0, 0, 0}) { m.Append(*part, At(p, euler)); }

void Box(Mesh& m, Vector3 size, Vector3 center, Color c, Vector3 euler = {0, 0, 0}) {
    Add(m, MeshBuilder::Box(size, c), center, euler);
}

MeshPtr Done(MeshPtr m) {
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

// Turns a point or a part from the +z face onto the face turned by yaw degrees.
glm::mat3 Turn(float yaw) { return glm::mat3_cast(QuaternionFromEuler({0, yaw, 0})); }

// A flat piece lying on the face turned by yaw (its front looking out), at local (x, y)
// of that face and out from the body's centre.
void FacePiece(Mesh& m, float yaw, float x, float y, float out, float w, float h, Color c) {
    Add(m, MeshBuilder::Quad(w, h, c), Turn(yaw) * Vector3(x, y, out), {0, yaw + 180.0f, 0});
}

// The upper half of a disc in the xy plane facing -z (as a quad does), centre at the origin.
MeshPtr HalfDisc(float radius, Color c, int segments = 10) {
    auto m = std::make_shared<Mesh>("HalfDisc");
    m->vertices.push_back({0, 0, 0});
    for (int k = 0; k <= segments; ++k) {
        const float a = Mathf::PI * (1.0f - static_cast<float>(k) / static_cast<float>(segments));
        m->vertices.push_back({radius * std::cos(a), radius * std::sin(a), 0});
    }
    for (int k = 0; k < segments; ++k) {
        m->triangles.insert(m->triangles.end(), {0, k + 1, k + 2});
    }
    m->colors.assign(m->vertices.size(), c);
    return Done(m);
}

Color Shade(Color c, float k) { return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a}; }

// Courses of dressed stones on the four faces, the body's darker colour showing between
// them as mortar; joints alternate by course. Drawn after the body (mesh order).
void FaceStones(Mesh& m, const Palette& p, int design, int seed, float y0, float h, float half) {
    const int rows = std::max(1, static_cast<int>(std::lround(h / 0.625f)));
    const float rowH = h / static_cast<float>(rows);
    const int perRow = 3;
    const float w = 2 * half / static_cast<float>(perRow);
    const float gap = 0.07f;
    for (int face = 0; face < 4; ++face) {
        const float yaw = 90.0f * static_cast<float>(face);
        for (int r = 0; r < rows; ++r) {
            const float y = y0 + rowH * (static_cast<float>(r) + 0.5f);
            const float shift = (r % 2) ? w * 0.5f : 0.0f;
            for (int k = -1; k <= perRow; ++k) {
                float a = -half + shift + w * static_cast<float>(k), b = a + w;
                a = std::max(a, -half) + gap * 0.5f;
                b = std::min(b, half) - gap * 0.5f;
                if (b - a < 0.12f) continue;
                const float j = Jitter(seed * 131 + face * 17 + r * 5 + k, design);
                const Color c = j < 0.2f ? p.dark : (j > 0.8f ? p.light : Shade(p.stone, 0.96f + 0.08f * j));
                FacePiece(m, yaw, (a + b) * 0.5f, y, half + 0.015f, b - a, rowH - gap, c);
            }
        }
    }
}

void Battlements(Mesh& m, const Palette& p, float y, float half, float size) {
    const int per = 4;
    for (int face = 0; face < 4; ++face) {
        const float yaw = 90.0f * static_cast<float>(face);
        for (int k = 0; k < per; ++k) {
            float x = -half + size * 0.5f + (2 * half - size) * static_cast<float>(k) / (per - 1);
            Vector3 world = glm::mat3_cast(QuaternionFromEuler({0, yaw, 0})) * Vector3(x, y + 0.3f, half - size * 0.5f);
            Box(m, {size, 0.6f, size}, world, k % 2 ? p.stone : p.light, {0, yaw, 0});
        }
    }
}

// Design 2 stands on eight sides, a little fuller than the square blocks: its blocks sit
// off centre (the spiral), away from the ladder's side.
// Its shift (0.6 away from the ladder's side) then leaves that face where a square block's is.
float OctRadius(float half) { return (half + 0.6f) / std::cos(22.5f * Mathf::Deg2Rad); }
// How far a face stands out from the block's centre.
float FaceOut(int design, float half) { return design == 2 ? half + 0.6f : half; }

void Body(Mesh& m, const Palette& p, int design, float y0, float h, float half) {
    if (design == 2) {
        Add(m, MeshBuilder::Prism(8, OctRadius(half), h, p.stone), {0, y0 + h * 0.5f, 0}, {0, 22.5f, 0});
        // A trim band that winds: each block's shift makes it read as a spiral.
        Add(m, MeshBuilder::Prism(8, OctRadius(half) + 0.06f, 0.18f, p.accent), {0, y0 + h - 0.12f, 0}, {0, 22.5f, 0});
        return;
    }
    Box(m, {2 * half, h, 2 * half}, {0, y0 + h * 0.5f, 0}, Shade(p.dark, 0.85f));
}

}  // namespace

MeshPtr CastleBrick(int design) {
    const Palette p = PaletteOf(design);
    auto m = std::make_shared<Mesh>("CastleBrick_" + std::to_string(design));
    Body(*m, p, design, 0, kHeight, kHalf - 0.05f);
    if (design != 2) FaceStones(*m, p, design, 1, 0, kHeight, kHalf - 0.05f);
    if (design == 1) Box(*m, {2 * kHalf + 0.12f, 0.16f, 2 * kHalf + 0.12f}, {0, 0.08f, 0}, p.dark);
    if (design == 3) {
        // Moss on one corner.
        Box(*m, {0.5f, 1.2f, 0.5f}, {-kHalf + 0.15f, 0.6f, kHalf - 0.15f}, p.accent);
    }
    return Done(m);
}

// An arched opening on a face: a dark recess with a stone frame, or a door of planks.
void Arch(Mesh& m, const Palette& p, float yaw, float x, float y0, float w, float h, float out, bool door) {
    const Color inner = door ? p.wood : p.glass;
    const float rise = w * 0.5f;  // the round top
    const float frame = 0.12f;
    const float ySpring = y0 + h - rise;
    FacePiece(m, yaw, x, (y0 + ySpring) * 0.5f, out + 0.03f, w + 2 * frame, h - rise, p.light);
    Add(m, HalfDisc(w * 0.5f + frame, p.light), Turn(yaw) * Vector3(x, ySpring, out + 0.03f), {0, yaw + 180.0f, 0});
    FacePiece(m, yaw, x, (y0 + ySpring) * 0.5f, out + 0.05f, w, h - rise, inner);
    Add(m, HalfDisc(w * 0.5f, inner), Turn(yaw) * Vector3(x, ySpring, out + 0.05f), {0, yaw + 180.0f, 0});
    if (door) {
        // Planks and an iron band.
        for (float px : {-w * 0.25f, w * 0.25f})
            FacePiece(m, yaw, x + px, (y0 + ySpring) * 0.5f, out + 0.06f, 0.04f, h - rise, Shade(p.wood, 0.75f));
        FacePiece(m, yaw, x, y0 + (h - rise) * 0.35f, out + 0.07f, w, 0.1f, Color(0.3f, 0.3f, 0.34f));
    }
}

MeshPtr CastleFloor(int design) {
    const Palette p = PaletteOf(design);
    auto m = std::make_shared<Mesh>("CastleFloor_" + std::to_string(design));
    const float half = kHalf - 0.05f;
    // Two blocks high: the first level starts at y 5. The knight starts at y 2.5 on the
    // ladder side (+z), on a ledge above its door; the other front side (-x) has the gate.
    Body(*m, p, design, -0.5f, 5.5f, half);
    const float out = FaceOut(design, half);
    if (design != 2) FaceStones(*m, p, design, 7, 0.3f, 4.7f, half);
    // Plinth, a course wider than the wall.
    Box(*m, {2 * half + 0.16f, 0.5f, 2 * half + 0.16f}, {0, 0.05f, 0}, p.dark);
    Arch(*m, p, 0, 0, 0.3f, 1.0f, 1.7f, out, true);
    Arch(*m, p, -90, 0, 0.3f, 1.5f, 2.3f, out, true);
    // The ledge under the ladder's foot, where a run begins.
    for (float x : {-0.75f, 0.75f}) Box(*m, {0.22f, 0.3f, 0.5f}, {x, 2.15f, out + 0.25f}, p.dark);
    Box(*m, {2.0f, 0.2f, 0.7f}, {0, 2.4f, out + 0.3f}, p.light);
    // Two windows on the gate side, and the course where the first level starts.
    for (float x : {-0.8f, 0.8f}) Arch(*m, p, -90, x, 3.3f, 0.45f, 0.9f, out, false);
    Box(*m, {2 * half + 0.1f, 0.2f, 2 * half + 0.1f}, {0, 4.9f, 0}, p.light);
    return Done(m);
}

MeshPtr CastleTop(int design) {
    const Palette p = PaletteOf(design);
    auto m = std::make_shared<Mesh>("CastleTop_" + std::to_string(design));
    const float half = kHalf + 0.2f;
    Box(*m, {2 * half, 0.4f, 2 * half}, {0, 0.2f, 0}, p.light);
    Box(*m, {2 * half - 0.3f, 0.2f, 2 * half - 0.3f}, {0, -0.1f, 0}, p.dark);
    Battlements(*m, p, 0.4f, half, 0.55f);
    // A little roofed lookout towards the back, away from the flag at the front.
    Box(*m, {1.1f, 1.2f, 1.1f}, {1.0f, 1.0f, -1.0f}, p.stone);
    Add(*m, MeshBuilder::Cone(0.85f, 1.2f, 4, p.accent), {1.0f, 2.2f, -1.0f}, {0, 45, 0});
    return Done(m);
}

MeshPtr CastleFootHold(int design) {
    const Palette p = PaletteOf(design);
    auto m = std::make_shared<Mesh>("CastleFootHold_" + std::to_string(design));
    const float half = kHalf - 0.05f;
    // Floor and ceiling slabs, the back walls (-z and +x) and a pillar at each open
    // corner: the two sides the view sees (+z and -x, where the ladders and the enemy
    // are) stay open.
    Box(*m, {2 * half + 0.2f, 0.3f, 2 * half + 0.2f}, {0, 0.15f, 0}, p.light);
    Box(*m, {2 * half + 0.3f, 0.35f, 2 * half + 0.3f}, {0, kHeight - 0.175f, 0}, p.light);
    Box(*m, {2 * half, kHeight - 0.65f, 0.5f}, {0, kHeight * 0.5f, -half + 0.25f}, p.stone);
    Box(*m, {0.5f, kHeight - 0.65f, 2 * half}, {half - 0.25f, kHeight * 0.5f, 0}, p.stone);
    for (Vector3 c : {Vector3(-1, 0, 1), Vector3(1, 0, 1), Vector3(-1, 0, -1)})
        Box(*m, {0.45f, kHeight - 0.65f, 0.45f}, {c.x * (half - 0.25f), kHeight * 0.5f, c.z * (half - 0.25f)}, p.dark);
    return Done(m);
}

MeshPtr CastleFootHoldFloor(int design) {
    const Palette p = PaletteOf(design);
    auto m = std::make_shared<Mesh>("CastleFootHoldFloor_" + std::to_string(design));
    // A balcony out of the +z side, where the enemy stands above the ladder, with a low
    // rail on its two ends (the knight comes up through the middle).
    const float z0 = kHalf, depth = 0.7f, width = 2.8f;
    Box(*m, {width, 0.3f, depth}, {0, 0.15f, z0 + depth * 0.5f}, p.dark);
    Box(*m, {width + 0.1f, 0.1f, depth + 0.05f}, {0, 0.32f, z0 + depth * 0.5f}, p.light);
    for (float x : {-width * 0.5f + 0.1f, width * 0.5f - 0.1f}) {
        for (float z : {z0 + 0.15f, z0 + depth - 0.1f}) Box(*m, {0.16f, 0.6f, 0.16f}, {x, 0.6f, z}, p.light);
        Box(*m, {0.2f, 0.15f, depth}, {x, 0.95f, z0 + depth * 0.5f}, p.accent);
    }
    return Done(m);
}

MeshPtr CastleSpearTrap(int design) {
    const Palette p = PaletteOf(design);
    auto m = std::make_shared<Mesh>("CastleSpearTrap_" + std::to_string(design));
    Body(*m, p, design, 0, kHeight, kHalf - 0.05f);
    if (design != 2) FaceStones(*m, p, design, 3, 0, kHeight, kHalf - 0.05f);
    // The slot the spear comes out of, behind the ladder's middle, ringed in iron.
    Box(*m, {0.9f, 0.5f, 0.1f}, {0, 1.25f, kHalf + 0.08f}, Color(0.1f, 0.1f, 0.12f));
    Box(*m, {1.1f, 0.12f, 0.14f}, {0, 1.56f, kHalf + 0.08f}, Color(0.35f, 0.35f, 0.4f));
    Box(*m, {1.1f, 0.12f, 0.14f}, {0, 0.94f, kHalf + 0.08f}, Color(0.35f, 0.35f, 0.4f));
    return Done(m);
}

MeshPtr CastleFlag(int design) {
    const Palette p = PaletteOf(design);
    auto m = std::make_shared<Mesh>("CastleFlag_" + std::to_string(design));
    Add(*m, MeshBuilder::Cylinder(0.06f, 3.2f, 6, Color(0.45f, 0.32f, 0.2f)), {0, 1.6f, 0});
    Add(*m, MeshBuilder::Prism(6, 0.12f, 0.16f, Color(0.95f, 0.8f, 0.25f)), {0, 3.26f, 0});
    Add(*m, MeshBuilder::Flag(1.3f, 0.8f, 5, 0.14f, p.cloth), {0.05f, 2.7f, 0});
    // A pale stripe on the cloth.
    Add(*m, MeshBuilder::Flag(1.3f, 0.16f, 5, 0.14f, Color(0.98f, 0.96f, 0.9f)), {0.05f, 2.7f, -0.01f});
    return Done(m);
}

std::vector<MeshPtr> CastleDecos(int design) {
    const Palette p = PaletteOf(design);
    // Decorations stand on the face that has no ladder at their block, centred on it and
    // inside its edges; in front of the face stones.
    const float z = FaceOut(design, kHalf - 0.05f) + 0.04f;
    std::vector<MeshPtr> out;
    {  // an arched window with a sill
        auto m = std::make_shared<Mesh>("Deco_Window_" + std::to_string(design));
        Arch(*m, p, 0, 0, 0.75f, 0.7f, 1.3f, z, false);
        Box(*m, {1.0f, 0.12f, 0.18f}, {0, 0.7f, z + 0.09f}, p.light);
        out.push_back(Done(m));
    }
    {  // a banner on a rod
        auto m = std::make_shared<Mesh>("Deco_Banner_" + std::to_string(design));
        Box(*m, {1.1f, 0.09f, 0.1f}, {0, 2.15f, z + 0.08f}, p.wood);
        FacePiece(*m, 0, 0, 1.45f, z + 0.06f, 0.8f, 1.3f, p.cloth);
        Add(*m, MeshBuilder::Wedge({0.8f, 0.3f, 0.02f}, p.cloth), {0, 0.65f, z + 0.06f}, {180, 0, 0});
        FacePiece(*m, 0, 0, 1.5f, z + 0.07f, 0.8f, 0.12f, Color(0.98f, 0.9f, 0.4f));
        Add(*m, MeshBuilder::Prism(4, 0.2f, 0.02f, Color(0.98f, 0.9f, 0.4f)), {0, 1.15f, z + 0.08f}, {90, 0, 0});
        out.push_back(Done(m));
    }
    {  // a pair of torches
        auto m = std::make_shared<Mesh>("Deco_Torch_" + std::to_string(design));
        for (float x : {-0.75f, 0.75f}) {
            Box(*m, {0.12f, 0.45f, 0.2f}, {x, 1.2f, z + 0.1f}, p.wood);
            Add(*m, MeshBuilder::Cone(0.13f, 0.32f, 6, Color(1.0f, 0.62f, 0.12f)), {x, 1.58f, z + 0.16f});
            Add(*m, MeshBuilder::Cone(0.07f, 0.2f, 6, Color(1.0f, 0.92f, 0.4f)), {x, 1.56f, z + 0.24f});
        }
        out.push_back(Done(m));
    }
    {  // ivy
        auto m = std::make_shared<Mesh>("Deco_Vines_" + std::to_string(design));
        const Color leaf(0.36f, 0.66f, 0.3f), leafDark(0.24f, 0.5f, 0.24f);
        FacePiece(*m, 0, -0.3f, 1.25f, z + 0.01f, 0.07f, 2.2f, Color(0.4f, 0.3f, 0.18f));
        for (int k = 0; k < 7; ++k) {
            float x = -0.3f + (k % 2 ? 0.28f : -0.28f) + 0.1f * Jitter(k, design);
            float y = 0.35f + 0.3f * static_cast<float>(k);
            Add(*m, MeshBuilder::Prism(5, 0.2f, 0.02f, k % 2 ? leaf : leafDark), {x, y, z + 0.03f},
                {90, 0, 25.0f * Jitter(k, 3)});
        }
        out.push_back(Done(m));
    }
    // Each design shows three of the four kinds: torches on the dark castle, no vines
    // on the sandstone.
    switch (design) {
        case 1: out.erase(out.begin() + 3); break;
        case 3: out.erase(out.begin() + 1); break;
        default: break;
    }
    return out;
}

MeshPtr CastleSideDeco(int design) {
    const Palette p = PaletteOf(design);
    auto m = std::make_shared<Mesh>("CastleSideDeco_" + std::to_string(design));
    const float half = kHalf + 0.12f;
    Box(*m, {2 * half, 0.22f, 2 * half}, {0, kHeight - 0.11f, 0}, p.light);
    for (int face = 0; face < 4; ++face) {
        const float yaw = 90.0f * static_cast<float>(face);
        for (float x : {-1.2f, 0.0f, 1.2f}) {
            Vector3 world = glm::mat3_cast(QuaternionFromEuler({0, yaw, 0})) * Vector3(x, kHeight - 0.35f, half - 0.05f);
            Box(*m, {0.25f, 0.3f, 0.2f}, world, p.dark, {0, yaw, 0});
        }
    }
    return Done(m);
}

MeshPtr Spear() {
    auto m = std::make_shared<Mesh>("Spear");
    const Color iron(0.72f, 0.74f, 0.8f), shaft(0.45f, 0.3f, 0.18f);
    for (float x : {-0.22f, 0.22f}) {
        Add(*m, MeshBuilder::Cylinder(0.06f, 1.2f, 6, shaft), {x, 0, 0.2f}, {90, 0, 0});
        Add(*m, MeshBuilder::Cone(0.13f, 0.45f, 4, iron), {x, 0, 1.0f}, {90, 0, 0});
    }
    return Done(m);
}

MeshPtr Roller() {
    auto m = std::make_shared<Mesh>("Roller");
    const Color log(0.5f, 0.34f, 0.2f), ring(0.3f, 0.3f, 0.34f), spike(0.78f, 0.8f, 0.84f);
    Add(*m, MeshBuilder::Cylinder(0.38f, 1.6f, 8, log), {0, 0, 0}, {0, 0, 90});
    for (float x : {-0.75f, 0.75f}) Add(*m, MeshBuilder::Cylinder(0.42f, 0.14f, 8, ring), {x, 0, 0}, {0, 0, 90});
    for (int k = 0; k < 8; ++k) {
        const float a = 45.0f * static_cast<float>(k);
        const float x = -0.5f + 0.33f * static_cast<float>(k % 4);
        Vector3 dir(0, std::cos(a * Mathf::Deg2Rad), std::sin(a * Mathf::Deg2Rad));
        Add(*m, MeshBuilder::Cone(0.1f, 0.35f, 4, spike), {x, dir.y * 0.5f, dir.z * 0.5f}, {a - 90, 0, 0});
    }
    // The arm back to the wall (the roller is turned half round: the wall lies at -z).
    Box(*m, {0.18f, 0.18f, 1.6f}, {0.9f, 0, -0.8f}, ring);
    return Done(m);
}

namespace {
MeshPtr LadderShape(const char* name, Color rail, Color rung) {
    auto m = std::make_shared<Mesh>(name);
    for (float x : {-0.42f, 0.42f}) Box(*m, {0.12f, kHeight, 0.12f}, {x, 0, 0}, rail);
    for (int k = 0; k < 5; ++k) Box(*m, {0.78f, 0.09f, 0.09f}, {0, -1.0f + 0.5f * static_cast<float>(k), 0}, rung);
    return Done(m);
}
}  // namespace

MeshPtr Ladder() { return LadderShape("Ladder", Color(0.6f, 0.42f, 0.24f), Color(0.72f, 0.52f, 0.3f)); }

MeshPtr MovingLadder() { return LadderShape("MovingLadder", Color(0.3f, 0.55f, 0.85f), Color(0.55f, 0.78f, 0.98f)); }

MeshPtr Ground() {
    auto m = std::make_shared<Mesh>("Ground");
    // Deep enough to fill the view below the tower's foot from the front too.
    // Its front face stands just behind the cameras (z -10): the view looks level, so the
    // front face is the grass it sees below the tower's foot.
    Box(*m, {80, 14, 40}, {0, -7.0f, 11.0f}, Color(0.45f, 0.72f, 0.35f));
    // A few tufts along the front edge.
    for (int k = 0; k < 10; ++k) {
        float x = -12.0f + 2.6f * static_cast<float>(k) + Jitter(k, 1);
        if (std::fabs(x) < 3.5f) continue;
        Box(*m, {0.6f, 0.35f, 0.6f}, {x, 0.17f, -8.0f + 2.0f * Jitter(k, 2)}, Color(0.35f, 0.6f, 0.28f), {0, 30.0f * k, 0});
    }
    return Done(m);
}

namespace {
Color LookTint(STAGE_CATEGORY look) {
    switch (look) {
        case STAGE_CATEGORY::RARE: return {1.0f, 0.84f, 0.7f};
        case STAGE_CATEGORY::EPIC: return {0.58f, 0.62f, 0.86f};
        default: return {1, 1, 1};
    }
}
const char* LookName(STAGE_CATEGORY look) {
    switch (look) {
        case STAGE_CATEGORY::RARE: return "sunset";
        case STAGE_CATEGORY::EPIC: return "night";
        default: return "day";
    }
}
}  // namespace

MaterialPtr CastleMaterial(int design, STAGE_CATEGORY look) {
    return MakeMaterial(LookTint(look), Shading::Lit, fmt::format("Castle_{}_{}", design, LookName(look)));
}

MaterialPtr LadderMaterial(int design, STAGE_CATEGORY look) {
    Color t = LookTint(look);
    // Ladders stay a touch brighter than the stone, so the way up reads at night too.
    t = Color(std::min(1.0f, t.r * 1.08f), std::min(1.0f, t.g * 1.08f), std::min(1.0f, t.b * 1.08f));
    return MakeMaterial(t, Shading::Lit, fmt::format("Ladder_{}_{}", design, LookName(look)));
}

MaterialPtr MovingLadderMaterial() { return MakeMaterial(Color::White(), Shading::Lit, "MovingLadder"); }

MaterialPtr FlagMaterial() {
    auto m = MakeMaterial(Color::White(), Shading::Lit, "Flag");
    m->doubleSided = true;
    return m;
}

MaterialPtr TrapMaterial() { return MakeMaterial(Color::White(), Shading::Lit, "Trap"); }

MaterialPtr GroundMaterial(STAGE_CATEGORY look) {
    return MakeMaterial(LookTint(look), Shading::Lit, fmt::format("Ground_{}", LookName(look)));
}

}  // namespace content
