// png_check FILE [MIN_COLOURS]: exit 0 when the PNG shows at least MIN_COLOURS distinct
// colours (default 8), i.e. it is not a blank frame. Used by CI on the window screenshot.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: png_check FILE [MIN_COLOURS]\n");
        return 2;
    }
    int minColours = argc > 2 ? std::atoi(argv[2]) : 8;
    SDL_Surface* raw = IMG_Load(argv[1]);
    if (!raw) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return 1;
    std::unordered_set<Uint32> colours;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) colours.insert(row[x]);
    }
    SDL_UnlockSurface(s);
    std::printf("%s: %dx%d, %zu colours\n", argv[1], s->w, s->h, colours.size());
    SDL_FreeSurface(s);
    return static_cast<int>(colours.size()) >= minColours ? 0 : 1;
}
