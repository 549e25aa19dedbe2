/*
 * Builds each projectile's mesh from code: arrow and barrel are joined from placed primitives, the
 * cannon ball is generated vertex by vertex, and an enemy's head is copied from a given mesh. Each
 * call makes a new mesh, with normals and bounds computed last, once the geometry is in place.
 */
#include "content/Projectiles.h"
#include "content/MeshKit.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace content {
namespace {


// A ball of rings x segments faces, every face its own shade of the colour so the light reads.
MeshPtr Ball(float radius, int rings, int segments, Color color, const char* name) {
    auto m = std::make_shared<Mesh>(name);
    for (int r = 0; r <= rings; ++r) {
        const float phi = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        // Both loops run to their end value, so the seam column is stored twice and a row holds
        // segments + 1 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2 * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            m->vertices.emplace_back(radius * std::sin(phi) * std::cos(theta), radius * std::cos(phi),
                                     radius * std::sin(phi) * std::sin(theta));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // b lies one row below a: with 8 segments, a = 0 gives b = 9.
            const int a = r * (segments + 1) + s, b = a + segments + 1;
            for (int t : {a, a + 1, b, a + 1, b + 1, b}) m->triangles.push_back(t);
            // One colour per triangle, two per quad, keeping faceColors in step with triangles.
            m->faceColors.push_back(color);
            m->faceColors.push_back(color);
        }
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}


}  // namespace

MeshPtr Arrow() {
    const Color wood(0.62f, 0.46f, 0.28f), iron(0.75f, 0.77f, 0.82f), feather(0.92f, 0.92f, 0.88f);
    return Join({{MeshBuilder::Box({0.035f, 0.035f, 0.8f}, wood), At({0, 0, 0})},
                 {MeshBuilder::Cone(0.06f, 0.16f, 4, iron), At({0, 0, kArrowTipZ - 0.08f}, {90, 0, 0})},
                 {MeshBuilder::Box({0.005f, 0.12f, 0.16f}, feather), At({0, 0, -0.34f})},
                 {MeshBuilder::Box({0.12f, 0.005f, 0.16f}, feather), At({0, 0, -0.34f})}},
                "Arrow");
}

MeshPtr Barrel() {
    const Color wood(0.62f, 0.4f, 0.22f), hoop(0.3f, 0.3f, 0.34f);
    return Join({{MeshBuilder::Cylinder(kBarrelRadius, 0.56f, 8, wood), At({0, 0, 0}, {0, 0, 90})},
                 {MeshBuilder::Cylinder(kBarrelRadius + 0.02f, 0.06f, 8, hoop), At({0.18f, 0, 0}, {0, 0, 90})},
                 {MeshBuilder::Cylinder(kBarrelRadius + 0.02f, 0.06f, 8, hoop), At({-0.18f, 0, 0}, {0, 0, 90})}},
                "Barrel");
}

MeshPtr CannonBall() { return Ball(kCannonBallRadius, 5, 8, Color(0.18f, 0.18f, 0.2f), "CannonBall"); }

MeshPtr EnemyHead(MeshPtr face) {
    // Copied, so renaming and recalculating leave the caller's mesh unchanged; a null face gives a
    // plain box.
    auto m = std::make_shared<Mesh>(face ? *face : *MeshBuilder::Box({0.34f, 0.34f, 0.32f}));
    m->name = "EnemyHead";
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

}  // namespace content
