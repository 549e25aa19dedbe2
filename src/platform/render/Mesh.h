#pragma once
// Low-poly meshes: vertices, triangles (three indices each, clockwise seen from the
// front, as the common engines wind them) and colours per vertex or per face. Normals
// are per face, for flat shading.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Math.h"

// An axis-aligned box.
struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};  // half the size
    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    static Bounds FromMinMax(const Vector3& lo, const Vector3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    // The box around this one carried through the matrix.
    Bounds Transformed(const Matrix4& m) const;
};

class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    std::vector<Color> colors;      // per vertex; empty: white
    std::vector<Color> faceColors;  // per triangle; when present it wins over the vertex colours

    Mesh() = default;
    explicit Mesh(std::string n) : name(std::move(n)) {}

    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    // Call after changing the vertices or triangles: face normals and bounds again.
    void RecalculateNormals();
    void RecalculateBounds();
    const std::vector<Vector3>& faceNormals() const { return m_faceNormals; }
    const Bounds& bounds() const { return m_bounds; }
    // Whether the data is usable: indices in range, a whole number of triangles, colour
    // arrays of the right length. A broken mesh is not drawn (logged once by its renderer).
    bool Valid() const;

    // Appends another mesh carried through a matrix (faces keep their colours).
    void Append(const Mesh& other, const Matrix4& m = Matrix4(1.0f));
    // Sets every face to one colour.
    void SetColor(Color c);

    uint64_t version() const { return m_version; }

    // For each triangle edge (corner i to i + 1, three a triangle), the triangle on its
    // other side (sharing both corners' positions), or -1: where a face ends. Kept until
    // the next Recalculate.
    const std::vector<int>& edgeNeighbours() const;

private:
    mutable std::vector<int> m_neighbours;
    mutable uint64_t m_neighboursVersion = ~0ull;
    std::vector<Vector3> m_faceNormals;
    Bounds m_bounds;
    uint64_t m_version = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

// Primitive shapes, centred on the origin unless said otherwise, one colour on every face.
namespace MeshBuilder {
MeshPtr Box(const Vector3& size, Color color = Color::White());
// A ramp: the box's bottom and back (+z) faces kept, the slope rising from the front
// bottom edge to the back top edge; a triangular prism along x.
MeshPtr Wedge(const Vector3& size, Color color = Color::White());
// An upright prism of N sides (a cylinder with N sides), standing on y = -height/2.
MeshPtr Prism(int sides, float radius, float height, Color color = Color::White());
MeshPtr Cylinder(float radius, float height, int sides = 12, Color color = Color::White());
// A cone of N sides, base at y = -height/2, apex at +height/2.
MeshPtr Cone(float radius, float height, int sides = 12, Color color = Color::White());
// A rectangle in the xy plane facing -z (the default camera).
MeshPtr Quad(float width, float height, Color color = Color::White());
// A waving cloth hanging from its left edge at x = 0 (the pole), both sides drawn:
// columns of quads shifted in z by a sine.
MeshPtr Flag(float width, float height, int columns = 4, float wave = 0.12f, Color color = Color::White());
}  // namespace MeshBuilder
