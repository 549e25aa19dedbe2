#pragma once
// Draws the attachments of the SkeletonAnimation2D on the same object: each a coloured
// rectangle on its bone, in the skeleton's plane (the object's local xy), later ones over
// earlier ones. Each late update the posed rectangles are written as one mesh into the
// MeshFilter beside it; as a MeshRenderer it takes a material (double-sided, so a turned
// object still shows its flat skeleton) and a sorting order.
#include "platform/render/MeshRenderer.h"

class SkeletonRenderer2D : public Behaviour<SkeletonRenderer2D, MeshRenderer> {
public:
    // Writes the current pose now. False without a skeleton or a MeshFilter (logged once).
    bool Bake();
    const MeshPtr& bakedMesh() const { return m_baked.v; }

    SkeletonRenderer2D() = default;
    SkeletonRenderer2D(const SkeletonRenderer2D& o) : Behaviour<SkeletonRenderer2D, MeshRenderer>(o) {}

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    render_detail::Fresh<MeshPtr> m_baked;  // own to each copy
    bool m_reported = false;
};
