#include "content/Art.h"

#include <vector>

namespace content {

SpritePtr MakerLogo() {
    const int w = 420, h = 440;
    Image2D img(w, h);
    const Color white = Color::White();
    // Shield outline: flat top, curved sides meeting at a point.
    std::vector<Vector2> shield;
    shield.push_back({110, 20});
    shield.push_back({310, 20});
    for (int i = 0; i <= 16; ++i) {
        float t = i / 16.0f;
        shield.push_back({310 - 100 * t * t, 20 + 230 * t});
    }
    for (int i = 16; i >= 0; --i) {
        float t = i / 16.0f;
        shield.push_back({110 + 100 * t * t, 20 + 230 * t});
    }
    img.FillPolygon(shield, white);
    // A dark tower on the shield: body, battlements, and a door in the shield's white.
    const Color stone(0.15f, 0.15f, 0.15f, 1);
    img.FillRect(175, 90, 70, 120, stone);
    for (int i = 0; i < 3; ++i) img.FillRect(170 + i * 30, 70, 20, 24, stone);
    img.FillRect(197, 160, 26, 50, white);
    Image2D name = RasterizeText("VELMOR", 72, white);
    img.Blit(name, (w - name.width) / 2, 290);
    Image2D sub = RasterizeText("GAMES", 36, white);
    img.Blit(sub, (w - sub.width) / 2, 380);
    return std::make_shared<Sprite>(std::move(img), "MakerLogo");
}

}  // namespace content
