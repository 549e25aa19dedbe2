#include "stage/BackgroundObj.h"

#include "platform/render/SpriteRenderer.h"

// The renderer is taken at creation as well as at start: the tower builder broadcasts
// "RefreshImage" from its own start, which may come first.
void BackgroundObj::Awake() {
    Answer("RefreshImage", &BackgroundObj::RefreshImage);
    spriteRenderer = GetComponent<SpriteRenderer>();
}

void BackgroundObj::Start() { spriteRenderer = Renderer(); }

SpriteRenderer* BackgroundObj::Renderer() {
    if (!spriteRenderer) spriteRenderer = GetComponent<SpriteRenderer>();
    return spriteRenderer.get();
}

void BackgroundObj::RefreshImage(int iIdx) {
    if (iIdx < 0 || iIdx >= static_cast<int>(m_sprite_Image.size())) {
        Log::Error("BackgroundObj {}: no picture {} (has {})", name(), iIdx, m_sprite_Image.size());
        return;
    }
    SpriteRenderer* sr = Renderer();
    if (!sr) {
        Log::Error("BackgroundObj {} has no sprite renderer", name());
        return;
    }
    sr->sprite = m_sprite_Image[static_cast<size_t>(iIdx)];
}
