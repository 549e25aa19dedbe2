/*
 * Turns pictures into the bytes of an animated GIF, built in memory through giflib. Encode drives
 * the work: for each frame it builds a palette from a colour histogram, maps the pixels to palette
 * indices, and writes only the rectangle that differs from what a player already shows. That
 * comparison carries over from frame to frame, so frames must be handled in order. Downscale
 * stands apart and prepares pictures beforehand; both it and the palette code rely on red being in
 * the low byte of an Image2D pixel.
 */
#include "platform/media/GifEncode.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace GifEncode {

void Downscale(const PixelReadback& src, Image2D& dst) {
    const int sw = src.width, sh = src.height, dw = dst.width, dh = dst.height;
    if (dw <= 0 || dh <= 0) return;
    // A source with too few pixels for its stated size gives an opaque black picture instead of a
    // read past its end.
    if (sw <= 0 || sh <= 0 || src.argb.size() < static_cast<size_t>(sw) * sh) {
        std::fill(dst.pixels.begin(), dst.pixels.end(), 0xff000000u);
        return;
    }
    // Column spans once; a span is never empty, so an upscale repeats pixels.
    std::vector<int> x0(static_cast<size_t>(dw)), x1(static_cast<size_t>(dw));
    // Spans are half open and computed in 64 bits. Shrinking 10 columns to 4 gives 0-2, 2-5, 5-7
    // and 7-10: no gap and no overlap. Enlarging 2 columns to 4 gives 0-1, 0-1, 1-2 and 1-2.
    for (int x = 0; x < dw; ++x) {
        x0[x] = static_cast<int>(static_cast<int64_t>(x) * sw / dw);
        x1[x] = std::max(x0[x] + 1, static_cast<int>(static_cast<int64_t>(x + 1) * sw / dw));
    }
    std::vector<uint32_t> acc(static_cast<size_t>(dw) * 3);
    for (int y = 0; y < dh; ++y) {
        int y0 = static_cast<int>(static_cast<int64_t>(y) * sh / dh);
        int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * sh / dh));
        std::fill(acc.begin(), acc.end(), 0u);
        for (int sy = y0; sy < y1; ++sy) {
            const uint32_t* row = &src.argb[static_cast<size_t>(sy) * sw];
            for (int x = 0; x < dw; ++x) {
                uint32_t r = 0, g = 0, b = 0;
                for (int sx = x0[x]; sx < x1[x]; ++sx) {
                    uint32_t p = row[sx];
                    r += (p >> 16) & 0xff;
                    g += (p >> 8) & 0xff;
                    b += p & 0xff;
                }
                acc[x * 3] += r;
                acc[x * 3 + 1] += g;
                acc[x * 3 + 2] += b;
            }
        }
        uint32_t* out = &dst.pixels[static_cast<size_t>(y) * dw];
        for (int x = 0; x < dw; ++x) {
            // Adding half the pixel count before dividing rounds to nearest: a sum of 10 over 4
            // pixels gives (10 + 2) / 4 = 3, not 2.
            uint32_t n = static_cast<uint32_t>((x1[x] - x0[x]) * (y1 - y0)), half = n / 2;
            uint32_t r = (acc[x * 3] + half) / n, g = (acc[x * 3 + 1] + half) / n, b = (acc[x * 3 + 2] + half) / n;
            // Red and blue trade places here: the source has red in bits 16-23, the target has it
            // in bits 0-7. Source alpha is dropped and the result is opaque.
            out[x] = 0xff000000u | b << 16 | g << 8 | r;
        }
    }
}

