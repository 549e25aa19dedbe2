#pragma once
// Draws the SkeletonAnimation2D on the same object on the canvas: each attachment a
// coloured quad on its bone, later ones over earlier ones. Skeleton units are scaled by
// pixelsPerUnit about the centre of the element's rectangle (y up, as the canvas).
#include <vector>

#include "platform/ui/UI.h"

class UISkeletonGraphic : public Behaviour<UISkeletonGraphic, Graphic> {
public:
    UISkeletonGraphic() { raycastTarget = false; }
    float pixelsPerUnit = 100;

    void Draw(RenderContext& ctx, const Rect& screenRect, float alpha) const override;

private:
    mutable std::vector<Vertex2D> m_vertices;
    mutable std::vector<int> m_indices;
};
