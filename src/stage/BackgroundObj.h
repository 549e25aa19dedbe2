#pragma once
// A background picture of the level scene: shows the picture of the stage category that
// the tower builder announces with "RefreshImage".
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Sprite.h"

class SpriteRenderer;

class BackgroundObj : public Behaviour<BackgroundObj> {
public:
    std::vector<SpritePtr> m_sprite_Image;  // one a stage category: 0 normal, 1 rare, 2 epic
    Handle<SpriteRenderer> spriteRenderer;

    void RefreshImage(int iIdx);

protected:
    void Awake() override;
    void Start() override;

private:
    SpriteRenderer* Renderer();
};
