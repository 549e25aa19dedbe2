/*
 * Turns a GIF file into whole RGB frames that tests can compare pixel by pixel. DecodeGif lets
 * giflib read the complete file, then paints each frame's opaque pixels on one canvas and stores a
 * copy of it per frame. Failures are told in the error field, which may come with frames already
 * decoded, so check it before using the rest.
 */
#pragma once
// Reads a GIF back with giflib as a player shows it: every frame composited over the ones
// before (transparent pixels keep what lies below), with its delay and the loop count.
#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

struct DecodedGif {
    std::string error;  // empty when it decoded
    int width = 0, height = 0;
    std::vector<std::vector<uint32_t>> frames;  // 0xRRGGBB, row by row from the top
    std::vector<int> delays;                    // centiseconds
    int loops = -1;                             // the looping block's count; -1 without one

    // Nothing is checked here: frame, x and y must lie inside the decoded picture.
    uint32_t At(size_t frame, int x, int y) const { return frames[frame][static_cast<size_t>(y) * width + x]; }
};

inline DecodedGif DecodeGif(const std::filesystem::path& file) {
    DecodedGif out;
    int err = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &err);
    if (!gif) {
        out.error = std::string("open: ") + GifErrorString(err);
        return out;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        // The message is taken before closing, which frees gif.
        out.error = std::string("read: ") + GifErrorString(gif->Error);
        DGifCloseFile(gif, &err);
        return out;
    }
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    // Pixels that no frame has painted yet stay black.
    std::vector<uint32_t> canvas(static_cast<size_t>(out.width) * out.height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& si = gif->SavedImages[i];
        // Stops one block early because the loop count sits in the block after the NETSCAPE one.
        for (int e = 0; e + 1 < si.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = si.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && si.ExtensionBlocks[e + 1].ByteCount >= 3) {
                const GifByteType* d = si.ExtensionBlocks[e + 1].Bytes;
                // The count is little-endian after an id byte: 2, 0 gives 2 and 44, 1 gives 300.
                out.loops = d[1] | d[2] << 8;
            }
        }
        GraphicsControlBlock gcb{};
        // Set beforehand because a frame without a control block leaves gcb as it is, and a zero
        // here would make palette entry 0 transparent.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const ColorMapObject* map = si.ImageDesc.ColorMap ? si.ImageDesc.ColorMap : gif->SColorMap;
        if (!map) {
            out.error = "a frame without a palette";
            break;
        }
        const GifImageDesc& d = si.ImageDesc;
        // Checked before painting, since the loop below writes to the canvas without looking at
        // its bounds.
        if (d.Left < 0 || d.Top < 0 || d.Left + d.Width > out.width || d.Top + d.Height > out.height) {
            out.error = "a frame outside the screen";
            break;
        }
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                int idx = si.RasterBits[static_cast<size_t>(y) * d.Width + x];
                if (idx == gcb.TransparentColor) continue;
                if (idx >= map->ColorCount) {
                    out.error = "an index outside the palette";
                    continue;
                }
                const GifColorType& c = map->Colors[idx];
                canvas[static_cast<size_t>(d.Top + y) * out.width + d.Left + x] =
                    static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 | c.Blue;
            }
        // Stores a copy; the canvas itself carries on into the next frame.
        out.frames.push_back(canvas);
        out.delays.push_back(gcb.DelayTime);
    }
    DGifCloseFile(gif, &err);
    return out;
}
