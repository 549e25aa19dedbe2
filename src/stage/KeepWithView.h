#pragma once
// Keeps an object where it stands relative to the main camera, as the camera follows the
// knight up: the edge markers (and the enemies' fire alert on the first) stay on screen.
#include "platform/engine/Engine.h"

class KeepWithView : public Behaviour<KeepWithView> {
protected:
    void LateUpdate() override;

private:
    bool m_bMeasured = false;
    Vector3 m_offset{0, 0, 0};  // from the camera, taken at the first frame
};