namespace {

constexpr int kBits = 6;  // per channel in the histogram: fine enough to keep near shades apart
constexpr int kCells = 1 << (3 * kBits);

// Histogram index of a pixel: the top 6 bits of red, green and blue, red highest, alpha ignored.
// Pure red has 63 for red and 0 for the rest, so its cell is 63 << 12 = 258048, below kCells
// (262144).
int Cell(uint32_t p) {
    constexpr int drop = 8 - kBits;
    return static_cast<int>(((p & 0xff) >> drop) << (2 * kBits) | (((p >> 8) & 0xff) >> drop) << kBits |
                            (((p >> 16) & 0xff) >> drop));
}

// The colours of one histogram cell that the samples met.
struct Bin {
    // Sample count, the red, green and blue sums, and the sum of all squared channel values. These
    // are enough to get a mean and an error without keeping the samples.
    double n = 0, s[3] = {0, 0, 0}, sq = 0;
};

// Summed squared distance of the samples from their mean. Two samples with red 10 and 20 and
// nothing else have sq 500 and a red sum of 30, so 500 - 900 / 2 = 50, which is 25 for each.
double Error(const Bin& b) {
    if (b.n <= 0) return 0;
    return b.sq - (b.s[0] * b.s[0] + b.s[1] * b.s[1] + b.s[2] * b.s[2]) / b.n;
}

void Add(Bin& to, const Bin& b) {
    to.n += b.n;
    for (int c = 0; c < 3; ++c) to.s[c] += b.s[c];
    to.sq += b.sq;
}

// A run of neighbouring bins that will become one palette colour. The boxes together cover the bin
// list without overlapping.
struct Box {
    int begin, end;  // into the bin list
    Bin total;
    double error;
};

// Splits bins[box] along its widest channel where the two halves' summed error is least.
bool Split(std::vector<Bin>& bins, const Box& box, Box& lo, Box& hi) {
    if (box.end - box.begin < 2) return false;
    int axis = 0;
    double best = -1;
    for (int c = 0; c < 3; ++c) {
        double mn = 1e9, mx = -1e9;
        // Every bin holds at least one sample, since BuildPalette creates it when a pixel falls in
        // its cell, so dividing by n is fine here and in the sort.
        for (int i = box.begin; i < box.end; ++i) {
            double m = bins[i].s[c] / bins[i].n;
            mn = std::min(mn, m);
            mx = std::max(mx, m);
        }
        if (mx - mn > best) best = mx - mn, axis = c;
    }
    // Reorders bins inside this box's range alone, so the begin and end of the other boxes stay
    // valid.
    std::sort(bins.begin() + box.begin, bins.begin() + box.end,
              [axis](const Bin& a, const Bin& b) { return a.s[axis] / a.n < b.s[axis] / b.n; });
    Bin left;
    double bestError = -1;
    int cut = -1;
    // Stops before the last bin so that neither half is empty. The right half comes from
    // subtracting the left from the total, which makes this a single pass. For single samples at
    // 0, 10 and 200 on one channel, cutting after the first costs 18050 and after the second 50,
    // so the second cut wins.
    for (int i = box.begin; i + 1 < box.end; ++i) {
        Add(left, bins[i]);
        Bin right;
        right.n = box.total.n - left.n;
        for (int c = 0; c < 3; ++c) right.s[c] = box.total.s[c] - left.s[c];
        right.sq = box.total.sq - left.sq;
        double e = Error(left) + Error(right);
        if (cut < 0 || e < bestError) bestError = e, cut = i + 1;
    }
    lo = {box.begin, cut, {}, 0};
    hi = {cut, box.end, {}, 0};
    for (Box* b : {&lo, &hi}) {
        for (int i = b->begin; i < b->end; ++i) Add(b->total, bins[i]);
        b->error = Error(b->total);
    }
    return true;
}

// Mean of a channel, rounded to the nearest whole value.
uint8_t Channel(double sum, double n) { return static_cast<uint8_t>(std::clamp(std::lround(sum / n), 0l, 255l)); }

// The largest step of the scattered walk that does not divide the pixel count (so it visits
// distinct pixels all over the picture, not one column of every row).
int Step(size_t n) {
    for (int p : {503, 499, 491, 487, 479})
        if (n % static_cast<size_t>(p) != 0) return p;
    return 1;
}

}  // namespace

