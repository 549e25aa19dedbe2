/*
 * Keeps the enabled cameras in a shared list and converts points between world, viewport and
 * screen space for an orthographic view. Cameras join and leave the list through m_slot, and the
 * lookups walk it, skipping those not active and enabled. World and screen points convert by way
 * of viewport space, whose scale comes from orthographicSize and the aspect of the clipped
 * pixelRect, so both directions must keep using the same values.
 */
#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "platform/render/RenderContext.h"

using render_detail::RenderList;

namespace Screen {
int width() { return RenderContext::kLogicalWidth; }
int height() { return RenderContext::kLogicalHeight; }
}  // namespace Screen

namespace RenderSettings {
namespace {
Light g_light;
MaterialPtr g_skybox;
}  // namespace
Light& light() { return g_light; }
MaterialPtr& skybox() { return g_skybox; }
void Reset() {
    g_light = Light{};
    g_skybox.reset();
}
}  // namespace RenderSettings

void Camera::OnEnable() { RenderList<Camera>::Join(this, m_slot); }
void Camera::OnDisable() { RenderList<Camera>::Leave(this, m_slot); }
// Leaves here as well as on disable, so that the list keeps no pointer to a destroyed camera.
Camera::~Camera() { RenderList<Camera>::Leave(this, m_slot); }

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : RenderList<Camera>::Items())
        if (c->isActiveAndEnabled()) out.push_back(c);
    // The sort must be stable: cameras of equal depth keep their order in the list.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

int Camera::allCamerasCount() {
    int n = 0;
    for (Camera* c : RenderList<Camera>::Items()) n += c->isActiveAndEnabled() ? 1 : 0;
    return n;
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : RenderList<Camera>::Items()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject().CompareTag("MainCamera")) return c;
        // Remembered only as a fallback, since a tagged camera may still come later in the list.
        if (!first) first = c;
    }
    return first;
}

Rect Camera::pixelRect() const {
    // Clipped to the screen, as a viewport can only show what is on it.
    float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
    float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Both edges are clamped before the size is taken: x -0.25 with width 1 gives edges 0 and
    // 0.75, so three quarters of the screen width. The max turns a negative size into 0.
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

Matrix4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    Matrix4 rot = glm::mat4_cast(glm::conjugate(t.rotation()));
    // The conjugate of a unit rotation is its inverse. glm::translate multiplies on the right, so
    // a point is first moved by -position and then rotated.
    return glm::translate(rot, -t.position());
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 c = glm::conjugate(transform().rotation()) * (world - transform().position());
    float halfH = orthographicSize, halfW = orthographicSize * aspect();
    if (halfH == 0) return {0.5f, 0.5f, c.z};
    // With size 5 and aspect 0.5 the half width is 2.5, so a point 2.5 to the right of the centre
    // lands at x = 1, the right edge.
    return {0.5f + c.x / (2 * halfW), 0.5f + c.y / (2 * halfH), c.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    float halfH = orthographicSize, halfW = orthographicSize * aspect();
    Vector3 c((v.x - 0.5f) * 2 * halfW, (v.y - 0.5f) * 2 * halfH, v.z);
    return transform().position() + transform().rotation() * c;
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    Rect r = pixelRect();
    // An empty rectangle has no scale to divide by, so the point maps to the centre of that axis.
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.5f, r.height > 0 ? (s.y - r.y) / r.height : 0.5f, s.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }
