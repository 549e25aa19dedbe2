#include "platform/render/RenderContext.h"

#include <SDL.h>
#include <SDL_image.h>

#include <list>
#include <unordered_map>

#include "platform/base/Log.h"
#include "platform/engine/Engine.h"

namespace {

struct TextKey {
    std::string text;
    int size;
    uint32_t color;
    bool operator==(const TextKey& o) const { return size == o.size && color == o.color && text == o.text; }
};
struct TextKeyHash {
    size_t operator()(const TextKey& k) const {
        return std::hash<std::string>()(k.text) ^ (static_cast<size_t>(k.size) << 20) ^ k.color;
    }
};

SDL_Texture* Upload(SDL_Renderer* r, const Image2D& img) {
    if (img.width <= 0 || img.height <= 0) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, img.pixels.data(), img.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

SDL_Rect ToSdl(const Rect& r) {
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

uint8_t B(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255)); }

}  // namespace

struct RenderContext::Impl {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool ownsVideo = false;
    std::unordered_map<uint64_t, SDL_Texture*> sprites;
    struct TextEntry {
        SDL_Texture* tex;
        int w, h;
    };
    std::unordered_map<TextKey, TextEntry, TextKeyHash> texts;
    std::list<TextKey> textOrder;  // oldest first: the cache is bounded

    ~Impl() {
        for (auto& [id, t] : sprites) SDL_DestroyTexture(t);
        for (auto& [k, e] : texts) SDL_DestroyTexture(e.tex);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (window) SDL_DestroyWindow(window);
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    TextEntry* Text(const std::string& s, int size, Color c) {
        TextKey key{s, size, PackColor(c)};
        auto it = texts.find(key);
        if (it != texts.end()) return &it->second;
        Image2D img = RasterizeText(s, size, c);
        SDL_Texture* t = Upload(renderer, img);
        if (!t) return nullptr;
        if (texts.size() > 512) {
            auto& old = textOrder.front();
            SDL_DestroyTexture(texts[old].tex);
            texts.erase(old);
            textOrder.pop_front();
        }
        textOrder.push_back(key);
        return &(texts[key] = TextEntry{t, img.width, img.height});
    }
};

RenderContext::RenderContext(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
RenderContext::~RenderContext() = default;

std::unique_ptr<RenderContext> RenderContext::CreateWindow(const std::string& title) {
    auto impl = std::make_unique<Impl>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("Cannot start the video system: {}", SDL_GetError());
        return nullptr;
    }
    impl->ownsVideo = true;
    // Portrait: as tall as the desktop allows, keeping 9:16.
    int h = kLogicalHeight / 2, w = kLogicalWidth / 2;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200) {
        h = std::min(kLogicalHeight, usable.h * 9 / 10);
        w = h * kLogicalWidth / kLogicalHeight;
    }
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        Log::Error("Cannot open the window: {}", SDL_GetError());
        return nullptr;
    }
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        Log::Error("Cannot create a renderer: {}", SDL_GetError());
        return nullptr;
    }
    SDL_RenderSetLogicalSize(impl->renderer, kLogicalWidth, kLogicalHeight);
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<RenderContext>(new RenderContext(std::move(impl)));
}

std::unique_ptr<RenderContext> RenderContext::CreateOffscreen() {
    auto impl = std::make_unique<Impl>();
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, kLogicalWidth, kLogicalHeight, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!impl->surface) {
        Log::Error("Cannot create an offscreen surface: {}", SDL_GetError());
        return nullptr;
    }
    impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
    if (!impl->renderer) {
        Log::Error("Cannot create the software renderer: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<RenderContext>(new RenderContext(std::move(impl)));
}

bool RenderContext::windowed() const { return m_impl->window != nullptr; }

void RenderContext::Clear(Color c) {
    SDL_SetRenderDrawColor(m_impl->renderer, B(c.r), B(c.g), B(c.b), B(c.a));
    SDL_RenderClear(m_impl->renderer);
}

void RenderContext::FillRect(const Rect& r, Color c) {
    if (c.a <= 0) return;
    SDL_SetRenderDrawColor(m_impl->renderer, B(c.r), B(c.g), B(c.b), B(c.a));
    SDL_Rect rr = ToSdl(r);
    SDL_RenderFillRect(m_impl->renderer, &rr);
}

void RenderContext::DrawSprite(const Sprite& sprite, const Rect& r, Color tint) {
    if (tint.a <= 0) return;
    auto it = m_impl->sprites.find(sprite.id());
    SDL_Texture* t = nullptr;
    if (it == m_impl->sprites.end()) {
        t = Upload(m_impl->renderer, sprite.image());
        if (!t) return;
        m_impl->sprites[sprite.id()] = t;
    } else {
        t = it->second;
    }
    SDL_SetTextureColorMod(t, B(tint.r), B(tint.g), B(tint.b));
    SDL_SetTextureAlphaMod(t, B(tint.a));
    SDL_Rect rr = ToSdl(r);
    SDL_RenderCopy(m_impl->renderer, t, nullptr, &rr);
}

void RenderContext::DrawText(const std::string& s, const Rect& r, int fontSize, Color c, TextAnchor anchor) {
    if (s.empty() || c.a <= 0) return;
    // Rasterize opaque and fade with the alpha mod, so a fading text is not re-rendered each frame.
    Impl::TextEntry* e = m_impl->Text(s, fontSize, {c.r, c.g, c.b, 1});
    if (!e) return;
    int col = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    float x = r.x + (r.width - e->w) * (col * 0.5f);
    float y = r.y + (r.height - e->h) * (row * 0.5f);
    SDL_SetTextureAlphaMod(e->tex, B(c.a));
    SDL_Rect rr{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), e->w, e->h};
    SDL_RenderCopy(m_impl->renderer, e->tex, nullptr, &rr);
}

