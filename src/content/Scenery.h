#pragma once
// Procedural scenery of the level scene: soft clouds, the far pictures behind the tower
// for each look (day, sunset, night) and the sky colours of each look; also the two small
// pictures beside the cameras (the enemies' fire alert and the enemy inset's frame).
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace content {

// The looks follow the stage categories: 0 normal (day), 1 rare (sunset), 2 epic (night).
inline constexpr int kSceneryLooks = 3;

// Pixels a world unit of the scenery: at the run's orthographic size (6) on the
// 1280-pixel-high screen a picture pixel is a screen pixel.
inline constexpr float kSceneryPixelsPerUnit = 1280.0f / 12.0f;

// The layers behind the tower, farthest first.
enum class BackdropLayer { SkyDecor, FarMountains, NearHills };
inline constexpr int kBackdropLayers = 3;

// A layer's picture for a look (white-on-clear pictures are never used: each has its own colours).
SpritePtr BackdropPicture(BackdropLayer layer, int look);

// Soft white clouds, tinted by their renderer.
inline constexpr int kCloudShapes = 4;
SpritePtr CloudPicture(int shape);

// Sky colours from the top of the view to the bottom, for a look.
std::vector<Color> SkyGradient(int look);
MaterialPtr SkyMaterial(int look);

// A soft white warning disc with an exclamation mark, tinted by the enemies.
SpritePtr FireAlertPicture();
// The enemy inset's frame, drawn at the given size in pixels (clear inside).
SpritePtr InsetFramePicture(int width, int height);

}  // namespace content
