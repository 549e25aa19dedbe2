/*
 * Holds the geometry work: deriving normals, bounds and edge neighbours from vertices and
 * triangles, joining meshes and building simple shapes. A shape function feeds corners to Builder,
 * which stores vertices, indices and face colours side by side; Done then derives the normals and
 * the bounds. Both Recalculate methods and SetColor raise m_version, and edgeNeighbours compares
 * that number to decide whether its kept answer still stands. Code that edits vertices or
 * triangles directly must therefore call both Recalculate methods afterwards, as Append does at
 * its end.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

// The centre goes through with w = 1, so it takes up the translation; the extents are lengths and
// use only the upper 3x3 part.
Bounds Bounds::Transformed(const Matrix4& m) const {
    Vector3 c = Vector3(m * Vector4(center, 1));
    // The extents of a box through a linear map: the absolute matrix times the extents.
    Vector3 e(0);
    // Taking absolute values stops terms of opposite sign from cancelling, so the new box still
    // holds every corner. Extents (1, 2, 0) turned 90 degrees about z become (2, 1, 0).
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) e[row] += std::fabs(m[col][row]) * extents[col];
    return {c, e};
}

void Mesh::RecalculateNormals() {
    // Starting from a default keeps one normal per whole triangle: those skipped below, with an
    // index out of range or no area, stay at -z.
    m_faceNormals.assign(triangles.size() / 3, Vector3(0, 0, -1));
    const int n = static_cast<int>(vertices.size());
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        int i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
        // For clockwise winding this points out of the front. The corners (-1,-1,0), (-1,1,0),
        // (1,1,0) give edges (0,2,0) and (2,2,0), whose cross product is (0,0,-4), towards -z.
        Vector3 c = glm::cross(vertices[i1] - vertices[i0], vertices[i2] - vertices[i0]);
        float len = glm::length(c);
        // A triangle with no area has a zero cross product, and dividing by its length would give
        // NaN.
        if (len > 0) m_faceNormals[t / 3] = c / len;
    }
    m_version++;
}

void Mesh::RecalculateBounds() {
    // Without vertices there is no first one to start from, so the box falls back to zero size at
    // the origin.
    if (vertices.empty()) {
        m_bounds = {};
    } else {
        // Starting from a real vertex, not from zero, keeps the origin out of the box when the
        // mesh lies away from it.
        Vector3 lo = vertices[0], hi = vertices[0];
        for (const Vector3& v : vertices) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        m_bounds = Bounds::FromMinMax(lo, hi);
    }
    m_version++;
}

const std::vector<int>& Mesh::edgeNeighbours() const {
    // The size test also catches triangles added or removed without a Recalculate call; moved
    // vertices or swapped indices show only through the version.
    if (m_neighboursVersion == m_version && m_neighbours.size() == triangles.size()) return m_neighbours;
    m_neighboursVersion = m_version;
    m_neighbours.assign(triangles.size(), -1);
    const int n = static_cast<int>(vertices.size());
    // Edges by the positions of their ends (from, then to) in an open-addressed table:
    // skinned meshes come here every frame they move, and a tree of nodes cost more than
    // the drawing. Positions compare by value (-0 as 0), each edge keeps its first slot.
    using Key = std::array<uint32_t, 6>;
    // Corners match only when their coordinates are exactly equal. Two corners that differ by
    // rounding count as different places, and the edge between their triangles stays at -1.
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u == 0x80000000u ? 0u : u;
    };
    auto key = [&](int from, int to) {
        const Vector3 &a = vertices[from], &b = vertices[to];
        return Key{bits(a.x), bits(a.y), bits(a.z), bits(b.x), bits(b.y), bits(b.z)};
    };
    auto hash = [](const Key& k) {
        uint64_t h = 0x9e3779b97f4a7c15ull;
        for (uint32_t w : k) h = (h ^ w) * 0xff51afd7ed558ccdull;
        return h ^ (h >> 29);
    };
    struct Entry {
        Key key;
        int slot;  // -1: empty
    };
    // Kept between calls so its memory is reused; one per thread, so meshes on different threads
    // do not share it.
    static thread_local std::vector<Entry> table;
    // A power of two lets the mask replace a modulo. At least twice as many places as edges leaves
    // empty ones, which the probing needs in order to end. Twelve triangles have 36 edges, so the
    // size grows from 16 to 128.
    size_t size = 16;
    while (size < triangles.size() * 2) size *= 2;
    table.assign(size, Entry{{}, -1});
    const size_t mask = size - 1;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            // The modulo closes the triangle: the edges run 0 to 1, 1 to 2 and 2 to 0.
            int from = triangles[t + e], to = triangles[t + (e + 1) % 3];
            if (from < 0 || to < 0 || from >= n || to >= n) continue;
            const Key k = key(from, to);
            for (size_t i = hash(k) & mask;; i = (i + 1) & mask) {
                if (table[i].slot < 0) {
                    // t is already a multiple of three, so t + e numbers the edge and dividing by
                    // three gives its triangle back: slot 7 is edge 1 of triangle 2.
                    table[i] = {k, static_cast<int>(t) + e};
                    break;
                }
                if (table[i].key == k) break;  // the first keeps it
            }
        }
    // A second pass, because a neighbour may come later in the list than the triangle asking for
    // it.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            int from = triangles[t + e], to = triangles[t + (e + 1) % 3];
            if (from < 0 || to < 0 || from >= n || to >= n) continue;
            const Key back = key(to, from);  // the neighbour runs the edge the other way
            // Meeting an empty place proves the reversed edge was never stored, since insertion
            // would have stopped there; the result stays -1.
            for (size_t i = hash(back) & mask; table[i].slot >= 0; i = (i + 1) & mask)
                if (table[i].key == back) {
                    m_neighbours[t + e] = table[i].slot / 3;
                    break;
                }
        }
    return m_neighbours;
}

// The normals' count is compared too, so a mesh whose triangle count changed without
// RecalculateNormals is refused. Empty colour arrays are accepted, and so is a mesh with no
// triangles and no normals.
bool Mesh::Valid() const {
    if (triangles.size() % 3 != 0) return false;
    const int n = static_cast<int>(vertices.size());
    for (int i : triangles)
        if (i < 0 || i >= n) return false;
    if (!colors.empty() && colors.size() != vertices.size()) return false;
    if (!faceColors.empty() && faceColors.size() != triangles.size() / 3) return false;
    return m_faceNormals.size() == triangles.size() / 3;
}

void Mesh::Append(const Mesh& o, const Matrix4& m) {
    // Taken before any vertex is added, as the other mesh's indices are shifted by it: with 4
    // vertices here, its index 2 becomes 6.
    const int base = static_cast<int>(vertices.size());
    const size_t oldFaces = triangles.size() / 3;
    // Colours: faces keep theirs whichever way each side stored them.
    bool mineByFace = !faceColors.empty() || (colors.empty() && !o.faceColors.empty());
    // Going over to face colours, each old face takes the colour of its first corner, or white if
    // there were no vertex colours.
    if (mineByFace && faceColors.size() < oldFaces) {
        faceColors.resize(oldFaces, Color::White());
        for (size_t f = 0; f < oldFaces && !colors.empty(); ++f) faceColors[f] = colors[triangles[f * 3]];
    }
    for (const Vector3& v : o.vertices) vertices.push_back(Vector3(m * Vector4(v, 1)));
    // A mirroring matrix turns the winding; swap to keep the fronts outside.
    bool flip = glm::determinant(Matrix4(m)) < 0;
    for (size_t t = 0; t + 2 < o.triangles.size(); t += 3) {
        triangles.push_back(base + o.triangles[t]);
        // With a mirroring matrix, corners 0, 1, 2 are stored as 0, 2, 1.
        triangles.push_back(base + o.triangles[t + (flip ? 2 : 1)]);
        triangles.push_back(base + o.triangles[t + (flip ? 1 : 2)]);
        if (mineByFace) {
            Color c = !o.faceColors.empty() ? o.faceColors[t / 3]
                      : !o.colors.empty()   ? o.colors[o.triangles[t]]
                                            : Color::White();
            faceColors.push_back(c);
        }
    }
    if (!mineByFace) {
        if (!colors.empty() || !o.colors.empty()) {
            // Vertices already here are padded with white first, so that each colour pushed next
            // lands at the index of its own vertex.
            colors.resize(static_cast<size_t>(base), Color::White());
            for (size_t i = 0; i < o.vertices.size(); ++i) colors.push_back(o.colors.empty() ? Color::White() : o.colors[i]);
        }
    }
    // Worked out afresh from the moved vertices, so the normals come out right under uneven
    // scaling as well.
    RecalculateNormals();
    RecalculateBounds();
}

// Vertex colours are dropped and one entry per whole triangle is written, the length Valid asks
// for.
void Mesh::SetColor(Color c) {
    colors.clear();
    faceColors.assign(triangles.size() / 3, c);
    m_version++;
}

namespace MeshBuilder {
namespace {

// Gathers one shape. Each Face call adds its own vertices even where faces meet, which is why
// edgeNeighbours goes by position and not by index.
struct Builder {
    MeshPtr mesh = std::make_shared<Mesh>();
    Color color;
    explicit Builder(Color c, std::string name) : color(c) { mesh->name = std::move(name); }
    int V(const Vector3& p) {
        mesh->vertices.push_back(p);
        return static_cast<int>(mesh->vertices.size()) - 1;
    }
    void Tri(int a, int b, int c) {
        // Indices and face colours grow together, three to one.
        mesh->triangles.insert(mesh->triangles.end(), {a, b, c});
        mesh->faceColors.push_back(color);
    }
    // Corners in clockwise order seen from the front.
    void Face(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
        // The four corners are split along the diagonal from a to c, and both halves keep the
        // clockwise order.
        int i = V(a), j = V(b), k = V(c), l = V(d);
        Tri(i, j, k);
        Tri(i, k, l);
    }
    // C++ leaves the order of the three V calls open, so the vertices may be stored in another
    // order; each index still belongs to its own corner.
    void Face(const Vector3& a, const Vector3& b, const Vector3& c) { Tri(V(a), V(b), V(c)); }
    // To be called after the last face, since normals and bounds cover only what has been added by
    // then.
    MeshPtr Done() {
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
        return mesh;
    }
};

}  // namespace

// The size is the full length of each side: 2 along x puts corners at -1 and 1. Six faces give 24
// vertices and 12 triangles.
MeshPtr Box(const Vector3& size, Color color) {
    Builder b(color, "Box");
    Vector3 h = size * 0.5f;
    // Each face listed clockwise seen from outside (x right, y up, z away from the viewer).
    b.Face({-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z});  // front (-z)
    b.Face({h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z});      // back (+z)
    b.Face({-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z});  // left (-x)
    b.Face({h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z});      // right (+x)
    b.Face({-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z});      // top (+y)
    b.Face({-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z});  // bottom (-y)
    return b.Done();
}

// Three rectangles and two triangular ends: 18 vertices and 8 triangles.
MeshPtr Wedge(const Vector3& size, Color color) {
    Builder b(color, "Wedge");
    Vector3 h = size * 0.5f;
    // Cross-section in the yz plane: (-h.y, -h.z) front bottom, (-h.y, +h.z) back bottom, (+h.y, +h.z) back top.
    b.Face({h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z});      // back (+z)
    b.Face({-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z});  // bottom
    // With equal height and depth its normal is (0, 0.71, -0.71), up and towards the front.
    b.Face({-h.x, -h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, -h.y, -h.z});    // slope
    b.Face({-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z});                    // left end
    b.Face({h.x, -h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z});                       // right end
    return b.Done();
}

namespace {
// Builds prisms, cylinders and cones one side at a time, wall and caps together. A side takes four
// triangles with a top radius and two without, so a 12-sided cylinder has 48 and a 12-sided cone
// 24.
MeshPtr Round(int sides, float radius, float height, float topRadius, Color color, const char* name) {
    Builder b(color, name);
    // Fewer than three sides would enclose no space.
    sides = std::max(3, sides);
    float y0 = -height * 0.5f, y1 = height * 0.5f;
    auto at = [&](int i, float r, float y) {
        float a = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(sides);
        // With four sides, i = 0 lies at (0, y, -r) and i = 1 at (r, y, 0).
        return Vector3(std::sin(a) * r, y, -std::cos(a) * r);  // starts facing the viewer, turns clockwise from above
    };
    for (int i = 0; i < sides; ++i) {
        Vector3 a0 = at(i, radius, y0), a1 = at(i + 1, radius, y0);
        if (topRadius > 0) {
            Vector3 b0 = at(i, topRadius, y1), b1 = at(i + 1, topRadius, y1);
            b.Face(a0, b0, b1, a1);
            // The two caps list their rim corners in opposite orders, because one is seen from
            // above and the other from below.
            b.Face(Vector3(0, y1, 0), b1, b0);  // top cap
        } else {
            // Without a top radius the wall narrows to a single triangle at the apex, and there is
            // no top cap.
            b.Face(a0, Vector3(0, y1, 0), a1);
        }
        b.Face(Vector3(0, y0, 0), a0, a1);  // bottom cap
    }
    return b.Done();
}
}  // namespace

MeshPtr Prism(int sides, float radius, float height, Color color) {
    return Round(sides, radius, height, radius, color, "Prism");
}
MeshPtr Cylinder(float radius, float height, int sides, Color color) {
    return Round(sides, radius, height, radius, color, "Cylinder");
}
MeshPtr Cone(float radius, float height, int sides, Color color) { return Round(sides, radius, height, 0, color, "Cone"); }

MeshPtr Quad(float width, float height, Color color) {
    Builder b(color, "Quad");
    float x = width * 0.5f, y = height * 0.5f;
    b.Face({-x, -y, 0}, {-x, y, 0}, {x, y, 0}, {x, -y, 0});
    return b.Done();
}

MeshPtr Flag(float width, float height, int columns, float wave, Color color) {
    Builder b(color, "Flag");
    // At least one column, as the count is divided by below.
    columns = std::max(1, columns);
    float y = height * 0.5f;
    auto at = [&](int i) {
        float x = width * static_cast<float>(i) / static_cast<float>(columns);
        // The last factor grows from 0 at the pole to 1 at the free edge, so the left edge stays
        // at z = 0 and the sway never exceeds wave. With 4 columns and wave 0.12, i = 4 gives
        // sin(6.8) * 0.12, about 0.06.
        return Vector3(x, 0, std::sin(static_cast<float>(i) * 1.7f) * wave * (static_cast<float>(i) / columns));
    };
    for (int i = 0; i < columns; ++i) {
        Vector3 p0 = at(i), p1 = at(i + 1);
        Vector3 a{p0.x, -y, p0.z}, bt{p0.x, y, p0.z}, c{p1.x, y, p1.z}, d{p1.x, -y, p1.z};
        b.Face(a, bt, c, d);  // front
        // The same corners in reverse order turn the normal round, so the back is shaded for its
        // own side.
        b.Face(d, c, bt, a);  // back
    }
    return b.Done();
}

}  // namespace MeshBuilder
