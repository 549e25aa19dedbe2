#pragma once
// A skeleton drawn on a canvas: the attachments of the SkeletonAnimation2D on the same
// object, each a rectangle on its bone (optionally a picture), scaled from skeleton
// units to canvas pixels and centred in the element's rectangle. The animation steps as
// it does anywhere (its own unscaledTime decides the clock); this only draws the pose.
#include <vector>

#include "platform/render/Skeleton2D.h"
#include "platform/ui/UI.h"

class SkeletonGraphic : public Behaviour<SkeletonGraphic, Graphic> {
public:
    SkeletonGraphic() { raycastTarget = false; }  // a hint, not a control

    float pixelsPerUnit = 100;
    // A picture for each attachment, by its index in the skeleton data; none (or past
    // the end): a solid rectangle of the attachment's colour.
    std::vector<SpritePtr> attachmentSprites;

    void Draw(RenderContext& ctx, const Rect& screenRect, float alpha) const override;
    // The posed corners of one attachment in screen pixels (y down), in the order
    // lower left, lower right, upper right, upper left of the attachment; false when it
    // has no skeleton or no such attachment.
    bool AttachmentCorners(int attachment, const Rect& screenRect, Vector2 out[4]) const;
};
