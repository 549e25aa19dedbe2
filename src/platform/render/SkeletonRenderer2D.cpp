/*
 * Builds one mesh of two-triangle quads from the skeleton's attachments, on enabling and again in
 * each late update. Bake turns and shifts a rectangle by the attachment's own data, carries its
 * corners through BoneToSkeleton for the pose, and gives the mesh to the MeshFilter. The same Mesh
 * object is cleared and refilled from bake to bake.
 */
#include "platform/render/SkeletonRenderer2D.h"

#include <cmath>

#include "platform/base/Log.h"
#include "platform/render/Skeleton2D.h"

namespace {
// Attachments a little apart in depth, later ones nearer the camera (-z).
constexpr float kLayerStep = 0.002f;
}  // namespace

void SkeletonRenderer2D::OnEnable() {
    MeshRenderer::OnEnable();
    Bake();
}

void SkeletonRenderer2D::LateUpdate() { Bake(); }

bool SkeletonRenderer2D::Bake() {
    auto* skeleton = GetComponent<SkeletonAnimation2D>();
    auto* filter = GetComponent<MeshFilter>();
    if (!skeleton || !skeleton->skeletonData() || !filter) {
        // Bake runs again each late update, so the flag keeps a lasting failure to one log line.
        if (!m_reported) Log::Error("SkeletonRenderer2D on {} needs a skeleton with data and a MeshFilter", name());
        m_reported = true;
        return false;
    }
    if (!m_baked.v) m_baked.v = std::make_shared<Mesh>(name() + " (Skeleton)");
    Mesh& out = *m_baked.v;
    out.vertices.clear();
    out.triangles.clear();
    out.colors.clear();
    out.faceColors.clear();
    const auto& attachments = skeleton->skeletonData()->attachments();
    const int bones = static_cast<int>(skeleton->skeletonData()->bones().size());
    for (size_t i = 0; i < attachments.size(); ++i) {
        const Attachment2D& a = attachments[i];
        if (a.bone < 0 || a.bone >= bones) continue;
        const float c = std::cos(a.rotation * Mathf::Deg2Rad), s = std::sin(a.rotation * Mathf::Deg2Rad);
        const float hw = a.size.x * 0.5f, hh = a.size.y * 0.5f;
        // The index counts skipped attachments too, so depths do not shift: the third is at -0.004
        // whether or not the second was drawn.
        const float z = -kLayerStep * static_cast<float>(i);
        const int base = static_cast<int>(out.vertices.size());
        // Bottom left, top left, top right, bottom right: clockwise seen from -z.
        const Vector2 corners[4] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
        for (const Vector2& k : corners) {
            Vector2 local = a.offset + Vector2(k.x * c - k.y * s, k.x * s + k.y * c);
            Vector2 p = skeleton->BoneToSkeleton(a.bone, local);
            out.vertices.emplace_back(p.x, p.y, z);
        }
        // With base 4 the second quad gives triangles 4,5,6 and 4,6,7; faceColors holds one entry
        // a triangle, hence two pushes.
        for (int t : {0, 1, 2, 0, 2, 3}) out.triangles.push_back(base + t);
        out.faceColors.push_back(a.color);
        out.faceColors.push_back(a.color);
    }
    out.RecalculateNormals();
    out.RecalculateBounds();
    filter->mesh = m_baked.v;
    return true;
}