// Declared ahead because the two-argument form calls it. maxColors must not exceed 256, the room
// in Palette::rgb; Encode passes 255.
Palette BuildPalette(const Image2D& img, int quality, int maxColors);

Palette BuildPalette(const Image2D& img, int quality) { return BuildPalette(img, quality, 256); }

Palette BuildPalette(const Image2D& img, int quality, int maxColors) {
    Palette pal;
    const size_t n = img.pixels.size();
    if (n == 0) {
        pal.count = 1;
        return pal;
    }
    quality = std::max(1, quality);
    // At least one pixel is sampled however high quality is. A 320x180 picture at quality 15 gives
    // 57600 / 15 = 3840 samples.
    const size_t samples = std::max<size_t>(1, n / static_cast<size_t>(quality));
    const size_t step = quality == 1 ? 1 : static_cast<size_t>(Step(n));
    // Maps a histogram cell to its place in bins, -1 while unmet, so the later passes go over the
    // cells in use and not all 262144.
    std::vector<int> slot(kCells, -1);
    std::vector<Bin> bins;
    size_t pos = 0;
    for (size_t k = 0; k < samples; ++k) {
        uint32_t p = img.pixels[pos];
        int cell = Cell(p);
        if (slot[cell] < 0) {
            slot[cell] = static_cast<int>(bins.size());
            bins.emplace_back();
        }
        Bin& b = bins[slot[cell]];
        double r = p & 0xff, g = (p >> 8) & 0xff, bl = (p >> 16) & 0xff;
        b.n += 1;
        b.s[0] += r;
        b.s[1] += g;
        b.s[2] += bl;
        b.sq += r * r + g * g + bl * bl;
        pos += step;
        if (pos >= n) pos -= n;
    }
    std::vector<Box> boxes;
    Box all{0, static_cast<int>(bins.size()), {}, 0};
    for (const Bin& b : bins) Add(all.total, b);
    all.error = Error(all.total);
    boxes.push_back(all);
    // Each round splits the box with the largest error: the lower half takes its slot and the
    // upper half is appended. A box with a single bin cannot be split, so a picture with few
    // shades ends with fewer colours than allowed.
    while (static_cast<int>(boxes.size()) < maxColors) {
        int worst = -1;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
            if (boxes[i].end - boxes[i].begin > 1 && (worst < 0 || boxes[i].error > boxes[worst].error)) worst = i;
        if (worst < 0) break;
        Box lo, hi;
        if (!Split(bins, boxes[worst], lo, hi)) break;
        boxes[worst] = lo;
        boxes.push_back(hi);
    }
    pal.count = static_cast<int>(boxes.size());
    for (int i = 0; i < pal.count; ++i) {
        const Bin& t = boxes[i].total;
        pal.rgb[i][0] = Channel(t.s[0], t.n);
        pal.rgb[i][1] = Channel(t.s[1], t.n);
        pal.rgb[i][2] = Channel(t.s[2], t.n);
    }
    return pal;
}

void MapToPalette(const Image2D& img, const Palette& pal, std::vector<uint8_t>& indices) {
    indices.resize(img.pixels.size());
    // Flat shading repeats few colours: the nearest entry is searched once a colour.
    std::vector<int16_t> cache(kCells, -1);
    uint32_t lastColor = 0;
    uint8_t lastIndex = 0;
    bool haveLast = false;
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        uint32_t p = img.pixels[i] & 0xffffffu;
        if (haveLast && p == lastColor) {
            indices[i] = lastIndex;
            continue;
        }
        int cell = Cell(p);
        // The cache is keyed by histogram cell, so the first colour met in a cell decides the
        // entry for all shades sharing its top 6 bits per channel. -1 means not searched yet.
        int16_t& c = cache[cell];
        if (c < 0) {
            int r = p & 0xff, g = (p >> 8) & 0xff, b = (p >> 16) & 0xff;
            int best = 0, bestD = 1 << 30;
            for (int k = 0; k < pal.count; ++k) {
                int dr = r - pal.rgb[k][0], dg = g - pal.rgb[k][1], db = b - pal.rgb[k][2];
                int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;  // green weighs most to the eye
                if (d < bestD) bestD = d, best = k;
            }
            c = static_cast<int16_t>(best);
        }
        lastColor = p;
        lastIndex = static_cast<uint8_t>(c);
        haveLast = true;
        indices[i] = lastIndex;
    }
}

