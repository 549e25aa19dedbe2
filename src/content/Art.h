#pragma once
// Procedural pictures of the game (no binary art is kept).
#include "platform/render/Sprite.h"

namespace content {
// The maker's logo: a white shield with a tower and the maker's name, on transparent.
SpritePtr MakerLogo();
}  // namespace content
