/*
 * Keeps mesh and sprite renderers listed by type between OnEnable and OnDisable, and works out
 * their world bounds. A mesh renderer also manages its material, shared until material() makes a
 * private copy.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/SpriteRenderer.h"

using render_detail::RenderList;

// The slot and serial are left out, so the copy starts with its own and not the source's place in
// the list. A private material is duplicated, so changing one renderer's leaves the other's alone.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Behaviour<MeshRenderer>(o),
      sortingOrder(o.sortingOrder),
      keepMeshOrder(o.keepMeshOrder),
      m_shared(o.m_shared),
      m_instance(o.m_instance ? std::make_shared<Material>(*o.m_instance) : nullptr) {}

// Leaves here as well as in OnDisable, so the list keeps no pointer to a destroyed renderer.
MeshRenderer::~MeshRenderer() { RenderList<MeshRenderer>::Leave(this, m_slot); }
void MeshRenderer::OnEnable() { RenderList<MeshRenderer>::Join(this, m_slot); }
void MeshRenderer::OnDisable() { RenderList<MeshRenderer>::Leave(this, m_slot); }

// Without a shared material the copy starts as a default one, white and lit. The reference holds
// until SetSharedMaterial drops the copy.
Material& MeshRenderer::material() {
    if (!m_instance) {
        m_instance = m_shared ? std::make_shared<Material>(*m_shared) : std::make_shared<Material>();
        if (!m_instance->name.empty()) m_instance->name += " (Instance)";
    }
    return *m_instance;
}

Bounds MeshRenderer::bounds() const {
    auto* filter = GetComponent<MeshFilter>();
    Matrix4 m = transform().localToWorldMatrix();
    // m[3] is the matrix's translation column, the object's world position.
    if (!filter || !filter->mesh) return {Vector3(m[3]), Vector3(0)};
    return filter->mesh->bounds().Transformed(m);
}

SpriteRenderer::~SpriteRenderer() { RenderList<SpriteRenderer>::Leave(this, m_slot); }
void SpriteRenderer::OnEnable() { RenderList<SpriteRenderer>::Join(this, m_slot); }
void SpriteRenderer::OnDisable() { RenderList<SpriteRenderer>::Leave(this, m_slot); }

Bounds SpriteRenderer::bounds() const {
    Matrix4 m = transform().localToWorldMatrix();
    // Checked before the divisions below.
    if (!sprite || pixelsPerUnit <= 0) return {Vector3(m[3]), Vector3(0)};
    float w = sprite->width() / pixelsPerUnit, h = sprite->height() / pixelsPerUnit;
    // The pivot is a fraction of the size: 64 pixels at 32 per unit are 2 units wide, and a pivot
    // of 0.5 spans -1 to 1.
    Vector3 lo(-pivot.x * w, -pivot.y * h, 0), hi((1 - pivot.x) * w, (1 - pivot.y) * h, 0);
    return Bounds::FromMinMax(lo, hi).Transformed(m);
}
