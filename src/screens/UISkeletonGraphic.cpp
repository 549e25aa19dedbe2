/*
 * Builds one triangle list from the sibling skeleton's attachments and submits it in a single
 * blended draw. Each quad's corners are rotated and offset within its bone, taken to skeleton
 * space by BoneToSkeleton, then scaled about the rectangle's centre. The vertex and index buffers
 * are mutable members so that a const Draw can reuse them from call to call.
 */
#include "screens/UISkeletonGraphic.h"

#include <cmath>

#include "platform/render/Skeleton2D.h"

namespace {
// Clamps before scaling, so a value above 1 gives 255 instead of wrapping; 0.5 scales to 127.5 and
// rounds to 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

void UISkeletonGraphic::Draw(RenderContext& ctx, const Rect& screenRect, float alpha) const {
    const SkeletonAnimation2D* skeleton = gameObject().GetComponent<SkeletonAnimation2D>();
    if (!skeleton || !skeleton->skeletonData()) return;
    const Color tint = DrawColor(alpha);
    if (tint.a <= 0) return;
    const auto& attachments = skeleton->skeletonData()->attachments();
    const int bones = static_cast<int>(skeleton->skeletonData()->bones().size());
    const Vector2 centre{screenRect.x + screenRect.width / 2, screenRect.y + screenRect.height / 2};
    m_vertices.clear();
    m_indices.clear();
    for (const Attachment2D& a : attachments) {
        // Skips an attachment whose bone is not in the list, before its index reaches
        // BoneToSkeleton.
        if (a.bone < 0 || a.bone >= bones) continue;
        const float c = std::cos(a.rotation * Mathf::Deg2Rad), s = std::sin(a.rotation * Mathf::Deg2Rad);
        const float hw = a.size.x * 0.5f, hh = a.size.y * 0.5f;
        const Color col{a.color.r * tint.r, a.color.g * tint.g, a.color.b * tint.b, a.color.a * tint.a};
        const int base = static_cast<int>(m_vertices.size());
        const Vector2 corners[4] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
        for (const Vector2& k : corners) {
            const Vector2 p = skeleton->BoneToSkeleton(a.bone, a.offset + Vector2(k.x * c - k.y * s, k.x * s + k.y * c));
            Vertex2D v;
            v.position = {centre.x + p.x * pixelsPerUnit, centre.y - p.y * pixelsPerUnit};  // screen is y down
            v.r = Byte(col.r), v.g = Byte(col.g), v.b = Byte(col.b), v.a = Byte(col.a);
            m_vertices.push_back(v);
        }
        // Two triangles share the diagonal from corner 0 to corner 2; base shifts them, so the
        // second quad uses 4, 5, 6 and 4, 6, 7.
        for (int t : {0, 1, 2, 0, 2, 3}) m_indices.push_back(base + t);
    }
    if (m_indices.empty()) return;
    ctx.DrawGeometry(nullptr, m_vertices.data(), static_cast<int>(m_vertices.size()), m_indices.data(),
                     static_cast<int>(m_indices.size()), BlendMode::Blend);
}
