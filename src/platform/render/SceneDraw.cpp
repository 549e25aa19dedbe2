#include "platform/render/SceneDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteRenderer.h"

using render_detail::RenderList;

namespace {

SceneDraw::Stats g_stats;

// One triangle or quad to draw, in painter's order.
struct Prim {
    uint64_t key1;  // sorting order, then farther first
    uint64_t key2;  // renderer serial, then its own order
    const Sprite* sprite;
    uint32_t first;  // into the vertex pool
    uint8_t corners; // 3 or 4
    BlendMode blend;
    bool flipped;    // a mirrored quad: kept off the renderer's rectangle shortcut
    uint8_t edges;   // a triangle's edges that end its face: softened on their outer side
    bool blit = false;  // an upright picture at whole pixels: copied as a rectangle, not rasterized
};

uint32_t SortableFloat(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

uint64_t Key1(int order, float depth) {
    uint64_t o = static_cast<uint64_t>(static_cast<int64_t>(order) + 0x80000000ll) & 0xffffffffull;
    return o << 32 | static_cast<uint64_t>(~SortableFloat(depth));  // greater depth first
}

uint8_t Byte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

Vertex2D MakeVertex(float x, float y, Color c, Vector2 uv = {0, 0}) {
    Vertex2D v;
    v.position = {x, y};
    v.r = Byte(c.r);
    v.g = Byte(c.g);
    v.b = Byte(c.b);
    v.a = Byte(c.a);
    v.uv = uv;
    return v;
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// What one camera sees: the map from world to screen pixels (y down) and the view box.
struct View {
    Matrix4 worldToCamera;
    Matrix4 cameraToScreen;  // x, y to pixels; z kept as the depth
    Matrix4 worldToScreen;
    Rect screen;             // the viewport, logical pixels, y down
    float halfW, halfH, nearZ, farZ;
    unsigned mask;

    bool Sees(const Bounds& world) const {
        Bounds c = world.Transformed(worldToCamera);
        Vector3 lo = c.min(), hi = c.max();
        return hi.x >= -halfW && lo.x <= halfW && hi.y >= -halfH && lo.y <= halfH && hi.z >= nearZ && lo.z <= farZ;
    }
};

struct Frame {
    std::vector<Vertex2D> pool;
    std::vector<Prim> prims;
    std::vector<Vector3> projected;
    struct Face {
        bool drawn;
        bool flat;  // one colour
        uint32_t color;
        float depth;  // its sorting depth
    };
    std::vector<Face> faces;
    std::vector<uint8_t> edgeFlags;
    std::vector<Vertex2D> batch;
    std::vector<int> indices;
    uint32_t sub = 0;
};

Frame& Scratch() {
    static Frame f;
    return f;
}

void AddPrim(Frame& f, int order, float depth, uint32_t serial, const Sprite* sprite, uint8_t corners, BlendMode blend,
             bool flipped = false, uint8_t edges = 0) {
    Prim p;
    p.key1 = Key1(order, depth);
    p.key2 = static_cast<uint64_t>(serial) << 32 | f.sub++;
    p.sprite = sprite;
    p.first = static_cast<uint32_t>(f.pool.size()) - corners;
    p.corners = corners;
    p.blend = blend;
    p.flipped = flipped;
    p.edges = edges;
    f.prims.push_back(p);
}

void CollectMesh(Frame& f, const View& v, MeshRenderer& r) {
    auto* filter = r.GetComponent<MeshFilter>();
    const Material* mat = r.activeMaterial();
    if (!filter || !filter->mesh || !mat) return;
    const Mesh& mesh = *filter->mesh;
    const size_t faces = mesh.triangles.size() / 3;
    if (faces == 0) return;
    if (mesh.faceNormals().size() != faces || (!mesh.colors.empty() && mesh.colors.size() != mesh.vertices.size()) ||
        (!mesh.faceColors.empty() && mesh.faceColors.size() != faces)) {
        if (!r.reportedBroken) Log::Error("Mesh {} on {} is inconsistent (normals or colours not matching): not drawn", mesh.name, r.name());
        r.reportedBroken = true;
        return;
    }
    const Matrix4 model = r.transform().localToWorldMatrix();
    if (!v.Sees(mesh.bounds().Transformed(model))) return;
    g_stats.renderers++;
    const Matrix4 full = v.worldToScreen * model;
    const glm::mat3 m3(model);
    const bool mirrored = glm::determinant(m3) < 0;
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(m3));
    const RenderSettings::Light& light = RenderSettings::light();
    const Vector3 toLight = -glm::normalize(light.direction);
    const bool lit = mat->shading == Shading::Lit;

    f.projected.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) f.projected[i] = Vector3(full * Vector4(mesh.vertices[i], 1));
    f.faces.assign(faces, Frame::Face{false, false, 0, 0});
    const size_t firstPrim = f.prims.size(), firstVertex = f.pool.size();
    const int n = static_cast<int>(mesh.vertices.size());
    const Rect& s = v.screen;
    const float pieceDepth = r.keepMeshOrder ? (full * Vector4(mesh.bounds().center, 1)).z : 0.0f;
    for (size_t t = 0; t < faces; ++t) {
        int i0 = mesh.triangles[t * 3], i1 = mesh.triangles[t * 3 + 1], i2 = mesh.triangles[t * 3 + 2];
        if (static_cast<unsigned>(i0) >= static_cast<unsigned>(n) || static_cast<unsigned>(i1) >= static_cast<unsigned>(n) ||
            static_cast<unsigned>(i2) >= static_cast<unsigned>(n)) {
            if (!r.reportedBroken) Log::Error("Mesh {} on {} has a vertex index out of range", mesh.name, r.name());
            r.reportedBroken = true;
            f.prims.resize(firstPrim);
            f.pool.resize(firstVertex);
            return;
        }
        const Vector3 &a = f.projected[i0], &b = f.projected[i1], &c = f.projected[i2];
        // Clockwise on screen (y down) is the front; a mirroring transform turns it.
        float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (mirrored) cross = -cross;
        if (cross == 0 || (cross < 0 && !mat->doubleSided)) continue;
        if (!std::isfinite(cross) || !std::isfinite(a.z + b.z + c.z)) continue;  // a broken transform
        float minZ = std::min({a.z, b.z, c.z}), maxZ = std::max({a.z, b.z, c.z});
        if (maxZ < v.nearZ || minZ > v.farZ) continue;
        if (std::max({a.x, b.x, c.x}) < s.x || std::min({a.x, b.x, c.x}) > s.x + s.width ||
            std::max({a.y, b.y, c.y}) < s.y || std::min({a.y, b.y, c.y}) > s.y + s.height)
            continue;
        Color shade = Color::White();
        if (lit) {
            Vector3 nw = normalMatrix * mesh.faceNormals()[t];
            float len = glm::length(nw);
            float d = len > 0 ? glm::dot(nw / len, toLight) : 0.0f;
            if (cross < 0) d = -d;  // a back face seen (double sided): lit from its own side
            d = std::max(0.0f, d);
            shade = {light.ambient.r + light.color.r * d, light.ambient.g + light.color.g * d,
                     light.ambient.b + light.color.b * d, 1};
        }
        Color base = Mul(mat->color, shade);
        Color c0, c1, c2;
        if (!mesh.faceColors.empty()) {
            c0 = c1 = c2 = Mul(mesh.faceColors[t], base);
        } else if (!mesh.colors.empty()) {
            c0 = Mul(mesh.colors[i0], base);
            c1 = Mul(mesh.colors[i1], base);
            c2 = Mul(mesh.colors[i2], base);
        } else {
            c0 = c1 = c2 = base;
        }
        f.pool.push_back(MakeVertex(a.x, a.y, c0));
        f.pool.push_back(MakeVertex(b.x, b.y, c1));
        f.pool.push_back(MakeVertex(c.x, c.y, c2));
        const Vertex2D& w0 = f.pool[f.pool.size() - 3];
        const Vertex2D& w1 = f.pool[f.pool.size() - 2];
        const Vertex2D& w2 = f.pool[f.pool.size() - 1];
        uint32_t packed = uint32_t{w0.r} | uint32_t{w0.g} << 8 | uint32_t{w0.b} << 16 | uint32_t{w0.a} << 24;
        bool flat = std::memcmp(&w0.r, &w1.r, 4) == 0 && std::memcmp(&w0.r, &w2.r, 4) == 0;
        const float depth = r.keepMeshOrder ? pieceDepth : maxZ;
        f.faces[t] = {true, flat, packed, depth};
        bool opaque = c0.a >= 1 && c1.a >= 1 && c2.a >= 1;
        // By the farthest corner: a small piece in front of a big face (a ladder on a wall)
        // then draws after the face, where the centres would often put it behind.
        AddPrim(f, r.sortingOrder, depth, r.serial(), nullptr, 3,
                opaque ? BlendMode::None : BlendMode::Blend);
    }
    // Soft outer edges where a face ends: at the mesh's outline and between faces of
    // different colours; not inside a face (a quad's diagonal), where the fringe would
    // cost time and show nothing.
    const std::vector<int>& nb = mesh.edgeNeighbours();
    size_t k = firstPrim;
    for (size_t t = 0; t < faces && k < f.prims.size(); ++t) {
        if (!f.faces[t].drawn) continue;
        uint8_t edges = 0;
        if (f.faces[t].flat)
            for (int e = 0; e < 3; ++e) {
                int other = nb.size() == mesh.triangles.size() ? nb[t * 3 + e] : -1;
                const Frame::Face* o = other >= 0 ? &f.faces[static_cast<size_t>(other)] : nullptr;
                bool inside = o && o->drawn && o->color == f.faces[t].color;
                // Between two faces the one drawn later covers the other's fringe: only it
                // softens the crease.
                bool covered = o && o->drawn && !inside &&
                               (o->depth < f.faces[t].depth || (o->depth == f.faces[t].depth && other > static_cast<int>(t)));
                if (!inside && !covered) edges |= static_cast<uint8_t>(1u << e);
            }
        f.prims[k++].edges = edges;
    }
}

// A quad from four screen corners: top left, top right, bottom right, bottom left as seen.
void PushQuad(Frame& f, const Vector3 q[4], Color c, const Vector2 uv[4]) {
    for (int i = 0; i < 4; ++i) f.pool.push_back(MakeVertex(q[i].x, q[i].y, c, uv ? uv[i] : Vector2(0, 0)));
}

// Smaller than this a sprite keeps the filtered quad: a rounded copy would jump by whole pixels.
constexpr float kMinBlitPixels = 4;

void CollectSprite(Frame& f, const View& v, SpriteRenderer& r) {
    if (!r.sprite || r.pixelsPerUnit <= 0 || r.color.a <= 0) return;
    const Matrix4 model = r.transform().localToWorldMatrix();
    const float w = r.sprite->width() / r.pixelsPerUnit, h = r.sprite->height() / r.pixelsPerUnit;
    const float x0 = -r.pivot.x * w, x1 = (1 - r.pivot.x) * w, y0 = -r.pivot.y * h, y1 = (1 - r.pivot.y) * h;
    if (!v.Sees(Bounds::FromMinMax({x0, y0, 0}, {x1, y1, 0}).Transformed(model))) return;
    g_stats.renderers++;
    const Matrix4 full = v.worldToScreen * model;
    Vector3 q[4] = {Vector3(full * Vector4(x0, y1, 0, 1)), Vector3(full * Vector4(x1, y1, 0, 1)),
                    Vector3(full * Vector4(x1, y0, 0, 1)), Vector3(full * Vector4(x0, y0, 0, 1))};
    float u0 = r.flipX ? 1.0f : 0.0f, u1 = 1 - u0, t0 = r.flipY ? 1.0f : 0.0f, t1 = 1 - t0;
    Vector2 uv[4] = {{u0, t0}, {u1, t0}, {u1, t1}, {u0, t1}};
    PushQuad(f, q, r.color, uv);
    Vector3 centre = Vector3(full * Vector4((x0 + x1) / 2, (y0 + y1) / 2, 0, 1));
    bool opaque = r.sprite->opaque() && r.color.a >= 1;
    // Mirrored by a flag or by the transform: the quad is not an upright rectangle of the picture.
    bool mirrored = r.flipX || r.flipY || q[1].x < q[0].x || q[3].y < q[0].y;
    AddPrim(f, r.sortingOrder, centre.z, r.serial(), r.sprite.get(), 4, opaque ? BlendMode::None : BlendMode::Blend,
            mirrored);
    // Level cameras and unturned sprites give an upright rectangle: a copy of the picture
    // at its drawn size costs a fraction of sampling every pixel of two triangles.
    constexpr float kEps = 1e-3f;
    const bool upright = std::fabs(q[0].y - q[1].y) < kEps && std::fabs(q[2].y - q[3].y) < kEps &&
                         std::fabs(q[0].x - q[3].x) < kEps && std::fabs(q[1].x - q[2].x) < kEps;
    f.prims.back().blit = upright && !mirrored && q[1].x - q[0].x >= kMinBlitPixels && q[3].y - q[0].y >= kMinBlitPixels;
}

void CollectParticles(Frame& f, const View& v, ParticleSystem& ps) {
    if (ps.particles().empty()) return;
    const bool local = ps.simulationSpace == SimulationSpace::Local;
    const Matrix4 toScreen = local ? v.worldToScreen * ps.transform().localToWorldMatrix() : v.worldToScreen;
    // Pixels per world unit (the same across and up: the projection keeps squares square).
    const float ppu = v.screen.height / (2 * v.halfH);
    float scale = 1;
    if (local) {
        Vector3 ls = ps.transform().lossyScale();
        scale = std::max(std::fabs(ls.x), std::fabs(ls.y));
    }
    bool any = false;
    for (const ParticleSystem::Particle& p : ps.particles()) {
        float life = p.age / p.lifetime;
        Color c = Mul(p.color, Evaluate(ps.colorOverLifetime, life));
        if (c.a <= 0) continue;
        float half = 0.5f * p.size * Evaluate(ps.sizeOverLifetime, life) * scale * ppu;
        if (half <= 0) continue;
        Vector3 s = Vector3(toScreen * Vector4(p.position, 1));
        if (s.z < v.nearZ || s.z > v.farZ || s.x + half < v.screen.x || s.x - half > v.screen.x + v.screen.width ||
            s.y + half < v.screen.y || s.y - half > v.screen.y + v.screen.height)
            continue;
        Vector3 q[4] = {{s.x - half, s.y - half, 0}, {s.x + half, s.y - half, 0}, {s.x + half, s.y + half, 0}, {s.x - half, s.y + half, 0}};
        static const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        PushQuad(f, q, c, ps.sprite ? uv : nullptr);
        bool opaque = c.a >= 1 && (!ps.sprite || ps.sprite->opaque());
        AddPrim(f, ps.sortingOrder, s.z, ps.serial(), ps.sprite.get(), 4, opaque ? BlendMode::None : BlendMode::Blend);
        any = true;
    }
    if (any) g_stats.renderers++;
}

void CollectTrail(Frame& f, const View& v, TrailRenderer& tr) {
    const auto& pts = tr.points();
    if (pts.empty() || tr.time <= 0) return;
    // The ribbon runs from the object (age 0) back to the oldest point.
    std::vector<std::pair<Vector3, float>> line;  // screen point, age share
    line.reserve(pts.size() + 1);
    Vector3 head = Vector3(v.worldToScreen * Vector4(tr.transform().position(), 1));
    line.push_back({head, 0.0f});
    for (size_t i = pts.size(); i-- > 0;) {
        Vector3 s = Vector3(v.worldToScreen * Vector4(pts[i].position, 1));
        if (glm::length(Vector2(s - line.back().first)) < 0.5f) continue;
        line.push_back({s, Mathf::Clamp01(pts[i].age / tr.time)});
    }
    if (line.size() < 2) return;
    const float ppu = v.screen.height / (2 * v.halfH);
    g_stats.renderers++;
    auto side = [&](size_t i) {
        Vector2 a = Vector2(line[i > 0 ? i - 1 : i].first), b = Vector2(line[i + 1 < line.size() ? i + 1 : i].first);
        Vector2 d = b - a;
        float len = glm::length(d);
        return len > 0 ? Vector2(-d.y, d.x) / len : Vector2(0, 1);
    };
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        float t0 = line[i].second, t1 = line[i + 1].second;
        float w0 = 0.5f * Mathf::Lerp(tr.startWidth, tr.endWidth, t0) * ppu;
        float w1 = 0.5f * Mathf::Lerp(tr.startWidth, tr.endWidth, t1) * ppu;
        Vector2 n0 = side(i) * w0, n1 = side(i + 1) * w1;
        Vector2 p0 = Vector2(line[i].first), p1 = Vector2(line[i + 1].first);
        Color c0 = Evaluate(tr.colorGradient, t0), c1 = Evaluate(tr.colorGradient, t1);
        // Corners in the order a quad takes them; a ribbon piece is never an upright rectangle's shortcut.
        f.pool.push_back(MakeVertex(p0.x + n0.x, p0.y + n0.y, c0));
        f.pool.push_back(MakeVertex(p1.x + n1.x, p1.y + n1.y, c1));
        f.pool.push_back(MakeVertex(p1.x - n1.x, p1.y - n1.y, c1));
        f.pool.push_back(MakeVertex(p0.x - n0.x, p0.y - n0.y, c0));
        float depth = (line[i].first.z + line[i + 1].first.z) / 2;
        bool opaque = c0.a >= 1 && c1.a >= 1;
        AddPrim(f, tr.sortingOrder, depth, tr.serial(), nullptr, 4, opaque ? BlendMode::None : BlendMode::Blend, true);
    }
}

