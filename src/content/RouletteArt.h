#pragma once
// Pictures of the roulette panel: the helmet prizes (one look a helmet index), the
// spin button by spins made, the video mark, the won mark and the twinkle's star.
#include <string>
#include <vector>

#include "platform/base/Math.h"
#include "platform/render/Sprite.h"

namespace content {
inline constexpr int kHelmetPictureCount = 10;
// Helmet i, front view, on transparent; an index out of 0..9 gives an empty picture.
SpritePtr HelmetPicture(int index);
// All ten, by index.
std::vector<SpritePtr> HelmetPictures();
// A rounded button of that size and colour with its label in white, drawn in.
SpritePtr LabelledButtonPicture(const std::string& label, Color color, int width, int height, int textSize);
// A white rounded rectangle in one piece (tint it): it stays seamless when scaled.
SpritePtr RoundedTilePicture(int width, int height, float radius);
// A small white film badge with a play triangle: "this costs a video".
SpritePtr VideoMarkPicture();
// A round green tick.
SpritePtr TickPicture();
// A four-pointed sparkle with a soft glow, white (tinted by its user).
SpritePtr SparklePicture();
}  // namespace content
