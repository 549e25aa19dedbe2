/*
 * Builds the meshes of ten knight looks and hands them out as three lists: head skins, body skins
 * and shields. Small coloured shapes are gathered with their placements, joined into one mesh, and
 * then tied whole to a single bone of the rig; the shields stay plain meshes in the left hand's
 * space. Heads and shields have a function apiece, while the bodies share one recipe fed with a
 * style of colours and optional extras. The lists are built at their first request and kept, and
 * one index means the same look in all three, so their order must stay in step.
 */
#include "content/KnightSkins.h"

#include <cmath>
#include <string>
#include <utility>

#include "content/HelmetColors.h"
#include "content/Knight.h"
#include "content/KnightFrame.h"
#include "content/MeshKit.h"

namespace content {
namespace {

using namespace knight;

using Parts = std::vector<std::pair<MeshPtr, Matrix4>>;

// Heights are measured from the neck pivot, so the helmet stands on y = 0 of the head bone and its
// middle is at 0.17.
constexpr float kH = kHelmetHeight, kC = kHelmetHeight * 0.5f;  // helmet top and middle
// Used as the centre of a plate 0.02 thick: the shell's front is at 0.17, so the plate reaches
// 0.181 and stands out by 0.011.
constexpr float kFaceZ = 0.171f;                                  // the face plate's front

MeshPtr Box(Vector3 size, Color c) { return MeshBuilder::Box(size, c); }

// For part lists put together by loops and conditions. Normals and bounds are worked out once,
// after the last part is in. An empty list gives a mesh without vertices, which BodySkin leaves
// out.
MeshPtr Joined(const Parts& parts, const std::string& name) {
    auto m = std::make_shared<Mesh>(name);
    for (auto& [part, at] : parts) m->Append(*part, at);
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

// ---- shapes beyond the kit's ----

// Triangles wound so their normal points along `out` (the shapes below know which way
// is outside better than they know their corner order).
struct Faces {
    // The mesh under construction. Done returns this same object, so a Faces is used for one shape
    // and not added to afterwards.
    MeshPtr m = std::make_shared<Mesh>();
    void Tri(Vector3 a, Vector3 b, Vector3 c, Vector3 out, Color col) {
        // Only the sign matters, so `out` need not have unit length. With a at the origin, b =
        // (1,0,0) and c = (0,0,1) the cross product is (0,-1,0); for an `out` of (0,1,0) the dot
        // is -1 and b and c change places.
        if (glm::dot(glm::cross(b - a, c - a), out) < 0) std::swap(b, c);
        // Read before the corners go in, so it is the index of the first new one. Corners are not
        // shared between triangles: three vertices, three indices and one face colour go in
        // together and must stay in that proportion.
        const int i = static_cast<int>(m->vertices.size());
        m->vertices.insert(m->vertices.end(), {a, b, c});
        m->triangles.insert(m->triangles.end(), {i, i + 1, i + 2});
        m->faceColors.push_back(col);
    }
    MeshPtr Done(const char* name) {
        m->name = name;
        m->RecalculateNormals();
        m->RecalculateBounds();
        return m;
    }
};

// An upright ring of N sides from radius r0 at the bottom to r1 at the top (a cone when
// r1 is 0), standing on y = -height/2 like the kit's prisms.
MeshPtr Frustum(int sides, float r0, float r1, float height, Color col) {
    // Makes four triangles a side, or two when r1 is 0. The height must not be zero, as the slope
    // below divides by it.
    Faces f;
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    auto at = [&](int i, float r, float y) {
        // Angle 0 lies on +z, so a corner, not a flat side, faces front. With eight sides the
        // corners are 45 degrees apart, which is why callers turn the piece by 22.5 degrees to
        // bring a flat side forward.
        const float a = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(sides);
        return Vector3(std::sin(a) * r, y, std::cos(a) * r);
    };
    for (int i = 0; i < sides; ++i) {
        const float mid = 2 * Mathf::PI * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
        // The outward direction at the middle of the side, tilted up by the slope. For radii 0.2
        // and 0.08 over a height of 0.1 its y is 1.2; a shape widening upwards would get a
        // negative y.
        const Vector3 side(std::sin(mid), (r0 - r1) / height, std::cos(mid));
        const Vector3 a0 = at(i, r0, y0), a1 = at(i + 1, r0, y0), b0 = at(i, r1, y1), b1 = at(i + 1, r1, y1);
        f.Tri(a0, b0, a1, side, col);
        // At r1 = 0 the two upper corners fall together on the axis, so the second side triangle
        // and the top cap would have no area.
        if (r1 > 0) {
            f.Tri(a1, b0, b1, side, col);
            f.Tri(Vector3(0, y1, 0), b0, b1, {0, 1, 0}, col);
        }
        f.Tri(Vector3(0, y0, 0), a0, a1, {0, -1, 0}, col);
    }
    return f.Done("Frustum");
}

// A flat plate of the given outline (x, z; star-shaped around its centre), `thickness`
// along y, centred on y = 0.
MeshPtr Slab(const std::vector<Vector2>& outline, float thickness, Color col) {
    // The caps are fans around the centre, so the centre must see the whole of every edge; notches
    // are fine as long as that holds. The outline may run either way round, and must not be empty.
    Faces f;
    Vector2 centre(0);
    for (const Vector2& p : outline) centre += p;
    // The average of the corners, not the centre of the area: corners crowded on one side pull it
    // that way.
    centre /= static_cast<float>(outline.size());
    const float y0 = -thickness * 0.5f, y1 = thickness * 0.5f;
    const Vector3 c0(centre.x, y0, centre.y), c1(centre.x, y1, centre.y);
    for (size_t i = 0; i < outline.size(); ++i) {
        // The modulo joins the last corner to the first, so an outline doesn't repeat its starting
        // point.
        const Vector2 p = outline[i], q = outline[(i + 1) % outline.size()];
        const Vector3 p0(p.x, y0, p.y), q0(q.x, y0, q.y), p1(p.x, y1, p.y), q1(q.x, y1, q.y);
        const Vector2 edge = q - p;
        Vector3 side(edge.y, 0, -edge.x);
        const Vector2 mid = (p + q) * 0.5f - centre;
        // The perpendicular's direction depends on which way the outline runs, so it is turned
        // away from the centre. An edge from (1,-1) to (1,1) gives (2,0,0) and is kept; run
        // backwards it gives (-2,0,0) and is flipped.
        if (side.x * mid.x + side.z * mid.y < 0) side = -side;
        f.Tri(c1, p1, q1, {0, 1, 0}, col);
        f.Tri(c0, p0, q0, {0, -1, 0}, col);
        f.Tri(p0, p1, q1, side, col);
        f.Tri(p0, q1, q0, side, col);
    }
    return f.Done("Slab");
}

// A placement whose y axis runs from `from` to `to`, centred between them: for pieces
// built upright (frustums, cones, boxes) laid along a line.
Matrix4 Along(Vector3 from, Vector3 to) {
    // The two points must differ, or there is no direction to normalize. The length between them
    // isn't applied as a scale: the caller makes the piece as long as it wants it.
    const Vector3 y = glm::normalize(to - from);
    // The reference must not be parallel to y, or the cross product vanishes; lines running close
    // to the z axis take the x axis instead.
    const Vector3 ref = std::fabs(y.z) < 0.9f ? Vector3(0, 0, 1) : Vector3(1, 0, 0);
    const Vector3 x = glm::normalize(glm::cross(y, ref));
    // Crossed in this order the axes stay right-handed, so nothing is mirrored. A line straight up
    // gives x = (1,0,0) and z = (0,0,1), which is no turn at all.
    const Vector3 z = glm::cross(x, y);
    Matrix4 m(1.0f);
    m[0] = Vector4(x, 0);
    m[1] = Vector4(y, 0);
    m[2] = Vector4(z, 0);
    m[3] = Vector4((from + to) * 0.5f, 1);
    return m;
}

// A horn or spike bending through the given points, tapering from r to a tip.
void Horn(Parts& p, const std::vector<Vector3>& points, float r, Color col) {
    // The number of segments, one less than the points. It is unsigned, so the list must not be
    // empty; two points make a single cone.
    const size_t n = points.size() - 1;
    for (size_t i = 0; i < n; ++i) {
        // The radius falls evenly by segment, whatever the segments' lengths. Four points with r =
        // 0.06 give 0.06, 0.04, 0.02 and then exactly 0, so the last piece takes Frustum's cone
        // branch.
        const float r0 = r * (1 - static_cast<float>(i) / static_cast<float>(n));
        const float r1 = r * (1 - static_cast<float>(i + 1) / static_cast<float>(n));
        const float len = glm::length(points[i + 1] - points[i]);
        // Each segment reaches a little into the next so the bends show no gap.
        p.push_back({Frustum(6, r0, r1, len * 1.1f, col), Along(points[i], points[i + 1])});
    }
}

// Corners of an ellipse as (x, z), the first on +z when the phase is 0. A phase of half a step,
// such as 22.5 degrees for eight corners, puts a flat edge there instead.
std::vector<Vector2> Circle(int n, float rx, float rz, float phaseDeg = 0) {
    std::vector<Vector2> out;
    for (int i = 0; i < n; ++i) {
        const float a = (phaseDeg + 360.0f * static_cast<float>(i) / static_cast<float>(n)) * Mathf::Deg2Rad;
        out.push_back({std::sin(a) * rx, std::cos(a) * rz});
    }
    return out;
}

// Scales about the origin, not the outline's own centre, so a shape lying off to one side also
// moves towards or away from the middle. The outline comes in by value and the caller's stays as
// it was.
std::vector<Vector2> Scaled(std::vector<Vector2> outline, float s) {
    for (Vector2& v : outline) v *= s;
    return outline;
}

// ---- the first look, as the knight has always worn it (kept exactly: players know him so) ----

MeshPtr Helmet() {
    // Spelled out in its own numbers instead of using Shell and Face, so changes to those two
    // leave the first look alone.
    const float h = kHelmetHeight, c = h * 0.5f;
    return Join({{Box({0.36f, h, 0.34f}, kSteel), At({0, c, 0})},
                 {Box({0.26f, 0.15f, 0.02f}, kSkin), At({0, c - 0.03f, 0.171f})},
                 {Box({0.05f, 0.06f, 0.02f}, kEye), At({-0.06f, c - 0.02f, 0.181f})},
                 {Box({0.05f, 0.06f, 0.02f}, kEye), At({0.06f, c - 0.02f, 0.181f})},
                 {Box({0.38f, 0.05f, 0.36f}, kGold), At({0, c + 0.07f, 0})},
                 {Box({0.04f, 0.06f, 0.3f}, kSteelDark), At({0, h + 0.03f, 0})}},
                "Helmet");
}
// A mesh of its own beside Helmet: the first head skin has two parts where the others have one.
MeshPtr Plume() {
    return Join({{Box({0.06f, 0.12f, 0.22f}, kPlume), At({0, kHelmetHeight + 0.1f, -0.04f}, {-15, 0, 0})},
                 {Box({0.05f, 0.08f, 0.12f}, kPlume), At({0, kHelmetHeight + 0.12f, -0.16f}, {-40, 0, 0})}},
                "Plume");
}

// ---- the body, by its colours and one or two pieces of its own ----

enum class Emblem { Diamond, Cross, Disc, Star, Claw };
// Flags to be combined with |. The enum is unscoped and unsigned, so the result goes into
// BodyStyle::extras without a cast.
enum Extra : unsigned {
    kNoExtra = 0,
    kCollar = 1u << 0,         // a fur or ermine collar
    kCape = 1u << 1,           // hanging from the shoulders down the back
    kBigShoulders = 1u << 2,   // square plates over the upper arms
    kShoulderSpikes = 1u << 3,
    kPlateSkirt = 1u << 4,     // tiers of plates round the hips
    kStripSkirt = 1u << 5,     // leather strips in front
};

// The defaults are the first look, so an empty style gives exactly that body and a new look sets
// only what differs.
struct BodyStyle {
    Color plate = kSteel, plateDark = kSteelDark, tabard = kTabard, emblem = kGold, belt = kBelt, buckle = kGold,
          boot = kBoot, sleeve = kTabard;
    Emblem emblemShape = Emblem::Diamond;
    unsigned extras = kNoExtra;
    // What the two colours paint depends on the extra. The cape, the big shoulder plates and the
    // skirt plates take the first with trim in the second; spikes use only the first, the collar
    // only the second, and the leather strips alternate.
    Color extra = kGold, extra2 = kGold;  // colours of the extras
};

// In the chest bone's space, where y = 0 is the joint above the hips. The dark yoke is 0.06 wider
// and 0.02 deeper than the plate, so its faces don't coincide with the plate's.
MeshPtr Breastplate(const BodyStyle& s) {
    return Join({{Box({0.36f, 0.36f, 0.24f}, s.plate), At({0, 0.18f, 0})},
                 {Box({0.42f, 0.08f, 0.26f}, s.plateDark), At({0, 0.34f, 0})}},
                "Breastplate");
}
MeshPtr Tabard(const BodyStyle& s) {
    // The breastplate's front is at 0.12 and this cloth spans 0.115 to 0.135, so it is sunk a
    // little into the armour and no gap shows.
    Parts p{{Box({0.26f, 0.3f, 0.02f}, s.tabard), At({0, 0.14f, 0.125f})}};
    // An emblem 0.02 thick centred here reaches 0.147, which is 0.012 in front of the cloth.
    const float z = 0.137f;
    switch (s.emblemShape) {
        case Emblem::Diamond: p.push_back({Box({0.08f, 0.08f, 0.02f}, s.emblem), At({0, 0.2f, z}, {0, 0, 45})}); break;
        case Emblem::Cross:
            p.push_back({Box({0.05f, 0.22f, 0.02f}, s.emblem), At({0, 0.15f, z})});
            // The crossbar sits 0.001 further forward: where the two bars overlap, faces in one
            // plane would flicker against each other.
            p.push_back({Box({0.18f, 0.05f, 0.02f}, s.emblem), At({0, 0.2f, z + 0.001f})});
            break;
        case Emblem::Disc:
            // The prism's axis is upright, so a quarter turn about x makes its flat end face
            // forward.
            p.push_back({MeshBuilder::Prism(8, 0.06f, 0.02f, s.emblem), At({0, 0.19f, z}, {90, 0, 0})});
            break;
        case Emblem::Star:
            // Two equal squares, one turned by 45 degrees, show eight points. They too are kept
            // 0.001 apart.
            p.push_back({Box({0.1f, 0.1f, 0.02f}, s.emblem), At({0, 0.19f, z}, {0, 0, 45})});
            p.push_back({Box({0.1f, 0.1f, 0.02f}, s.emblem), At({0, 0.19f, z + 0.001f})});
            break;
        case Emblem::Claw:
            // Three slanted stripes at x = -0.055, 0 and 0.055.
            for (int i = -1; i <= 1; ++i)
                p.push_back({Box({0.03f, 0.18f, 0.02f}, s.emblem), At({0.055f * static_cast<float>(i), 0.17f, z}, {0, 0, -20})});
            break;
    }
    // The cloth on the back, without an emblem and slightly shorter than the front one.
    p.push_back({Box({0.26f, 0.26f, 0.02f}, s.tabard), At({0, 0.15f, -0.125f})});
    return Joined(p, "Tabard");
}
MeshPtr Pelvis(const BodyStyle& s) { return Join({{Box({0.32f, 0.16f, 0.22f}, s.plateDark), At({0, 0.02f, 0})}}, "Pelvis"); }
MeshPtr Belt(const BodyStyle& s) {
    return Join({{Box({0.34f, 0.05f, 0.24f}, s.belt), At({0, 0.08f, 0})},
                 {Box({0.07f, 0.06f, 0.02f}, s.buckle), At({0, 0.08f, 0.125f})}},
                "Belt");
}
// In the leg bone's space, which starts at the hip joint and runs down -y. The mesh is symmetric
// in x, so both legs get the same one.
MeshPtr Greave(const BodyStyle& s) {
    return Join({{Box({0.13f, 0.3f, 0.15f}, s.plate), At({0, -0.17f, 0})},
                 {Box({0.15f, 0.05f, 0.17f}, s.plateDark), At({0, -0.2f, 0})}},
                "Greave");
}
// The sole lies exactly at -kLegLength, and the box is moved 0.03 forward to give the foot a toe.
MeshPtr Boot(const BodyStyle& s) {
    return Join({{Box({0.14f, 0.1f, 0.2f}, s.boot), At({0, -kLegLength + 0.05f, 0.03f})}}, "Boot");
}
// Symmetric in x, so it serves both arms. The upper piece ends at y = -0.27 and the wrist piece
// begins at -0.29; the sleeve covers that gap.
MeshPtr Pauldron(const BodyStyle& s) {
    return Join({{Box({0.16f, 0.1f, 0.16f}, s.plateDark), At({0, 0.0f, 0})},
                 {Box({0.11f, 0.24f, 0.12f}, s.plate), At({0, -0.15f, 0})},
                 {Box({0.12f, 0.1f, 0.13f}, s.plateDark), At({0, -kArmLength + 0.04f, 0})}},
                "Arm");
}
// Spans y = -0.30 to -0.24 and is 0.005 wider than the arm plate, so the cloth shows round it.
MeshPtr Sleeve(const BodyStyle& s) { return Join({{Box({0.115f, 0.06f, 0.125f}, s.sleeve), At({0, -0.27f, 0})}}, "Sleeve"); }

// Pieces that sit on one side of the figure: `out` is -1 on the left arm, +1 on the right.
MeshPtr Shoulder(const BodyStyle& s, float out) {
    // Positions and tilts about z are multiplied by `out`, which mirrors the pieces from one arm
    // to the other. With neither shoulder flag set the result is an empty mesh.
    Parts p;
    if (s.extras & kBigShoulders) {
        p.push_back({Box({0.05f, 0.2f, 0.2f}, s.extra), At({out * 0.085f, -0.1f, 0}, {0, 0, out * 12})});
        // Three trim lines at y = -0.04, -0.10 and -0.16, slightly thicker and deeper than the
        // plate so that they show on its surface.
        for (int i = 0; i < 3; ++i)
            p.push_back({Box({0.055f, 0.015f, 0.205f}, s.extra2), At({out * 0.085f, -0.04f - 0.06f * static_cast<float>(i), 0}, {0, 0, out * 12})});
    }
    if (s.extras & kShoulderSpikes) {
        p.push_back({MeshBuilder::Cone(0.035f, 0.13f, 4, s.extra), At({0, 0.1f, 0})});
        // The second spike points outwards and a little up. The line is about 0.126 long and the
        // cone 0.11, centred on it.
        p.push_back({MeshBuilder::Cone(0.03f, 0.11f, 4, s.extra), Along({out * 0.07f, 0.0f, 0}, {out * 0.19f, 0.04f, 0})});
    }
    return Joined(p, "Shoulder");
}
// Collar and cape may be worn together, as the king does; both the collar and the cape's upper
// edge are then in the second colour.
MeshPtr ChestExtras(const BodyStyle& s) {
    Parts p;
    if (s.extras & kCollar) {
        p.push_back({Box({0.44f, 0.09f, 0.3f}, s.extra2), At({0, 0.37f, 0})});
    }
    if (s.extras & kCape) {
        // Hangs from about y = 0.38 to -0.26, well below the chest joint, yet follows the chest
        // bone alone: it is a stiff board that doesn't bend with hips or legs.
        p.push_back({Box({0.38f, 0.64f, 0.025f}, s.extra), At({0, 0.06f, -0.15f}, {-8, 0, 0})});
        p.push_back({Box({0.4f, 0.05f, 0.04f}, s.extra2), At({0, 0.37f, -0.135f})});
    }
    return Joined(p, "ChestExtras");
}
MeshPtr HipExtras(const BodyStyle& s) {
    Parts p;
    if (s.extras & kPlateSkirt) {
        // The lower tier is 0.02 wider and stands 0.01 further out than the upper, so they overlap
        // like shingles. The plates cover front and back, not the sides, and the trim line is on
        // the front alone.
        for (int i = 0; i < 2; ++i) {
            const float y = -0.05f - 0.07f * static_cast<float>(i), grow = 0.02f * static_cast<float>(i);
            p.push_back({Box({0.3f + grow, 0.07f, 0.03f}, s.extra), At({0, y, 0.125f + grow * 0.5f}, {-8, 0, 0})});
            p.push_back({Box({0.3f + grow, 0.07f, 0.03f}, s.extra), At({0, y, -0.125f - grow * 0.5f}, {8, 0, 0})});
            p.push_back({Box({0.31f + grow, 0.015f, 0.035f}, s.extra2), At({0, y - 0.025f, 0.127f + grow * 0.5f}, {-8, 0, 0})});
        }
    }
    if (s.extras & kStripSkirt) {
        // Four strips at x = -0.105, -0.035, 0.035 and 0.105, starting with the second colour.
        for (int i = 0; i < 4; ++i)
            p.push_back({Box({0.06f, 0.16f, 0.02f}, i % 2 ? s.extra : s.extra2),
                         At({-0.105f + 0.07f * static_cast<float>(i), -0.07f, 0.12f})});
    }
    return Joined(p, "HipExtras");
}

// Each part follows one bone entirely, with no blending between bones. The stored index is the
// KnightBone value, so that enum and the bone list given to the renderers in BuildKnightFigure
// must keep the same order.
SkinnedMeshPtr BodySkin(const BodyStyle& s, const char* name) {
    auto m = std::make_shared<SkinnedMesh>();
    m->name = name;
    auto add = [&](MeshPtr mesh, KnightBone bone) {
        // The extras' functions return empty meshes when their flags are off. The first look thus
        // has twelve parts, and a look with extras has more.
        if (!mesh->vertices.empty()) m->parts.push_back({std::move(mesh), static_cast<int>(bone)});
    };
    using B = KnightBone;
    // Armour first, then cloth: the order the figure has always been drawn in.
    add(Breastplate(s), B::Chest);
    add(Pelvis(s), B::Hips);
    add(Greave(s), B::LegL);
    add(Greave(s), B::LegR);
    add(Pauldron(s), B::ArmL);
    add(Pauldron(s), B::ArmR);
    add(Tabard(s), B::Chest);
    add(Belt(s), B::Hips);
    add(Boot(s), B::LegL);
    add(Boot(s), B::LegR);
    add(Sleeve(s), B::ArmL);
    add(Sleeve(s), B::ArmR);
    // The extras come last, so the twelve common parts keep their places in every look.
    add(ChestExtras(s), B::Chest);
    add(HipExtras(s), B::Hips);
    add(Shoulder(s, -1), B::ArmL);
    add(Shoulder(s, 1), B::ArmR);
    return m;
}

// The list is taken by value so that its pointers can be moved into the parts. All of them follow
// the head bone.
SkinnedMeshPtr HeadSkin(std::vector<MeshPtr> meshes, const char* name) {
    auto m = std::make_shared<SkinnedMesh>();
    m->name = name;
    for (MeshPtr& mesh : meshes) m->parts.push_back({std::move(mesh), static_cast<int>(KnightBone::Head)});
    return m;
}

// The open face most helmets show: skin and two eyes.
void Face(Parts& p, Color skin = kSkin, Color eye = kEye) {
    // Sized to fit under a band centred at kC + 0.07: the plate's top and the lower edge of a band
    // 0.05 high both lie at y = 0.215.
    p.push_back({Box({0.26f, 0.15f, 0.02f}, skin), At({0, kC - 0.03f, kFaceZ})});
    // The eyes are centred 0.01 in front of the skin, so they reach 0.191 where the skin ends at
    // 0.181.
    p.push_back({Box({0.05f, 0.06f, 0.02f}, eye), At({-0.06f, kC - 0.02f, kFaceZ + 0.01f})});
    p.push_back({Box({0.05f, 0.06f, 0.02f}, eye), At({0.06f, kC - 0.02f, kFaceZ + 0.01f})});
}
// Centred on its own origin; callers lift it by kC to set its lower edge on the neck.
MeshPtr Shell(Color c) { return Box({0.36f, kH, 0.34f}, c); }

// ---- the ten helmets ----

// 1: the northman: an iron cap with a nose guard, ivory horns and a red beard.
MeshPtr VikingHelmet() {
    using namespace helmet::viking;
    // The colours are pulled in by a using directive, which works because none of these names is
    // also in the knight palette.
    const Color iron = kIron, ironDark = kIronDark, leather = kLeather, ivory = kIvory, beard = kBeard;
    Parts p{{Shell(iron), At({0, kC, 0})}};
    Face(p);
    // A tapering cap standing on the shell's flat top: it is 0.1 high, so its centre is 0.05
    // above.
    p.push_back({Frustum(8, 0.2f, 0.08f, 0.1f, iron), At({0, kH + 0.05f, 0}, {0, 22.5f, 0})});
    p.push_back({Box({0.38f, 0.05f, 0.36f}, leather), At({0, kC + 0.07f, 0})});
    p.push_back({Box({0.045f, 0.14f, 0.03f}, ironDark), At({0, kC, 0.19f})});
    // The upper beard covers the lower part of the face. The lower piece hangs to y = -0.05, below
    // the neck joint, and sits 0.005 further back so the fronts don't coincide where they overlap.
    p.push_back({Box({0.28f, 0.08f, 0.05f}, beard), At({0, kC - 0.1f, 0.19f})});
    p.push_back({Box({0.16f, 0.1f, 0.05f}, beard), At({0, kC - 0.17f, 0.185f})});
    for (float s : {-1.0f, 1.0f})
        Horn(p, {{s * 0.16f, kC + 0.06f, 0.02f}, {s * 0.29f, kC + 0.1f, 0.04f}, {s * 0.36f, kC + 0.2f, 0.04f}, {s * 0.37f, kC + 0.33f, 0.02f}},
             0.06f, ivory);
    return Joined(p, "VikingHelmet");
}

// 2: the crusader's great helm: a closed steel pot, an eye slit and a brass cross.
MeshPtr GreatHelm() {
    namespace c = helmet::crusader;
    // Read through an alias, since this palette has a kSteel as well as the knight's and a bare
    // name would be ambiguous here.
    const Color steel = c::kSteel, top = c::kTop, slot = c::kSlot, brass = c::kBrass, mantle = c::kMantle;
    // Larger than the common shell, 0.38 high with its front at 0.18, so the fittings are placed
    // for that front and not by kFaceZ. Being closed, the helm doesn't call Face.
    Parts p{{Box({0.38f, 0.38f, 0.36f}, steel), At({0, 0.19f, 0})},
            {Box({0.34f, 0.03f, 0.32f}, top), At({0, 0.395f, 0})},
            {Box({0.3f, 0.045f, 0.02f}, slot), At({0, kC + 0.05f, 0.18f})},
            {Box({0.3f, 0.03f, 0.02f}, brass), At({0, kC + 0.09f, 0.185f})},
            {Box({0.05f, 0.19f, 0.02f}, brass), At({0, kC - 0.07f, 0.185f})},
            {Box({0.3f, 0.2f, 0.02f}, mantle), At({0, 0.26f, -0.185f}, {8, 0, 0})}};
    // Breathing holes, three on either side, at y = 0.13, 0.085 and 0.04.
    for (float s : {-1.0f, 1.0f})
        for (int i = 0; i < 3; ++i)
            p.push_back({Box({0.028f, 0.028f, 0.02f}, slot), At({s * 0.1f, kC - 0.04f - 0.045f * static_cast<float>(i), 0.181f})});
    return Joined(p, "GreatHelm");
}

// 3: the king: a gold crown with gems over a velvet cap.
MeshPtr CrownHelmet() {
    using namespace helmet::king;
    const Color velvet = kVelvet, ruby = kRuby, sapphire = kSapphire;
    Parts p{{Shell(kSteel), At({0, kC, 0})}};
    Face(p);
    p.push_back({Frustum(8, 0.17f, 0.09f, 0.1f, velvet), At({0, kH + 0.05f, 0}, {0, 22.5f, 0})});
    // Its upper edge is at y = 0.40 and the crown's points start at 0.395, so their bases are sunk
    // into it.
    p.push_back({Box({0.4f, 0.09f, 0.38f}, kGold), At({0, kH + 0.015f, 0})});
    // Six points along the front and back; the next loop adds the two at the sides. There is none
    // at x = 0, z = 0, where the velvet cap rises.
    for (float x : {-0.17f, 0.0f, 0.17f})
        for (float z : {-0.16f, 0.16f}) p.push_back({MeshBuilder::Cone(0.05f, 0.13f, 4, kGold), At({x, kH + 0.12f, z}, {0, 45, 0})});
    for (float x : {-0.17f, 0.17f}) p.push_back({MeshBuilder::Cone(0.05f, 0.13f, 4, kGold), At({x, kH + 0.12f, 0}, {0, 45, 0})});
    p.push_back({Box({0.07f, 0.07f, 0.02f}, ruby), At({0, kH + 0.015f, 0.195f}, {0, 0, 45})});
    for (float x : {-0.12f, 0.12f}) p.push_back({Box({0.045f, 0.045f, 0.02f}, sapphire), At({x, kH + 0.015f, 0.195f})});
    return Joined(p, "CrownHelmet");
}

// 4: the samurai's kabuto: black lacquer, a flared neck guard laced red, a gold crest.
MeshPtr Kabuto() {
    using namespace helmet::samurai;
    const Color black = kBlack, lace = kLace, mask = kMask;
    Parts p{{Shell(black), At({0, kC, 0})}};
    Face(p);
    p.push_back({Frustum(8, 0.22f, 0.12f, 0.1f, black), At({0, kH + 0.04f, 0}, {0, 22.5f, 0})});
    p.push_back({Box({0.38f, 0.03f, 0.1f}, black), At({0, kC + 0.08f, 0.2f}, {-12, 0, 0})});
    // The neck guard: plates flaring down and out behind and at the sides, laced in rows.
    p.push_back({Box({0.42f, 0.2f, 0.04f}, black), At({0, kC - 0.05f, -0.2f}, {22, 0, 0})});
    // Going down 0.06 and back 0.024 a row keeps the laces on the tilted plate: 0.024 / 0.06 is
    // 0.4, about the tangent of its 22 degrees. Changing the tilt means changing this step.
    for (int k = 0; k < 3; ++k)
        p.push_back({Box({0.425f, 0.014f, 0.045f}, lace), At({0, kC + 0.03f - 0.06f * static_cast<float>(k), -0.196f - 0.024f * static_cast<float>(k)}, {22, 0, 0})});
    for (float s : {-1.0f, 1.0f}) {
        p.push_back({Box({0.04f, 0.2f, 0.3f}, black), At({s * 0.205f, kC - 0.05f, -0.06f}, {0, 0, s * 22})});
        // The same slope as behind, here stepping outwards, so the side rows follow their own 22
        // degree tilt.
        for (int k = 0; k < 3; ++k)
            p.push_back({Box({0.045f, 0.014f, 0.305f}, lace),
                         At({s * (0.2f + 0.024f * static_cast<float>(k)), kC + 0.03f - 0.06f * static_cast<float>(k), -0.06f}, {0, 0, s * 22})});
    }
    for (float s : {-1.0f, 1.0f}) {
        p.push_back({Box({0.09f, 0.1f, 0.03f}, lace), At({s * 0.21f, kC + 0.05f, 0.14f}, {0, s * 30, 0})});
        p.push_back({Box({0.035f, 0.26f, 0.02f}, kGold), At({s * 0.075f, kH + 0.1f, 0.19f}, {0, 0, -s * 28})});
    }
    p.push_back({MeshBuilder::Prism(8, 0.05f, 0.025f, kGold), At({0, kH - 0.02f, 0.19f}, {90, 0, 0})});
    // A half mask over the lower face; the eyes stay free above it.
    p.push_back({Box({0.2f, 0.06f, 0.03f}, mask), At({0, kC - 0.085f, 0.185f})});
    return Joined(p, "Kabuto");
}

// 5: the hoplite's bronze helm: a T-shaped face opening and a tall red crest front to back.
MeshPtr HopliteHelmet() {
    using namespace helmet::hoplite;
    const Color bronze = kBronze, bronzeDark = kBronzeDark, crest = kCrest;
    // Draws its own face instead of calling Face: a low strip of skin with the eyes, and a dark
    // upright piece below it that completes the T. The crest is three overlapping boxes, the last
    // one hanging down behind the shell.
    Parts p{{Shell(bronze), At({0, kC, 0})},
            {Box({0.26f, 0.065f, 0.02f}, kSkin), At({0, kC + 0.005f, kFaceZ})},
            {Box({0.05f, 0.045f, 0.02f}, kEye), At({-0.065f, kC + 0.005f, kFaceZ + 0.01f})},
            {Box({0.05f, 0.045f, 0.02f}, kEye), At({0.065f, kC + 0.005f, kFaceZ + 0.01f})},
            {Box({0.045f, 0.12f, 0.025f}, bronzeDark), At({0, kC - 0.02f, 0.185f})},
            {Box({0.07f, 0.1f, 0.02f}, kEye), At({0, kC - 0.11f, 0.172f})},
            {Box({0.38f, 0.045f, 0.36f}, bronzeDark), At({0, kC + 0.065f, 0})},
            {Box({0.05f, 0.05f, 0.3f}, bronzeDark), At({0, kH + 0.025f, 0})},
            {Box({0.08f, 0.15f, 0.46f}, crest), At({0, kH + 0.12f, -0.02f})},
            {Box({0.08f, 0.06f, 0.34f}, crest), At({0, kH + 0.22f, -0.03f})},
            {Box({0.08f, 0.26f, 0.08f}, crest), At({0, kH - 0.02f, -0.24f})}};
    return Joined(p, "HopliteHelmet");
}

// 6: the dark knight: a black beaked visor, red eyes and horns swept back.
MeshPtr DarkHelm() {
    using namespace helmet::dark;
    const Color black = kBlack, dark = kDark, glow = kGlow, horn = kHorn;
    // The beak is a four-sided cone laid forward along z. Its base is at z = 0.16, just inside the
    // shell's front at 0.17, so no gap opens; with the face covered, Face isn't called.
    Parts p{{Shell(black), At({0, kC, 0})},
            {MeshBuilder::Cone(0.14f, 0.16f, 4, dark), At({0, kC - 0.04f, 0.24f}, {90, 0, 45})},
            {Box({0.38f, 0.04f, 0.36f}, dark), At({0, kC + 0.1f, 0})}};
    for (float s : {-1.0f, 1.0f}) {
        p.push_back({Box({0.085f, 0.035f, 0.02f}, glow), At({s * 0.075f, kC + 0.05f, kFaceZ + 0.005f}, {0, 0, -s * 14})});
        // The points run from z = 0.04 back to -0.22 while climbing, which makes the backward
        // sweep.
        Horn(p, {{s * 0.14f, kH - 0.03f, 0.04f}, {s * 0.2f, kH + 0.09f, 0.0f}, {s * 0.22f, kH + 0.18f, -0.1f}, {s * 0.2f, kH + 0.2f, -0.22f}},
             0.05f, horn);
    }
    for (int i = 0; i < 3; ++i)
        p.push_back({MeshBuilder::Cone(0.035f, 0.1f, 4, dark), At({0, kH + 0.05f, 0.08f - 0.11f * static_cast<float>(i)}, {0, 45, 0})});
    return Joined(p, "DarkHelm");
}

// 7: the valkyrie: a silver cap with a sapphire and white wings raised at the sides.
MeshPtr WingedHelmet() {
    using namespace helmet::valkyrie;
    const Color silver = kSilver, white = kWhite, shade = kShade, gem = kGem;
    Parts p{{Shell(silver), At({0, kC, 0})}};
    Face(p);
    p.push_back({Frustum(8, 0.2f, 0.1f, 0.09f, silver), At({0, kH + 0.045f, 0}, {0, 22.5f, 0})});
    p.push_back({Box({0.38f, 0.05f, 0.36f}, kGold), At({0, kC + 0.07f, 0})});
    p.push_back({Box({0.075f, 0.075f, 0.02f}, gem), At({0, kC + 0.07f, 0.19f}, {0, 0, 45})});
    // The feathers of one wing: the longest lies lowest and the shortest stands almost upright.
    const float lengths[] = {0.32f, 0.26f, 0.19f};
    const float angles[] = {30, 55, 80};
    for (float s : {-1.0f, 1.0f})
        for (int i = 0; i < 3; ++i) {
            const float a = angles[i] * Mathf::Deg2Rad, len = lengths[i];
            // Each feather starts 0.012 further out than the one before, so where they overlap
            // their flat sides lie in different planes.
            const Vector3 base(s * (0.2f + 0.012f * static_cast<float>(i)), kC + 0.02f, 0.05f);
            // The angle is measured up from straight back: at 30 degrees the feather goes 0.87
            // back and 0.5 up, at 80 degrees almost only up. The small x part leans it away from
            // the head.
            const Vector3 tip = base + Vector3(s * 0.04f, std::sin(a), -std::cos(a)) * len;
            p.push_back({Box({0.025f, len, 0.075f}, i % 2 ? shade : white), Along(base, tip)});
        }
    return Joined(p, "WingedHelmet");
}

// 8: the dragon rider: green scales, a toothed snout over the face, an orange fin ridge.
MeshPtr DragonHelmet() {
    using namespace helmet::dragon;
    const Color green = kGreen, greenDark = kGreenDark, fin = kFin, cream = kCream, yellow = kYellow;
    Parts p{{Shell(green), At({0, kC, 0})}};
    Face(p);
    // The snout's underside is at y = 0.22. The teeth, cones turned upside down, begin at 0.23, so
    // their bases are hidden inside it.
    p.push_back({Box({0.32f, 0.07f, 0.16f}, greenDark), At({0, kC + 0.085f, 0.22f})});
    for (float x : {-0.12f, -0.05f, 0.05f, 0.12f})
        p.push_back({MeshBuilder::Cone(0.02f, 0.06f, 4, cream), At({x, kC + 0.03f, 0.28f}, {180, 0, 0})});
    for (float s : {-1.0f, 1.0f}) {
        p.push_back({Box({0.06f, 0.03f, 0.03f}, yellow), At({s * 0.1f, kC + 0.125f, 0.25f})});
        p.push_back({Box({0.02f, 0.1f, 0.14f}, fin), At({s * 0.19f, kC - 0.03f, -0.02f}, {20, 0, 0})});
        Horn(p, {{s * 0.12f, kH - 0.02f, -0.08f}, {s * 0.16f, kH + 0.04f, -0.2f}, {s * 0.18f, kH + 0.14f, -0.28f}}, 0.045f, cream);
    }
    // Fin heights from front to back. Half the height is added to each position below, so all of
    // them stand on the helmet's top.
    const float heights[] = {0.08f, 0.13f, 0.15f, 0.1f};
    for (int i = 0; i < 4; ++i)
        p.push_back({MeshBuilder::Cone(0.05f, heights[i], 4, fin), At({0, kH + heights[i] * 0.5f, 0.12f - 0.09f * static_cast<float>(i)}, {0, 45, 0})});
    return Joined(p, "DragonHelmet");
}

// 9: the sun paladin: gold, a sunburst crest with a ruby, a white plume.
MeshPtr SunHelmet() {
    namespace c = helmet::sun;
    // An alias again: the sun palette's kGold would clash with the knight's.
    const Color gold = c::kGold, goldDeep = c::kGoldDeep, white = c::kWhite, ruby = c::kRuby;
    Parts p{{Shell(gold), At({0, kC, 0})}};
    Face(p);
    p.push_back({Box({0.38f, 0.05f, 0.36f}, white), At({0, kC + 0.07f, 0})});
    // Seven rays fan from -60 to 60 degrees in steps of 20 from one base point. Even ones are long
    // and odd ones short, so the outermost rays are long and the upright one, i = 3, is short.
    for (int i = 0; i < 7; ++i) {
        const float phi = (-60.0f + 20.0f * static_cast<float>(i)) * Mathf::Deg2Rad, len = i % 2 ? 0.16f : 0.25f;
        const Vector3 base(0, kH - 0.02f, 0.06f);
        p.push_back({Box({0.04f, len, 0.03f}, i % 2 ? goldDeep : gold), Along(base, base + Vector3(std::sin(phi), std::cos(phi), 0) * len)});
    }
    p.push_back({MeshBuilder::Prism(8, 0.055f, 0.03f, ruby), At({0, kH - 0.01f, 0.185f}, {90, 0, 0})});
    // The white plume starts behind the sunburst, whose rays stand at z = 0.06.
    p.push_back({Box({0.07f, 0.14f, 0.24f}, white), At({0, kH + 0.1f, -0.1f}, {-15, 0, 0})});
    p.push_back({Box({0.06f, 0.1f, 0.14f}, white), At({0, kH + 0.1f, -0.24f}, {-40, 0, 0})});
    return Joined(p, "SunHelmet");
}

// ---- the ten shields (centre at the hand's -y, face toward -y, top along +z) ----

constexpr float kY = -kShieldBeyondHand;
// Comes to -0.145. The face looks toward -y, so raising something off it means subtracting: a
// piece laid on the face reaches out by its lift plus half its thickness.
constexpr float kFront = kY - kShieldThickness * 0.5f;  // the face's outer side

// A face plate of the outline with a rim round it, a little behind.
void Plate(Parts& p, const std::vector<Vector2>& outline, float rimScale, Color face, Color rim) {
    // The face spans y = -0.145 to -0.075 and the rim -0.111 to -0.069. The rim thus lies 0.034
    // behind the front and shows only where its larger outline sticks out.
    p.push_back({Slab(outline, kShieldThickness, face), At({0, kY, 0})});
    p.push_back({Slab(Scaled(outline, rimScale), kShieldThickness * 0.6f, rim), At({0, kY + 0.02f, 0})});
}
// A placement lying on the face at (x, z), turned about the face's normal.
Matrix4 OnFace(float x, float z, float turnDeg = 0, float lift = 0.01f) { return At({x, kFront - lift, z}, {0, turnDeg, 0}); }
// A band painted across the face from one point (x, z) to another, in short pieces that
// share their corners: the scene sorts by each triangle's farthest corner, and one long
// piece on a tilted shield sinks behind the face it lies on.
void Band(Parts& p, Vector2 from, Vector2 to, float width, Color c, float lift = 0.01f) {
    // The ends must differ, since the direction across the band is normalized. The band has no
    // thickness, so crossing bands need different lifts.
    const Vector2 d = to - from;
    const Vector2 across = glm::normalize(Vector2(-d.y, d.x)) * (width * 0.5f);
    // Pieces are at most about 0.06 long: the kite's upright bar of 0.56 gives 9.33, rounded up to
    // 10. A very short band still gets one.
    const int pieces = std::max(1, static_cast<int>(std::ceil(glm::length(d) / 0.06f)));
    const float y = kFront - lift;
    // Corners are computed from the index, not added up along the way, so neighbouring pieces get
    // exactly the same points and no crack opens.
    auto at = [&](int i, float side) {
        const Vector2 q = from + d * (static_cast<float>(i) / static_cast<float>(pieces)) + across * side;
        return Vector3(q.x, y, q.y);
    };
    Faces f;
    for (int i = 0; i < pieces; ++i) {
        // Wound to face -y, out of the shield's front.
        f.Tri(at(i, -1), at(i, 1), at(i + 1, 1), {0, -1, 0}, c);
        f.Tri(at(i, -1), at(i + 1, 1), at(i + 1, -1), {0, -1, 0}, c);
    }
    // The corners are already in the hand's space, so the placement is the identity.
    p.push_back({f.Done("Band"), Matrix4(1.0f)});
}

// The first shield is built from the kit's prisms, without Plate. Its rim is a fixed 0.03 larger
// in radius instead of scaled.
MeshPtr ShieldMesh() {
    const float y = -kShieldBeyondHand;
    return Join({{MeshBuilder::Prism(8, kShieldRadius, kShieldThickness, kShieldFace), At({0, y, 0}, {0, 22.5f, 0})},
                 {MeshBuilder::Prism(8, kShieldRadius + 0.03f, kShieldThickness * 0.6f, kGold), At({0, y + 0.02f, 0}, {0, 22.5f, 0})},
                 {Box({0.14f, 0.03f, 0.14f}, kGold), At({0, y - kShieldThickness * 0.5f - 0.01f, 0}, {0, 45, 0})},
                 {Box({0.06f, 0.05f, 0.06f}, kSteel), At({0, y - kShieldThickness * 0.5f - 0.02f, 0})}},
                "Shield");
}

// 1: a round wooden shield of planks, an iron rim and boss.
MeshPtr WoodenRoundShield() {
    const Color wood{0.78f, 0.54f, 0.3f}, plank{0.6f, 0.38f, 0.2f}, iron{0.42f, 0.44f, 0.5f}, paint{0.86f, 0.22f, 0.18f};
    Parts p;
    // Twelve corners are 30 degrees apart, so the phase of 15 puts a flat edge at the top.
    Plate(p, Circle(12, 0.34f, 0.34f, 15), 1.1f, wood, iron);
    for (float x : {-0.17f, 0.0f, 0.17f}) {
        const float half = std::sqrt(0.33f * 0.33f - x * x);
        Band(p, {x + 0.085f, -half + 0.01f}, {x + 0.085f, half - 0.01f}, 0.018f, plank, 0.003f);
    }
    // With a lift of 0.008 the disc is sunk 0.002 into the wood and stands out 0.018, which covers
    // the plank lines, lifted only 0.003.
    p.push_back({Slab(Circle(8, 0.16f, 0.16f, 22.5f), 0.02f, paint), OnFace(0, 0, 0, 0.008f)});
    // Turned over so that the narrow end points outwards; the wide end lies on the face.
    p.push_back({Frustum(8, 0.09f, 0.05f, 0.06f, iron), At({0, kFront - 0.03f, 0}, {180, 22.5f, 0})});
    return Joined(p, "WoodenRoundShield");
}

// 2: a white kite shield with a red cross.
MeshPtr KiteShield() {
    const Color white{0.96f, 0.95f, 0.92f}, rim{0.68f, 0.7f, 0.78f}, red{0.86f, 0.14f, 0.14f};
    std::vector<Vector2> outline;
    // The rounded top: half an ellipse from (-0.27, 0.14) over (0, 0.36) to (0.27, 0.14). The
    // three points after it narrow the shield to its tip.
    for (int i = 0; i <= 6; ++i) {
        const float a = (-90.0f + 30.0f * static_cast<float>(i)) * Mathf::Deg2Rad;
        outline.push_back({std::sin(a) * 0.27f, 0.14f + std::cos(a) * 0.22f});
    }
    outline.push_back({0.2f, -0.14f});
    outline.push_back({0, -0.39f});
    outline.push_back({-0.2f, -0.14f});
    Parts p;
    Plate(p, outline, 1.1f, white, rim);
    Band(p, {0, -0.31f}, {0, 0.25f}, 0.08f, red, 0.003f);
    // Lifted 0.001 more than the upright bar, so the crossing doesn't flicker.
    Band(p, {-0.21f, 0.13f}, {0.21f, 0.13f}, 0.08f, red, 0.004f);
    return Joined(p, "KiteShield");
}

// 3: a purple heater shield with a gold crown.
MeshPtr HeaterShield() {
    const Color purple{0.5f, 0.2f, 0.66f};
    std::vector<Vector2> outline{{-0.3f, 0.34f}, {0.3f, 0.34f}, {0.3f, 0.08f}};
    // The right flank curves in to the tip. At t = 0.5 the point is (0.225, -0.14); t = 1 would be
    // the tip itself, which is added once by hand between the two loops.
    for (int i = 1; i <= 3; ++i) {
        const float t = static_cast<float>(i) / 4.0f;
        outline.push_back({0.3f * (1 - t * t), 0.08f - 0.44f * t});
    }
    outline.push_back({0, -0.36f});
    // Counts down to climb the left flank, so the outline goes on in one direction.
    for (int i = 3; i >= 1; --i) {
        const float t = static_cast<float>(i) / 4.0f;
        outline.push_back({-0.3f * (1 - t * t), 0.08f - 0.44f * t});
    }
    outline.push_back({-0.3f, 0.08f});
    Parts p;
    Plate(p, outline, 1.1f, purple, kGold);
    const std::vector<Vector2> crown{{-0.14f, -0.07f}, {0.14f, -0.07f}, {0.16f, 0.1f}, {0.07f, 0.03f},
                                     {0, 0.14f},     {-0.07f, 0.03f}, {-0.16f, 0.1f}};
    // At the default lift the crown's back lies exactly on the face. The ruby after it is lifted
    // 0.02 and stands 0.01 in front of the crown.
    p.push_back({Slab(crown, 0.02f, kGold), OnFace(0, 0.02f)});
    p.push_back({Box({0.05f, 0.02f, 0.05f}, Color(0.95f, 0.16f, 0.22f)), OnFace(0, -0.03f, 45, 0.02f)});
    return Joined(p, "HeaterShield");
}

// 4: a tall red legion shield with gold bands and boss.
MeshPtr TowerShield() {
    const Color red{0.76f, 0.15f, 0.13f}, gold{0.98f, 0.76f, 0.26f};
    const std::vector<Vector2> outline{{-0.22f, 0.37f}, {0.22f, 0.37f}, {0.27f, 0.32f}, {0.27f, -0.32f},
                                       {0.22f, -0.37f}, {-0.22f, -0.37f}, {-0.27f, -0.32f}, {-0.27f, 0.32f}};
    Parts p;
    Plate(p, outline, 1.08f, red, gold);
    for (float z : {-0.24f, 0.24f}) Band(p, {-0.23f, z}, {0.23f, z}, 0.045f, gold, 0.003f);
    // The upright band crosses the two level ones, hence its slightly greater lift.
    Band(p, {0, -0.31f}, {0, 0.31f}, 0.045f, gold, 0.004f);
    p.push_back({Frustum(8, 0.1f, 0.06f, 0.06f, gold), At({0, kFront - 0.03f, 0}, {180, 22.5f, 0})});
    return Joined(p, "TowerShield");
}

// 5: the hoplite's big bronze round shield with a red lambda.
MeshPtr HopliteShield() {
    const Color bronze{0.88f, 0.6f, 0.28f}, bronzeDark{0.6f, 0.36f, 0.16f}, red{0.88f, 0.14f, 0.12f};
    Parts p;
    Plate(p, Circle(16, 0.33f, 0.33f), 1.15f, bronze, bronzeDark);
    // Both strokes start from the same point at the top and overlap there, so they get different
    // lifts.
    for (float s : {-1.0f, 1.0f}) Band(p, {0, 0.2f}, {s * 0.15f, -0.2f}, 0.07f, red, s > 0 ? 0.003f : 0.004f);
    return Joined(p, "HopliteShield");
}

// 6: the dark knight's black hexagon with a red eye and spikes at its corners.
MeshPtr SpikedShield() {
    const Color black{0.2f, 0.19f, 0.25f}, rim{0.5f, 0.1f, 0.14f}, glow{1.0f, 0.22f, 0.16f}, spike{0.72f, 0.72f, 0.8f};
    // With no phase the corners lie at the very top and bottom. The same list places the spikes,
    // so they stay on the corners if the size changes.
    const std::vector<Vector2> hex = Circle(6, 0.31f, 0.33f, 0);
    Parts p;
    Plate(p, hex, 1.12f, black, rim);
    for (const Vector2& c : hex) {
        // The spike starts at 1.05 of the corner, inside the rim that reaches 1.12, and at the
        // rim's own height, so its base is hidden.
        const Vector3 from(c.x * 1.05f, kY + 0.02f, c.y * 1.05f), dir = glm::normalize(Vector3(c.x, 0, c.y));
        p.push_back({MeshBuilder::Cone(0.04f, 0.1f, 4, spike), Along(from, from + dir * 0.1f)});
    }
    p.push_back({Slab(Circle(10, 0.16f, 0.08f, 0), 0.02f, glow), OnFace(0, 0.01f)});
    // The pupil: lifted 0.01 more than the eye it lies on.
    p.push_back({Box({0.03f, 0.02f, 0.12f}, black), OnFace(0, 0.01f, 0, 0.02f)});
    return Joined(p, "SpikedShield");
}

// 7: a sky-blue oval with white wings.
MeshPtr WingedShield() {
    const Color sky{0.4f, 0.7f, 0.98f}, silver{0.9f, 0.92f, 0.97f}, white{1, 1, 1};
    Parts p;
    Plate(p, Circle(14, 0.27f, 0.37f), 1.1f, sky, silver);
    // Two wings spread from the middle, pale coverts at their roots.
    const std::vector<Vector2> wing{{0.03f, 0.04f}, {0.1f, 0.13f},  {0.26f, 0.21f}, {0.24f, 0.1f},
                                    {0.19f, 0.04f}, {0.13f, -0.03f}, {0.06f, -0.08f}};
    for (float s : {-1.0f, 1.0f}) {
        std::vector<Vector2> side = wing;
        // Mirroring reverses the order of the corners, which Slab accepts.
        for (Vector2& v : side) v.x *= s;
        // The pale coverts added after this are the same wing shrunk towards the shield's middle,
        // which keeps them at the roots, and lie 0.006 in front of the white.
        p.push_back({Slab(side, 0.02f, white), OnFace(0, -0.02f)});
        p.push_back({Slab(Scaled(side, 0.55f), 0.02f, Color(0.82f, 0.88f, 0.98f)), OnFace(0, -0.02f, 0, 0.016f)});
    }
    p.push_back({MeshBuilder::Prism(8, 0.05f, 0.03f, kGold), At({0, kFront - 0.02f, -0.02f})});
    return Joined(p, "WingedShield");
}

// 8: the dragon rider's green shield, horned at the top, slashed by orange claws.
MeshPtr DragonShield() {
    const Color green{0.3f, 0.64f, 0.32f}, rim{0.95f, 0.55f, 0.15f}, claw{1.0f, 0.6f, 0.18f};
    const std::vector<Vector2> outline{{-0.33f, 0.36f}, {-0.16f, 0.24f}, {0, 0.3f},     {0.16f, 0.24f}, {0.33f, 0.36f},
                                       {0.3f, 0.02f},   {0.16f, -0.24f}, {0, -0.37f}, {-0.16f, -0.24f}, {-0.3f, 0.02f}};
    Parts p;
    Plate(p, outline, 1.08f, green, rim);
    // Three parallel slashes 0.1 apart. They don't overlap, so they can share one lift.
    for (int i = -1; i <= 1; ++i)
        Band(p, {0.1f * static_cast<float>(i) - 0.085f, 0.18f}, {0.1f * static_cast<float>(i) + 0.085f, -0.18f}, 0.05f, claw, 0.003f);
    return Joined(p, "DragonShield");
}

// 9: a golden sun of twelve rays with a flaming heart.
MeshPtr SunShield() {
    const Color gold{1.0f, 0.8f, 0.28f}, goldDeep{0.9f, 0.58f, 0.14f}, flame{0.98f, 0.5f, 0.15f}, white{1.0f, 0.97f, 0.85f};
    std::vector<Vector2> rays;
    for (int i = 0; i < 24; ++i) {
        // Corners 15 degrees apart alternate between a tip at 0.39 and a valley at 0.29, so 24
        // corners give twelve rays with the first pointing straight up.
        const float a = 15.0f * static_cast<float>(i) * Mathf::Deg2Rad, r = i % 2 ? 0.29f : 0.39f;
        rays.push_back({std::sin(a) * r, std::cos(a) * r});
    }
    Parts p;
    Plate(p, rays, 1.06f, gold, goldDeep);
    // The heart is two discs: the flame reaches out 0.015 and the white one 0.025, so the smaller
    // shows on top.
    p.push_back({Slab(Circle(12, 0.2f, 0.2f), 0.02f, flame), OnFace(0, 0, 0, 0.005f)});
    p.push_back({Slab(Circle(8, 0.09f, 0.09f, 22.5f), 0.02f, white), OnFace(0, 0, 0, 0.015f)});
    return Joined(p, "SunShield");
}

}  // namespace

const std::vector<SkinnedMeshPtr>& KnightHeadSkins() {
    // Built at the first call and shared from then on: callers get the same meshes, so altering
    // one alters it wherever it is worn. Entry 0 is what BuildKnightFigure puts on.
    static const std::vector<SkinnedMeshPtr> kHeads{
        HeadSkin({Helmet(), Plume()}, "KnightHead"),
        HeadSkin({VikingHelmet()}, "VikingHead"),
        HeadSkin({GreatHelm()}, "CrusaderHead"),
        HeadSkin({CrownHelmet()}, "KingHead"),
        HeadSkin({Kabuto()}, "SamuraiHead"),
        HeadSkin({HopliteHelmet()}, "HopliteHead"),
        HeadSkin({DarkHelm()}, "DarkKnightHead"),
        HeadSkin({WingedHelmet()}, "ValkyrieHead"),
        HeadSkin({DragonHelmet()}, "DragonHead"),
        HeadSkin({SunHelmet()}, "SunHead"),
    };
    return kHeads;
}

const std::vector<SkinnedMeshPtr>& KnightBodySkins() {
    // The order matches the heads and shields. The colours are written out here, so a change in
    // HelmetColors.h recolours a helmet but not its body.
    static const std::vector<SkinnedMeshPtr> kBodies = [] {
        std::vector<SkinnedMeshPtr> out;
        out.push_back(BodySkin({}, "KnightBody"));

        // Each block starts from the first look; what it doesn't set, here the belt, keeps that
        // look's colour.
        BodyStyle viking;
        viking.plate = {0.58f, 0.6f, 0.66f};
        viking.plateDark = {0.52f, 0.32f, 0.17f};
        viking.tabard = viking.sleeve = {0.22f, 0.45f, 0.7f};
        viking.emblem = {0.97f, 0.93f, 0.8f};
        viking.emblemShape = Emblem::Disc;
        viking.boot = {0.62f, 0.46f, 0.3f};
        viking.buckle = {0.58f, 0.6f, 0.66f};
        viking.extras = kCollar;
        viking.extra2 = {0.8f, 0.64f, 0.44f};
        out.push_back(BodySkin(viking, "VikingBody"));

        // No extras, so this body has the same twelve parts as the first and differs in colours
        // and emblem.
        BodyStyle crusader;
        crusader.plate = {0.86f, 0.88f, 0.92f};
        crusader.plateDark = {0.56f, 0.58f, 0.64f};
        crusader.tabard = crusader.sleeve = {0.97f, 0.96f, 0.93f};
        crusader.emblem = {0.88f, 0.16f, 0.16f};
        crusader.emblemShape = Emblem::Cross;
        crusader.boot = {0.32f, 0.22f, 0.14f};
        out.push_back(BodySkin(crusader, "CrusaderBody"));

        // The plate stays the first look's steel and the emblem its gold. The second extra colour
        // paints both the collar and the cape's upper edge.
        BodyStyle king;
        king.plateDark = kGold;
        king.tabard = king.sleeve = {0.52f, 0.2f, 0.68f};
        king.emblemShape = Emblem::Star;
        king.extras = kCollar | kCape;
        king.extra = {0.82f, 0.12f, 0.2f};
        king.extra2 = {0.98f, 0.97f, 0.95f};
        out.push_back(BodySkin(king, "KingBody"));

        // The extras repeat the armour's red and black, so shoulders and skirt read as one suit
        // with the plate.
        BodyStyle samurai;
        samurai.plate = {0.8f, 0.2f, 0.16f};
        samurai.plateDark = {0.17f, 0.16f, 0.2f};
        samurai.tabard = samurai.sleeve = {0.17f, 0.16f, 0.2f};
        samurai.emblemShape = Emblem::Disc;
        samurai.extras = kBigShoulders | kPlateSkirt;
        samurai.extra = {0.8f, 0.2f, 0.16f};
        samurai.extra2 = {0.17f, 0.16f, 0.2f};
        out.push_back(BodySkin(samurai, "SamuraiBody"));

        // The first extra colour serves both the cape and half of the strips; the second, the
        // leather, paints the other strips and the cape's edge.
        BodyStyle hoplite;
        hoplite.plate = {0.88f, 0.6f, 0.28f};
        hoplite.plateDark = {0.62f, 0.38f, 0.18f};
        hoplite.tabard = hoplite.sleeve = {0.9f, 0.14f, 0.12f};
        hoplite.emblem = {0.62f, 0.38f, 0.18f};
        hoplite.emblemShape = Emblem::Disc;
        hoplite.buckle = {0.88f, 0.6f, 0.28f};
        hoplite.boot = {0.55f, 0.36f, 0.2f};
        hoplite.extras = kCape | kStripSkirt;
        hoplite.extra = {0.9f, 0.14f, 0.12f};
        hoplite.extra2 = {0.55f, 0.36f, 0.2f};
        out.push_back(BodySkin(hoplite, "HopliteBody"));

        // Tabard and sleeves are set apart here. The spikes don't read the second extra colour, so
        // it is left alone.
        BodyStyle dark;
        dark.plate = {0.26f, 0.24f, 0.31f};
        dark.plateDark = {0.16f, 0.15f, 0.19f};
        dark.tabard = {0.44f, 0.16f, 0.52f};
        dark.sleeve = {0.56f, 0.1f, 0.14f};
        dark.emblem = {1.0f, 0.22f, 0.16f};
        dark.buckle = {0.72f, 0.72f, 0.8f};
        dark.boot = {0.16f, 0.15f, 0.19f};
        dark.extras = kShoulderSpikes;
        dark.extra = {0.72f, 0.72f, 0.8f};
        out.push_back(BodySkin(dark, "DarkKnightBody"));

        // The emblem and the cape's upper edge aren't set and so come out in the default gold.
        BodyStyle valkyrie;
        valkyrie.plate = {0.92f, 0.94f, 0.98f};
        valkyrie.plateDark = {0.62f, 0.72f, 0.88f};
        valkyrie.tabard = {0.36f, 0.66f, 0.96f};
        valkyrie.sleeve = {0.95f, 0.96f, 1.0f};
        valkyrie.emblemShape = Emblem::Star;
        valkyrie.boot = {0.62f, 0.72f, 0.88f};
        valkyrie.extras = kCape;
        valkyrie.extra = {0.95f, 0.96f, 1.0f};
        out.push_back(BodySkin(valkyrie, "ValkyrieBody"));

        // The claw emblem goes with the slashes on the shield of the same index.
        BodyStyle dragon;
        dragon.plate = {0.3f, 0.64f, 0.32f};
        dragon.plateDark = {0.17f, 0.42f, 0.22f};
        dragon.tabard = dragon.sleeve = {0.95f, 0.52f, 0.15f};
        dragon.emblem = {0.17f, 0.42f, 0.22f};
        dragon.emblemShape = Emblem::Claw;
        dragon.boot = {0.17f, 0.42f, 0.22f};
        dragon.extras = kShoulderSpikes;
        dragon.extra = {0.98f, 0.93f, 0.78f};
        out.push_back(BodySkin(dragon, "DragonBody"));

        // As with the valkyrie, the emblem and the cape's edge keep the default gold.
        BodyStyle sun;
        sun.plate = {1.0f, 0.8f, 0.28f};
        sun.plateDark = {0.92f, 0.6f, 0.14f};
        sun.tabard = {1.0f, 0.98f, 0.94f};
        sun.sleeve = {0.28f, 0.44f, 0.9f};
        sun.emblemShape = Emblem::Star;
        sun.buckle = {1.0f, 0.98f, 0.94f};
        sun.boot = {0.98f, 0.97f, 0.92f};
        sun.extras = kCape;
        sun.extra = {0.28f, 0.44f, 0.9f};
        out.push_back(BodySkin(sun, "SunBody"));
        return out;
    }();
    return kBodies;
}

const std::vector<MeshPtr>& KnightShieldSkins() {
    // Plain meshes, not skinned ones: the shield is an object of its own on the left hand and
    // moves with it as a whole. The order is that of the heads and bodies.
    static const std::vector<MeshPtr> kShields{ShieldMesh(),   WoodenRoundShield(), KiteShield(),   HeaterShield(),
                                               TowerShield(),  HopliteShield(),     SpikedShield(), WingedShield(),
                                               DragonShield(), SunShield()};
    return kShields;
}

}  // namespace content