void Flush(RenderContext& ctx, Frame& f, const Sprite* sprite, BlendMode blend) {
    if (f.indices.empty()) return;
    ctx.DrawGeometry(sprite, f.batch.data(), static_cast<int>(f.batch.size()), f.indices.data(),
                     static_cast<int>(f.indices.size()), blend, true, sprite ? nullptr : f.edgeFlags.data());
    g_stats.batches++;
    f.batch.clear();
    f.indices.clear();
    f.edgeFlags.clear();
}

void Emit(RenderContext& ctx, Frame& f) {
    std::sort(f.prims.begin(), f.prims.end(), [](const Prim& a, const Prim& b) {
        return a.key1 != b.key1 ? a.key1 < b.key1 : a.key2 < b.key2;
    });
    g_stats.primitives += static_cast<int>(f.prims.size());
    const Sprite* sprite = nullptr;
    BlendMode blend = BlendMode::None;
    f.batch.clear();
    f.indices.clear();
    f.edgeFlags.clear();
    for (const Prim& p : f.prims) {
        if (p.blit) {
            // In painter's order: what is batched so far lies below it.
            Flush(ctx, f, sprite, blend);
            const Vertex2D& tl = f.pool[p.first];
            const Vertex2D& br = f.pool[p.first + 2];
            // Size rounded on its own so a camera moving by fractions of a pixel keeps the
            // drawn size (and the renderer's kept copy of it) the same.
            Rect rect{tl.position.x, tl.position.y, br.position.x - tl.position.x, br.position.y - tl.position.y};
            ctx.DrawSprite(*p.sprite, rect, Color(tl.r / 255.0f, tl.g / 255.0f, tl.b / 255.0f, tl.a / 255.0f));
            g_stats.blits++;
            continue;
        }
        // Untextured opaque and blended triangles share a batch: blending an opaque colour
        // gives the colour, and one batch is cheaper than two.
        BlendMode mode = !p.sprite && p.blend == BlendMode::None ? BlendMode::Blend : p.blend;
        if (!f.indices.empty() && (p.sprite != sprite || mode != blend)) Flush(ctx, f, sprite, blend);
        sprite = p.sprite;
        blend = mode;
        int base = static_cast<int>(f.batch.size());
        f.batch.insert(f.batch.end(), f.pool.begin() + p.first, f.pool.begin() + p.first + p.corners);
        f.edgeFlags.push_back(p.corners == 3 ? p.edges : 0);
        if (p.corners == 4) f.edgeFlags.push_back(0);
        if (p.corners == 3) {
            f.indices.insert(f.indices.end(), {base, base + 1, base + 2});
        } else if (!p.flipped) {
            // Split along top left - bottom right: the software renderer copies such an
            // upright, one-coloured quad as a rectangle (filtered, and much faster).
            f.indices.insert(f.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        } else {
            f.indices.insert(f.indices.end(), {base, base + 1, base + 3, base + 1, base + 2, base + 3});
        }
    }
    Flush(ctx, f, sprite, blend);
}

void ClearViewport(RenderContext& ctx, const Camera& cam, const Rect& screen, bool full) {
    auto fill = [&](Color c) {
        c.a = 1;
        if (full) ctx.Clear(c);
        else ctx.FillRect(screen, c);
    };
    switch (cam.clearFlags) {
        case CameraClearFlags::Nothing: return;
        case CameraClearFlags::SolidColor: fill(cam.backgroundColor); return;
        case CameraClearFlags::Skybox: {
            const Material* sky = cam.skybox ? cam.skybox.get() : RenderSettings::skybox().get();
            if (!sky) {
                fill(cam.backgroundColor);
            } else if (sky->gradient.size() >= 2) {
                std::vector<Color> cs = sky->gradient;
                for (Color& c : cs) c.a = 1;
                ctx.FillVerticalGradient(screen, cs.data(), static_cast<int>(cs.size()));
            } else {
                fill(sky->gradient.empty() ? sky->color : sky->gradient[0]);
            }
            return;
        }
    }
}

bool CoversScreen(const Rect& r) {
    return r.x <= 0.5f && r.y <= 0.5f && r.x + r.width >= RenderContext::kLogicalWidth - 0.5f &&
           r.y + r.height >= RenderContext::kLogicalHeight - 0.5f;
}

void Draw(RenderContext& ctx, Camera& cam) {
    g_stats.cameras++;
    Rect pr = cam.pixelRect();
    if (pr.width < 1 || pr.height < 1 || !(cam.orthographicSize > 0)) return;
    View v;
    v.screen = {pr.x, RenderContext::kLogicalHeight - (pr.y + pr.height), pr.width, pr.height};
    v.halfH = cam.orthographicSize;
    v.halfW = cam.orthographicSize * pr.width / pr.height;
    v.nearZ = cam.nearClipPlane;
    v.farZ = cam.farClipPlane;
    v.mask = cam.cullingMask;
    v.worldToCamera = cam.worldToCameraMatrix();
    Matrix4 p(1.0f);
    const float k = pr.height / (2 * v.halfH);
    p[0][0] = k;
    p[1][1] = -k;  // screen y runs down
    p[3][0] = v.screen.x + v.screen.width / 2;
    p[3][1] = v.screen.y + v.screen.height / 2;
    v.cameraToScreen = p;
    v.worldToScreen = p * v.worldToCamera;

    bool full = CoversScreen(v.screen);
    if (!full) ctx.SetClipRect(&v.screen);
    ClearViewport(ctx, cam, v.screen, full);

    Frame& f = Scratch();
    f.pool.clear();
    f.prims.clear();
    f.sub = 0;
    auto seen = [&](const Component& c) { return c.isActiveAndEnabled() && (v.mask & Layers::Mask(c.gameObject().layer())); };
    for (MeshRenderer* r : RenderList<MeshRenderer>::Items())
        if (seen(*r)) {
            r->PrepareToDraw();
            CollectMesh(f, v, *r);
        }
    for (SpriteRenderer* r : RenderList<SpriteRenderer>::Items())
        if (seen(*r)) CollectSprite(f, v, *r);
    for (ParticleSystem* r : RenderList<ParticleSystem>::Items())
        if (seen(*r)) CollectParticles(f, v, *r);
    for (TrailRenderer* r : RenderList<TrailRenderer>::Items())
        if (seen(*r)) CollectTrail(f, v, *r);
    Emit(ctx, f);
    if (!full) ctx.SetClipRect(nullptr);
}

}  // namespace

