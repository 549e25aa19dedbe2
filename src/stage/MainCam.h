#pragma once
// The main camera's helper: the enemy inset camera that shows the current enemy while it
// is far above the main view, the follow camera's top limit from it, and the two edge
// markers placed at start.
#include "platform/engine/Engine.h"

class Camera;
class FollowCamera;

class MainCam : public Behaviour<MainCam> {
public:
    Handle<Camera> m_enemyCam;
    Handle<GameObject> m_objEnemyCamBorder;

    // Orthographic size of the lobby view.
    static constexpr float kLobbyOrthographicSize = 4;

    void StartMergeCam();
    void StopMergeCam();
    // The follow camera may not show above the enemy camera + 4.
    void SetNumetricBoundary();
    // Where the views merge: the enemy camera's y - 5.
    float GetBoundary() const;

protected:
    void Start() override;

private:
    Routine CamMergeRoutine();
    void ShowInset(bool on);
    Camera* OwnCamera() const;
};