// Differences of rounded times, so rounding errors do not pile up. At 60 fps the times 0, 1.67,
// 3.33 and 5 round to 0, 2, 3 and 5, giving delays of 2, 1 and 2. The floor of 1 means rates above
// 100 play slower than asked.
int FrameDelay(int index, int fps) {
    fps = std::max(1, fps);
    auto at = [fps](int i) { return static_cast<int>(std::lround(i * 100.0 / fps)); };
    return std::max(1, at(index + 1) - at(index));
}

namespace {

// Output callback for giflib: UserData is the string given to EGifOpen, which must outlive the GIF
// handle. Returning the full length reports success.
int WriteBytes(GifFileType* gif, const GifByteType* data, int len) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(len));
    return len;
}

std::string GifError(int code) {
    const char* s = GifErrorString(code);
    return s ? s : "unknown error";
}

// The GIF being written; closed (and freed) once, on every road.
class Writer {
public:
    explicit Writer(std::string* out) {
        int err = 0;
        m_gif = EGifOpen(out, WriteBytes, &err);
        if (!m_gif) m_error = GifError(err);
    }
    ~Writer() {
        if (m_gif) EGifCloseFile(m_gif, nullptr);
    }
    GifFileType* gif() { return m_gif; }
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    // Keeps the first error, so a later failure cannot hide the cause.
    bool Check(int rc, const char* what) {
        if (rc == GIF_OK) return true;
        if (m_error.empty()) m_error = std::string(what) + ": " + GifError(m_gif ? m_gif->Error : 0);
        return false;
    }
    // Clears the handle so the destructor does not close it a second time. Call it once, and only
    // on a writer that opened.
    bool Close() {
        int err = 0;
        int rc = EGifCloseFile(m_gif, &err);
        m_gif = nullptr;
        if (rc != GIF_OK && m_error.empty()) m_error = "closing the file: " + GifError(err);
        return ok();
    }

private:
    GifFileType* m_gif = nullptr;
    std::string m_error;
};

}  // namespace