namespace SceneDraw {

void DrawCamera(RenderContext& ctx, Camera& camera) {
    g_stats = {};
    Draw(ctx, camera);
}

bool DrawCameras(RenderContext& ctx) {
    g_stats = {};
    std::vector<Camera*> cams = Camera::allCameras();
    if (cams.empty()) return false;
    const Camera& first = *cams.front();
    Rect pr = first.pixelRect();
    bool clearsAll = first.clearFlags != CameraClearFlags::Nothing && pr.x <= 0.5f && pr.y <= 0.5f &&
                     pr.width >= RenderContext::kLogicalWidth - 0.5f && pr.height >= RenderContext::kLogicalHeight - 0.5f;
    if (!clearsAll) ctx.Clear(Color::Black());
    for (Camera* c : cams) Draw(ctx, *c);
    return true;
}

const Stats& LastStats() { return g_stats; }

namespace {
struct DrawnHook {
    int id;
    std::shared_ptr<const CamerasDrawnHook> fn;
};
std::vector<DrawnHook>& DrawnHooks() {
    static std::vector<DrawnHook> hooks;
    return hooks;
}
}  // namespace

int AddCamerasDrawnHook(CamerasDrawnHook hook) {
    static int nextId = 0;
    DrawnHooks().push_back({++nextId, std::make_shared<const CamerasDrawnHook>(std::move(hook))});
    return nextId;
}

bool RemoveCamerasDrawnHook(int id) {
    auto& hooks = DrawnHooks();
    auto it = std::find_if(hooks.begin(), hooks.end(), [id](const DrawnHook& h) { return h.id == id; });
    if (it == hooks.end()) return false;
    hooks.erase(it);
    return true;
}

void CamerasDrawn(RenderContext& ctx) {
    // A snapshot: hooks may change the list while they run.
    std::vector<DrawnHook> hooks = DrawnHooks();
    for (const DrawnHook& h : hooks) (*h.fn)(ctx);
}

}  // namespace SceneDraw
