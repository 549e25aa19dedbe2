#pragma once
// CPU-side images: sprites built in code (no binary art) and the text raster.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Math.h"

// RGBA8 pixels, row by row from the top.
struct Image2D {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAABBGGRR (little-endian RGBA bytes)

    Image2D() = default;
    Image2D(int w, int h, Color fill = Color::Clear());
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Drawing helpers for procedural art; coordinates in pixels, y down, alpha blended.
    void Blend(int x, int y, Color c);
    void FillRect(int x, int y, int w, int h, Color c);
    void FillCircle(float cx, float cy, float r, Color c);
    void FillPolygon(const std::vector<Vector2>& points, Color c);
    void Blit(const Image2D& src, int x, int y, Color tint = Color::White());
};

uint32_t PackColor(Color c);
Color UnpackColor(uint32_t p);

// A shared image with a version, so renderers can cache their upload of it.
class Sprite {
public:
    explicit Sprite(Image2D image, std::string name = {});
    const Image2D& image() const { return m_image; }
    const std::string& name() const { return m_name; }
    int width() const { return m_image.width; }
    int height() const { return m_image.height; }
    uint64_t id() const { return m_id; }
    // Every pixel fully opaque: drawn without blending.
    bool opaque() const { return m_opaque; }

private:
    Image2D m_image;
    std::string m_name;
    uint64_t m_id;
    bool m_opaque;
};

using SpritePtr = std::shared_ptr<const Sprite>;

// Text rendered with the game's font (WenQuanYi Micro Hei) into an image. Empty image
// (and a logged error, once) when the font cannot be loaded.
Image2D RasterizeText(const std::string& utf8, int pixelSize, Color color);
// The width of a line as RasterizeText draws it (0 without the font), and the height of
// its picture: what a layout needs without drawing.
int MeasureTextWidth(const std::string& utf8, int pixelSize);
int TextLineHeight(int pixelSize);
// The font file; a setting ("render.font") can point elsewhere.
std::string FontPath();