Result<std::string> Encode(const std::vector<std::shared_ptr<const Image2D>>& frames, const Options& o,
                           const std::function<void(float)>& progress, const std::atomic<bool>* cancel) {
    if (frames.empty() || !frames[0]) return Result<std::string>::Fail("no frames to encode");
    const int w = frames[0]->width, h = frames[0]->height;
    // GIF stores its dimensions in 16 bits.
    if (w <= 0 || h <= 0 || w > 0xffff || h > 0xffff) return Result<std::string>::Fail("bad frame size");
    for (auto& f : frames)
        if (!f || f->width != w || f->height != h) return Result<std::string>::Fail("frames differ in size");

    // Declared before the writer, hence destroyed after it: on an early return the writer's
    // destructor may still append to this string.
    std::string bytes;
    Writer wr(&bytes);
    if (!wr.ok()) return Result<std::string>::Fail("Cannot start a GIF: " + wr.error());
    GifFileType* gif = wr.gif();
    // Extension blocks belong to GIF89a, and the version has to be chosen before the screen
    // descriptor call writes the header.
    EGifSetGifVersion(gif, true);
    if (!wr.Check(EGifPutScreenDesc(gif, w, h, 8, 0, nullptr), "screen")) return Result<std::string>::Fail(wr.error());
    if (o.repeat >= 0) {
        // The looping block browsers and players read: 0 loops forever.
        unsigned char loop[3] = {1, static_cast<unsigned char>(o.repeat & 0xff),
                                 static_cast<unsigned char>((o.repeat >> 8) & 0xff)};
        // The count goes out low byte first: a repeat of 300 is sent as 44, 1.
        if (!wr.Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "loop") ||
            !wr.Check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), "loop") ||
            !wr.Check(EGifPutExtensionBlock(gif, 3, loop), "loop") || !wr.Check(EGifPutExtensionTrailer(gif), "loop"))
            return Result<std::string>::Fail(wr.error());
    }

    // What a player shows so far (0xBBGGRR): pixels that keep their colour are left
    // transparent over it, and a frame is cut to the box of what changed. One palette
    // entry stays free for the transparent index.
    std::vector<uint32_t> shown(static_cast<size_t>(w) * h);
    std::vector<uint8_t> idx, line;
    std::vector<GifColorType> colors(256);
    for (size_t f = 0; f < frames.size(); ++f) {
        if (cancel && cancel->load()) return Result<std::string>::Fail("cancelled");
        const Image2D& img = *frames[f];
        // Limited to 255 so that index pal.count, at most 255, is still a valid byte for the
        // transparent entry.
        Palette pal = BuildPalette(img, o.quality, 255);
        MapToPalette(img, pal, idx);
        const int transparent = pal.count;
        int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = static_cast<size_t>(y) * w + x;
                // Compares palette colours, not source pixels, because those are what the player
                // has on screen. The first frame skips the test, so it is written whole and fills
                // shown.
                const uint8_t* c = pal.rgb[idx[i]];
                uint32_t rgb = static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[0];
                if (f > 0 && shown[i] == rgb) {
                    idx[i] = static_cast<uint8_t>(transparent);
                    continue;
                }
                shown[i] = rgb;
                bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x), by1 = std::max(by1, y);
            }
        // Only reachable after the first frame; pixel 0 was already marked transparent by the loop
        // above.
        if (bx1 < 0) bx0 = by0 = bx1 = by1 = 0;  // nothing changed: one clear pixel holds the delay
        GraphicsControlBlock gcb{};
        // The canvas must stay as it is after each frame, since transparent pixels and the area
        // outside the box rely on the earlier picture.
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = FrameDelay(static_cast<int>(f), o.framesPerSecond);
        gcb.TransparentColor = f > 0 ? transparent : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        if (!wr.Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext), "frame timing"))
            return Result<std::string>::Fail(wr.error());
        // Colour tables need a power-of-two size with room for the transparent entry: 4 colours
        // need 5 entries and get 8, 255 colours get 256. Spare entries are black.
        int size = 2;
        while (size < pal.count + 1) size <<= 1;
        for (int k = 0; k < size; ++k) {
            colors[k].Red = k < pal.count ? pal.rgb[k][0] : 0;
            colors[k].Green = k < pal.count ? pal.rgb[k][1] : 0;
            colors[k].Blue = k < pal.count ? pal.rgb[k][2] : 0;
        }
        ColorMapObject* map = GifMakeMapObject(size, colors.data());
        if (!map) return Result<std::string>::Fail("out of memory for a palette");
        const int fw = bx1 - bx0 + 1, fh = by1 - by0 + 1;
        bool ok = wr.Check(EGifPutImageDesc(gif, bx0, by0, fw, fh, false, map), "frame");
        // giflib made its own copy of the map, so it is released here whether or not the
        // descriptor was written.
        GifFreeMapObject(map);
        line.resize(static_cast<size_t>(fw));
        for (int y = by0; ok && y <= by1; ++y) {
            // Takes only columns bx0 to bx1 of the full-width row.
            std::memcpy(line.data(), &idx[static_cast<size_t>(y) * w + bx0], static_cast<size_t>(fw));
            ok = wr.Check(EGifPutLine(gif, line.data(), fw), "frame pixels");
        }
        if (!ok) return Result<std::string>::Fail(wr.error());
        if (progress) progress(static_cast<float>(f + 1) / static_cast<float>(frames.size()));
    }
    // Closing writes the GIF trailer, so bytes is complete only after this succeeds.
    if (!wr.Close()) return Result<std::string>::Fail(wr.error());
    return bytes;
}

}  // namespace GifEncode
