#pragma once
// Where frames are drawn: a desktop window (scaled to fit, logical 720 x 1280) or an
// offscreen surface (headless screenshots). Coordinates are logical pixels, y down.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Math.h"
#include "platform/base/Result.h"
#include "platform/render/Sprite.h"

// A corner of a triangle for DrawGeometry: logical pixels (y down), colour bytes
// (straight alpha) and texture coordinates (0..1). Laid out as the backend wants it,
// so a batch is handed over without a copy.
struct Vertex2D {
    Vector2 position;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    Vector2 uv{0, 0};
};

enum class BlendMode { None, Blend, Add };

// Pixels read back from the picture for work off the main thread: 0xAARRGGBB words, the
// backend's own order, so the read is a plain copy. Rows from the top.
// An image in our layout written as PNG (the folder is made when missing).
Status SaveImagePNG(const Image2D& image, const std::filesystem::path& file);

struct PixelReadback {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class RenderContext {
public:
    static constexpr int kLogicalWidth = 720;
    static constexpr int kLogicalHeight = 1280;

    // A resizable window showing the logical canvas scaled to fit; null (logged) on failure.
    static std::unique_ptr<RenderContext> CreateWindow(const std::string& title);
    // An offscreen surface of the logical size.
    static std::unique_ptr<RenderContext> CreateOffscreen();
    ~RenderContext();

    void Clear(Color c);
    void FillRect(const Rect& r, Color c);
    void DrawSprite(const Sprite& sprite, const Rect& r, Color tint);
    void DrawText(const std::string& utf8, const Rect& r, int fontSize, Color c, TextAnchor anchor);
    // Triangles (three indices each), untextured or textured with the sprite. A smooth
    // sprite is filtered when stretched (world sprites); UI sprites keep the exact stretch.
    // softEdges (optional, one a triangle, untextured): bit i softens the edge from corner
    // i to i + 1 with a one-pixel fringe outside it, so outlines do not show stair-steps
    // (on the software surface by coverage; on a GPU as thin quads fading outwards).
    void DrawGeometry(const Sprite* sprite, const Vertex2D* vertices, int vertexCount, const int* indices,
                      int indexCount, BlendMode blend, bool smooth = false, const uint8_t* softEdges = nullptr);
    // A vertical gradient through the colours, evenly spaced from top to bottom, from a
    // kept one-column picture (smooth at any height; no per-pixel work but the copy).
    void FillVerticalGradient(const Rect& r, const Color* colorsTopToBottom, int count);
    // Later draws only touch this rectangle (logical pixels, y down); null: everywhere.
    void SetClipRect(const Rect* r);
    void Present();
    // The current picture as PNG (the offscreen surface, or the window's back buffer
    // before Present).
    Status SavePNG(const std::filesystem::path& file);
    // The offscreen picture in our image layout; empty for a window.
    Image2D Capture() const;
    // A rectangle of the current picture (logical pixels, y down; clipped to the screen) into
    // out, reusing its storage. A window is read at its output's resolution, so out may be
    // larger or smaller than the logical rectangle.
    Status ReadPixels(const Rect& r, PixelReadback& out);

    // What was drawn since the last reset: to check that a frame does no needless work.
    struct DrawStats {
        int clears = 0;
        int draws = 0;      // fills, sprites and texts
        int blended = 0;    // of the draws, those blended over what lies below
        int resampled = 0;  // sprite draws stretched or tinted by the renderer, not from a kept copy
        int geometryCalls = 0;  // DrawGeometry batches handed to the backend
        int triangles = 0;      // in those batches
    };
    const DrawStats& stats() const;
    void ResetStats();
    // Bytes of the sprite textures kept now (bounded: pictures made at run time come and go).
    size_t spriteTextureBytes() const;

    // Window only: feeds the engine's input; false once the window was closed.
    bool PumpEvents();
    bool windowed() const;

    struct Impl;

private:
    explicit RenderContext(std::unique_ptr<Impl> impl);
    void WithFringes(const Vertex2D* v, int vertexCount, const int* indices, int indexCount, const uint8_t* softEdges);
    void DrawSoftwareGeometry(const Vertex2D* v, int vertexCount, const int* indices, int indexCount, BlendMode blend,
                              const uint8_t* softEdges);
    std::unique_ptr<Impl> m_impl;
};
