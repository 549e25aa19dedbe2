#pragma once
// Orthographic cameras. A camera looks along its transform's forward (+z), its up is the
// transform's up; it sees orthographicSize world units above and below its centre.
//
// Screen points are logical pixels with the origin at the bottom left (y up), as input
// positions and canvas coordinates are; viewport points run 0..1 over the camera's own
// rectangle. The z of a screen or viewport point is the distance along the camera's forward.
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/RenderList.h"

enum class CameraClearFlags {
    SolidColor,  // the background colour
    Skybox,      // the sky gradient: the camera's own, else RenderSettings::skybox, else the colour
    Nothing,     // draws over what lies below (an inset over the main view)
};

namespace Screen {
// The logical screen the game is laid out for.
int width();
int height();
}  // namespace Screen

class Camera : public Behaviour<Camera> {
public:
    float orthographicSize = 5;  // half the viewport's height in world units
    float depth = 0;             // lower draws first
    Rect rect{0, 0, 1, 1};       // viewport on the screen, normalized, origin bottom left
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    MaterialPtr skybox;            // a sky material (its gradient) for this camera only
    unsigned cullingMask = ~0u;    // bit mask of Layers
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    // The first enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* main();
    // Enabled cameras of active objects, by depth (equal depths in the order they were enabled).
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();

    Rect pixelRect() const;  // screen pixels, origin bottom left
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;

    // World to camera space (x right, y up, z forward; the transform's scale ignored).
    Matrix4 worldToCameraMatrix() const;

    uint32_t serial() const { return m_serial.value; }

protected:
    void OnEnable() override;
    void OnDisable() override;

public:
    ~Camera() override;

private:
    render_detail::ListSlot m_slot;
    render_detail::Serial m_serial;
};