void RenderContext::Present() {
    if (m_impl->window) SDL_RenderPresent(m_impl->renderer);
}

Status RenderContext::SavePNG(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (m_impl->surface) {
        if (IMG_SavePNG(m_impl->surface, file.string().c_str()) != 0)
            return Status::Fail("Cannot save " + file.string() + ": " + IMG_GetError());
        return {};
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_impl->renderer, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!shot) return Status::Fail(std::string("Cannot capture the window: ") + SDL_GetError());
    // Read the whole output, not only the logical viewport.
    SDL_Rect vp;
    SDL_RenderGetViewport(m_impl->renderer, &vp);
    float sx, sy;
    SDL_RenderGetScale(m_impl->renderer, &sx, &sy);
    SDL_RenderSetLogicalSize(m_impl->renderer, 0, 0);
    SDL_RenderSetScale(m_impl->renderer, 1, 1);
    int rc = SDL_RenderReadPixels(m_impl->renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, shot->pixels, shot->pitch);
    SDL_RenderSetLogicalSize(m_impl->renderer, kLogicalWidth, kLogicalHeight);
    Status st;
    if (rc != 0) st = Status::Fail(std::string("Cannot read the window: ") + SDL_GetError());
    else if (IMG_SavePNG(shot, file.string().c_str()) != 0)
        st = Status::Fail("Cannot save " + file.string() + ": " + IMG_GetError());
    SDL_FreeSurface(shot);
    return st;
}

bool RenderContext::PumpEvents() {
    bool open = true;
    SDL_Event ev;
    auto toCanvas = [](int x, int y) { return Vector2(static_cast<float>(x), static_cast<float>(kLogicalHeight - y)); };
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: open = false; break;
            case SDL_WINDOWEVENT:
                // A minimized window is the desktop's form of the app going to the background.
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) Engine::SendApplicationPause(true);
                if (ev.window.event == SDL_WINDOWEVENT_RESTORED) Engine::SendApplicationPause(false);
                break;
            case SDL_MOUSEMOTION: Input::FeedPointerPosition(toCanvas(ev.motion.x, ev.motion.y)); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1
                        : ev.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
                Input::FeedPointerPosition(toCanvas(ev.button.x, ev.button.y));
                if (b >= 0) Input::FeedMouseButton(b, ev.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (ev.key.repeat) break;
                bool down = ev.type == SDL_KEYDOWN;
                switch (ev.key.keysym.sym) {
                    case SDLK_SPACE: Input::FeedKey(KeyCode::Space, down); break;
                    case SDLK_ESCAPE: Input::FeedKey(KeyCode::Escape, down); break;
                    case SDLK_AC_BACK: Input::FeedKey(KeyCode::Escape, down); break;
                    case SDLK_RETURN: Input::FeedKey(KeyCode::Return, down); break;
                    case SDLK_BACKSPACE: Input::FeedKey(KeyCode::Backspace, down); break;
                    case SDLK_UP: Input::FeedKey(KeyCode::Up, down); break;
                    case SDLK_DOWN: Input::FeedKey(KeyCode::Down, down); break;
                    case SDLK_LEFT: Input::FeedKey(KeyCode::Left, down); break;
                    case SDLK_RIGHT: Input::FeedKey(KeyCode::Right, down); break;
                    case SDLK_F1: Input::FeedKey(KeyCode::F1, down); break;
                    default: break;
                }
                break;
            }
            default: break;
        }
    }
    return open;
}
