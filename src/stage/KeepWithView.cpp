#include "stage/KeepWithView.h"

#include "platform/render/Camera.h"

void KeepWithView::LateUpdate() {
    Camera* cam = Camera::main();
    if (!cam) return;
    const Vector3 c = cam->transform().position();
    if (!m_bMeasured) {
        m_offset = transform().position() - c;
        m_bMeasured = true;
    }
    transform().SetPosition(c + m_offset);
}
