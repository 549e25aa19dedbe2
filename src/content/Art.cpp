#include "content/Art.h"

#include <algorithm>
#include <cmath>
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

SpritePtr MasterBackdrop() {
    const int w = 180, h = 320;  // drawn stretched over the screen
    Image2D img(w, h);
    const Color top(0.36f, 0.62f, 0.90f), bottom(0.80f, 0.90f, 0.98f);
    // One colour a row, packed once.
    std::vector<uint32_t> sky(h);
    for (int y = 0; y < h; ++y) sky[y] = PackColor(Color::Lerp(top, bottom, static_cast<float>(y) / (h - 1)));
    const uint32_t hills = PackColor({0.42f, 0.66f, 0.40f}), ground = PackColor({0.47f, 0.36f, 0.25f});
    const int groundTop = 292;
    // The top of the far hills in each column.
    std::vector<int> hillTop(w);
    for (int x = 0; x < w; ++x)
        hillTop[x] = static_cast<int>(250 + 12 * std::sin(x * 0.05f) + 8 * std::sin(x * 0.13f + 1.0f));
    for (int y = 0; y < h; ++y) {
        uint32_t* row = &img.pixels[static_cast<size_t>(y) * w];
        if (y >= groundTop) {
            std::fill(row, row + w, ground);
            continue;
        }
        for (int x = 0; x < w; ++x) row[x] = y >= hillTop[x] ? hills : sky[y];
    }
    return std::make_shared<Sprite>(std::move(img), "MasterBackdrop");
}

}  // namespace content
