// A minimised window is the desktop's app in the background: the window's events pause
// the game on minimise and resume it on restore, once each.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/RenderContext.h"

namespace {

class PauseListener : public Behaviour<PauseListener> {
public:
    std::vector<bool> heard;

protected:
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

void Push(Uint8 windowEvent) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = windowEvent;
    ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
}

TEST(WindowPauseTest, MinimisingPausesTheGameAndRestoringResumesIt) {
#ifdef __SANITIZE_ADDRESS__
    // Starting SDL's video loads the system's GL libraries, which leak on their own.
    GTEST_SKIP() << "the video driver's libraries leak under the leak checker";
#endif
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto win = RenderContext::CreateWindow("test");
    unsetenv("SDL_VIDEODRIVER");
    if (!win) GTEST_SKIP() << "no offscreen video driver";
    Engine::Reset();
    PauseListener& listener = GameObject::Create("Listener").AddComponent<PauseListener>();
    ASSERT_TRUE(win->PumpEvents());  // whatever the window said at its opening

    struct Step {
        const char* what;
        Uint8 event;
        bool paused;
        std::vector<bool> heard;  // all heard so far
    };
    const Step steps[] = {
        {"restored from a maximised window: not a return from the background", SDL_WINDOWEVENT_RESTORED, false, {}},
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, true, {true}},
        {"minimised again", SDL_WINDOWEVENT_MINIMIZED, true, {true}},
        {"focus lost: a desktop window in the back still plays", SDL_WINDOWEVENT_FOCUS_LOST, true, {true}},
        {"restored", SDL_WINDOWEVENT_RESTORED, false, {true, false}},
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, true, {true, false, true}},
        {"maximised straight from the task bar", SDL_WINDOWEVENT_MAXIMIZED, false, {true, false, true, false}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Push(s.event);
        ASSERT_TRUE(win->PumpEvents());
        EXPECT_EQ(Application::isPaused(Application::PauseReason::Background), s.paused);
        EXPECT_EQ(listener.heard, s.heard);
    }

    // The frames of a minimised window keep running, with the game's clocks standing.
    Push(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(win->PumpEvents());
    const double time = Time::time();
    Engine::RunFrames(30);
    EXPECT_EQ(Time::time(), time);
    Push(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(win->PumpEvents());
    Engine::RunFrames(30);
    EXPECT_NEAR(Time::time() - time, 0.5, 1e-3);
    Engine::Reset();
}

}  // namespace
