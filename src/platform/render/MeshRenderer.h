#pragma once
// A mesh in the world: the filter holds the mesh, the renderer its material.
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderList.h"

class MeshFilter : public Behaviour<MeshFilter> {
public:
    MeshPtr mesh;  // shared between filters
};

class MeshRenderer : public Behaviour<MeshRenderer> {
public:
    int sortingOrder = 0;  // higher draws over lower whatever the depth
    // For a solid body with details on its faces, built back to front (body first, then
    // what lies on it): drawn as one piece at the depth of its bounds' centre, in the
    // mesh's own order. Sorting its triangles one by one would let a large face's far
    // corner put it over the small parts in front of it.
    bool keepMeshOrder = false;

    // The shared material; setting it drops this renderer's own copy.
    const MaterialPtr& sharedMaterial() const { return m_shared; }
    void SetSharedMaterial(MaterialPtr m) {
        m_shared = std::move(m);
        m_instance.reset();
    }
    // This renderer's own copy, made from the shared one on first use (changing it
    // changes only this renderer).
    Material& material();
    // What draws: the own copy if made, else the shared one; null draws nothing.
    const Material* activeMaterial() const { return m_instance ? m_instance.get() : m_shared.get(); }
    bool hasInstanceMaterial() const { return m_instance != nullptr; }

    // World bounds of the mesh (empty at the position without one).
    Bounds bounds() const;
    // Called by each camera that is about to draw it: a renderer that makes its mesh
    // (skinning) makes it here, so nothing is made for a frame that nobody draws.
    virtual void PrepareToDraw() {}

    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& o);
    ~MeshRenderer() override;
    uint32_t serial() const { return m_serial.value; }
    bool reportedBroken = false;  // a broken mesh is logged once

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    MaterialPtr m_shared;
    std::shared_ptr<Material> m_instance;
    render_detail::ListSlot m_slot;
    render_detail::Serial m_serial;
};
