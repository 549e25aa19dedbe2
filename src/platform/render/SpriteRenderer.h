#pragma once
// A sprite in the world: a picture on the plane facing the camera, sized by its pixels
// per unit and the object's scale, turned with the object about the view axis.
#include "platform/engine/Engine.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderList.h"
#include "platform/render/Sprite.h"

class SpriteRenderer : public Behaviour<SpriteRenderer> {
public:
    SpritePtr sprite;
    Color color = Color::White();
    float pixelsPerUnit = 100;
    Vector2 pivot{0.5f, 0.5f};  // of the picture, 0..1 from the bottom left
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;  // higher draws over lower whatever the depth

    // World bounds of the drawn picture (zero size without a sprite).
    Bounds bounds() const;

    SpriteRenderer() = default;
    ~SpriteRenderer() override;
    uint32_t serial() const { return m_serial.value; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    render_detail::ListSlot m_slot;
    render_detail::Serial m_serial;
};
