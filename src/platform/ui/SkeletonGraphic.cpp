/*
 * Places each attachment's rectangle on its posed bone and turns the result into triangles for the
 * render context. Draw asks AttachmentCorners for four screen points per attachment, appends them
 * as a quad, and hands the collected quads over whenever the picture changes. Both read the
 * skeleton from the SkeletonAnimation2D on the same object and draw or report nothing without one.
 */
#include "platform/ui/SkeletonGraphic.h"

#include <cmath>

namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255)); }

}  // namespace

bool SkeletonGraphic::AttachmentCorners(int attachment, const Rect& r, Vector2 out[4]) const {
    const SkeletonAnimation2D* anim = GetComponent<SkeletonAnimation2D>();
    if (!anim || !anim->skeletonData()) return false;
    const auto& atts = anim->skeletonData()->attachments();
    if (attachment < 0 || static_cast<size_t>(attachment) >= atts.size()) return false;
    const Attachment2D& a = atts[static_cast<size_t>(attachment)];
    const float rad = a.rotation * Mathf::Deg2Rad;
    const float c = std::cos(rad), s = std::sin(rad);
    const Vector2 centre(r.x + r.width / 2, r.y + r.height / 2);
    const Vector2 half(a.size.x / 2, a.size.y / 2);
    const Vector2 local[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
    for (int i = 0; i < 4; ++i) {
        // Rotation comes before the offset, so the rectangle turns about its own middle. With size
        // 2 by 1 and 90 degrees, the corner (-1, -0.5) becomes (0.5, -1), then the offset is
        // added.
        Vector2 p(local[i].x * c - local[i].y * s + a.offset.x, local[i].x * s + local[i].y * c + a.offset.y);
        Vector2 k = anim->BoneToSkeleton(a.bone, p);
        out[i] = {centre.x + k.x * pixelsPerUnit, centre.y - k.y * pixelsPerUnit};  // skeleton y up, screen y down
    }
    return true;
}

void SkeletonGraphic::Draw(RenderContext& ctx, const Rect& screenRect, float alpha) const {
    const Color base = DrawColor(alpha);
    if (base.a <= 0) return;
    const SkeletonAnimation2D* anim = GetComponent<SkeletonAnimation2D>();
    if (!anim || !anim->skeletonData()) return;
    const auto& atts = anim->skeletonData()->attachments();
    // One batch a run of attachments that share a picture, in the skeleton's order.
    std::vector<Vertex2D> v;
    std::vector<int> idx;
    const Sprite* batchSprite = nullptr;
    auto flush = [&] {
        if (!idx.empty())
            ctx.DrawGeometry(batchSprite, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()),
                             BlendMode::Blend);
        v.clear();
        idx.clear();
    };
    for (size_t i = 0; i < atts.size(); ++i) {
        const Color c(base.r * atts[i].color.r, base.g * atts[i].color.g, base.b * atts[i].color.b,
                      base.a * atts[i].color.a);
        if (c.a <= 0) continue;
        const Sprite* sprite = i < attachmentSprites.size() ? attachmentSprites[i].get() : nullptr;
        // Flushing must come before batchSprite changes, as the lambda draws with the old picture.
        // Merging equal pictures across a different one would change what overlaps what.
        if (sprite != batchSprite) {
            flush();
            batchSprite = sprite;
        }
        Vector2 corner[4];
        if (!AttachmentCorners(static_cast<int>(i), screenRect, corner)) continue;
        // The corners start at the lower left while the picture's v runs down from its top, so the
        // first corner takes v = 1.
        const Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        const int b = static_cast<int>(v.size());
        for (int k = 0; k < 4; ++k) {
            Vertex2D vx;
            vx.position = corner[k];
            vx.r = Byte(c.r), vx.g = Byte(c.g), vx.b = Byte(c.b), vx.a = Byte(c.a);
            vx.uv = uv[k];
            v.push_back(vx);
        }
        idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    flush();
}
