/*
 * Places the two edge markers and the view size once in Start, then leaves the rest to callers.
 * While CamMergeRoutine runs, it compares this camera's height with GetBoundary each frame and
 * switches the enemy camera and its border together through ShowInset. Both the boundary and the
 * follow camera's top limit are read from m_enemyCam, so that handle must be set before either is
 * asked for.
 */
#include "stage/MainCam.h"

#include "platform/render/Camera.h"
#include "platform/render/FollowCamera.h"

Camera* MainCam::OwnCamera() const { return GetComponent<Camera>(); }

void MainCam::Start() {
    Camera* cam = OwnCamera();
    if (!cam) {
        Log::Error("MainCam {} has no camera", name());
        return;
    }
    Vector3 left = cam->ViewportToWorldPoint(Vector3(0, 0.5f, 0));
    Vector3 right = cam->ViewportToWorldPoint(Vector3(1, 0.5f, 0));
    Transform* parent = transform().parent();
    Transform* markers = parent && parent->childCount() > 0 ? parent->GetChild(0) : nullptr;
    if (!markers || markers->childCount() < 2) {
        Log::Error("MainCam {}: the edge markers (first child of the camera's parent, two children) are missing",
                   name());
    } else {
        const Vector3 nudge(-0.5f, 0, 10);
        Transform* l = markers->GetChild(0);
        l->SetPosition(left);
        l->Translate(nudge, Space::Self);
        Transform* r = markers->GetChild(1);
        r->SetPosition(right);
        r->Translate(nudge, Space::Self);
    }
    cam->orthographicSize = kLobbyOrthographicSize;
}

void MainCam::StartMergeCam() {
    // Stopping first keeps a single loop alive when this is called twice.
    StopCoroutine("CamMergeRoutine");
    StartCoroutine("CamMergeRoutine", CamMergeRoutine());
}

void MainCam::StopMergeCam() {
    StopCoroutine("CamMergeRoutine");
    // Stopping the routine alone would leave the inset as its last frame set it.
    ShowInset(false);
}

void MainCam::SetNumetricBoundary() {
    FollowCamera* follow = GetComponent<FollowCamera>();
    if (!follow) {
        Log::Error("MainCam {} has no follow camera", name());
        return;
    }
    if (!m_enemyCam) {
        Log::Error("MainCam {} has no enemy camera", name());
        return;
    }
    follow->SetTopBoundary(m_enemyCam->transform().position().y + 4);
    follow->followVertical = true;
}

// With the enemy camera at y = 20 this gives 15: the inset shows at 14.9 and is off from 15
// upward, while SetNumetricBoundary would set the limit to 24. Without an enemy camera it gives 0.
float MainCam::GetBoundary() const {
    if (!m_enemyCam) {
        Log::Error("MainCam {} has no enemy camera", name());
        return 0;
    }
    return m_enemyCam->transform().position().y - 5;
}

void MainCam::ShowInset(bool on) {
    if (m_enemyCam) m_enemyCam->SetEnabled(on);
    if (m_objEnemyCamBorder) m_objEnemyCamBorder->SetActive(on);
}

Routine MainCam::CamMergeRoutine() {
    for (;;) {
        if (!m_enemyCam) {
            Log::Error("MainCam {} has no enemy camera: the inset stays off", name());
            ShowInset(false);
            co_return;
        }
        ShowInset(transform().position().y < GetBoundary());
        co_await NextFrame();
    }
}
