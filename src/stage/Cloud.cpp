/*
 * Moves a cloud along its own x axis every frame while it is enabled, and puts it back at the
 * position stored on waking once it is a sprite's width past the screen edge.
 */
#include "stage/Cloud.h"

#include "platform/base/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

void Cloud::Awake() {
    m_originPos = transform().position();
    if (SpriteRenderer* sr = GetComponent<SpriteRenderer>()) {
        m_fSpriteWidth = sr->bounds().size().x * sr->pixelsPerUnit;
    } else {
        Log::Warning("Cloud {} has no sprite renderer: it wraps at the screen edge itself", name());
    }
    // Exactly 0 means random, between 0.1 and 0.2.
    m_fMoveSpeed = m_fSpecifySpeed != 0 ? m_fSpecifySpeed : Random::Range(0.1f, 0.2f);
}

void Cloud::OnEnable() { StartCoroutine("Move", Move()); }

// A disabled cloud stands still; enabling drifts on from where it is.
void Cloud::OnDisable() { StopCoroutine("Move"); }

Routine Cloud::Move() {
    for (;;) {
        Vector3 dir = m_bMoveRight ? Vector3(1, 0, 0) : Vector3(-1, 0, 0);
        transform().Translate(dir * (m_fMoveSpeed * Time::deltaTime()), Space::Self);
        if (Camera* cam = Camera::main()) {
            float x = cam->WorldToScreenPoint(transform().position()).x;
            // Both sides are in pixels: with a 200 pixel sprite on a 1080 pixel screen, a cloud
            // going right returns past 1280, one going left below -200.
            bool gone = m_bMoveRight ? x > m_fSpriteWidth + static_cast<float>(Screen::width()) : x < -m_fSpriteWidth;
            if (gone) transform().SetPosition(m_originPos);
        } else if (!m_bWarnedNoCamera) {
            m_bWarnedNoCamera = true;
            Log::Warning("Cloud {} finds no main camera: it drifts without wrapping", name());
        }
        co_await NextFrame();
    }
}
