#pragma once
// A small script of inputs for a run: taps, holds, keys and screenshots at points of the
// run's clock (the virtual clock when headless). The lines are those of the team's
// play-window tool, so one script drives the game in a window or headless:
//
//   sleep S          wait S seconds
//   click FX FY      tap at a fraction of the screen (0.5 0.5 is the centre, 0 0 top left)
//   down FX FY / up  press and hold there / let go
//   key NAME         press and release a key (space, Escape, Return, BackSpace, Up, ...)
//   keydown NAME / keyup NAME
//   type TEXT        the rest of the line as typed text (UTF-8), into the focused field
//   shot NAME        save the screen after this frame, as NAME (".png" added when missing)
//
// Blank lines and lines starting with # are skipped. A tap or key press lasts one frame.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/engine/Input.h"

class InputScript {
public:
    struct Step {
        enum class Kind { Sleep, Click, Down, Up, Key, KeyDown, KeyUp, Type, Shot } kind;
        float a = 0, b = 0;  // seconds, or the screen fractions
        KeyCode key = KeyCode::Space;
        std::string name;    // a shot's file, or the typed text
        int line = 0;
    };

    // An error names the line and what is wrong with it.
    static Result<InputScript> Parse(std::string_view text);
    static Result<InputScript> Load(const std::filesystem::path& file);

    // Feeds this frame's inputs (after Input::BeginFrame); now is the run's clock.
    void BeforeFrame(double now);
    // The shots asked for this frame, to be saved once it is drawn.
    std::vector<std::string> TakeShots();
    bool finished() const { return m_next >= m_steps.size() && !m_releaseKey && !m_releaseClick; }
    const std::vector<Step>& steps() const { return m_steps; }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    double m_waitUntil = -1;
    bool m_releaseClick = false;
    bool m_releaseKey = false;
    KeyCode m_pressed = KeyCode::Space;
    std::vector<std::string> m_shots;
};
