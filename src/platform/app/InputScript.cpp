/*
 * Turns the text of an input script into a list of checked steps and plays them back against the
 * run's clock. Parse checks each line before anything is fed, so a script with one bad line yields
 * an error and no steps at all. BeforeFrame keeps its place in the list between calls and goes on
 * until a step has to wait for time or for the next frame. Names of wanted pictures pile up on the
 * way, and TakeShots hands them over.
 */
#include "platform/app/InputScript.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

#include "platform/base/Files.h"
#include "platform/render/RenderContext.h"

namespace {

// The whole word must be a number: "0.5x" stops from_chars before the end and is refused.
// from_chars also accepts "inf" and "nan", hence the isfinite test. out may have been written even
// when the result is false.
bool ReadNumber(const std::string& s, float& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

// Names match exactly, case included, so "escape" finds nothing; out is then left as it was.
bool KeyNamed(const std::string& name, KeyCode& out) {
    static const std::pair<const char*, KeyCode> kNames[] = {
        {"space", KeyCode::Space},     {"Escape", KeyCode::Escape}, {"Return", KeyCode::Return},
        {"BackSpace", KeyCode::Backspace}, {"Up", KeyCode::Up},   {"Down", KeyCode::Down},
        {"Left", KeyCode::Left},       {"Right", KeyCode::Right},   {"F1", KeyCode::F1},
    };
    for (const auto& [n, k] : kNames)
        if (name == n) {
            out = k;
            return true;
        }
    return false;
}

// With fy 0.25 the point lies at three quarters of the logical height, and fy 0 gives the full
// height.
Vector2 ScreenPoint(float fx, float fy) {
    // Fractions from the top left, as a window tool counts; the canvas counts from the bottom.
    return {fx * RenderContext::kLogicalWidth, (1 - fy) * RenderContext::kLogicalHeight};
}

}  // namespace

Result<InputScript> InputScript::Parse(std::string_view text) {
    InputScript script;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // getline leaves the '\r' of a CRLF line in place. It has to go here because the type
        // command takes its text from raw, and the trim there drops only spaces and tabs.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty() || w[0][0] == '#') continue;
        auto fail = [&](const std::string& why) {
            return Result<InputScript>::Fail("line " + std::to_string(lineNo) + " (\"" + raw + "\"): " + why);
        };
        Step st{};
        st.line = lineNo;
        const std::string& cmd = w[0];
        // Returns the complaint, or an empty string when both numbers are good. The values land in
        // st before the range check, which does no harm as a failed line discards the step.
        auto fractions = [&]() -> std::string {
            if (w.size() != 3) return "takes two fractions of the screen, e.g. 0.5 0.5";
            if (!ReadNumber(w[1], st.a) || !ReadNumber(w[2], st.b) || st.a < 0 || st.a > 1 || st.b < 0 || st.b > 1)
                return "the fractions must be numbers from 0 to 1";
            return {};
        };
        if (cmd == "sleep") {
            st.kind = Step::Kind::Sleep;
            if (w.size() != 2 || !ReadNumber(w[1], st.a) || st.a < 0) return fail("takes a number of seconds, 0 or more");
        } else if (cmd == "click" || cmd == "down") {
            st.kind = cmd == "click" ? Step::Kind::Click : Step::Kind::Down;
            if (std::string why = fractions(); !why.empty()) return fail(why);
        } else if (cmd == "up") {
            st.kind = Step::Kind::Up;
            if (w.size() != 1) return fail("takes nothing");
        } else if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
            st.kind = cmd == "key" ? Step::Kind::Key : cmd == "keydown" ? Step::Kind::KeyDown : Step::Kind::KeyUp;
            if (w.size() != 2 || !KeyNamed(w[1], st.key))
                return fail("takes one key: space, Escape, Return, BackSpace, Up, Down, Left, Right or F1");
        } else if (cmd == "type") {
            // The rest of the line as it stands, spaces inside it included.
            st.kind = Step::Kind::Type;
            // Only whitespace can precede the first "type", since it is the first word. For "type
            // a b " at is 4 and from is 6, and the trim below leaves "a b".
            const size_t at = raw.find("type") + 4;
            const size_t from = raw.find_first_not_of(" \t", at);
            if (w.size() < 2 || from == std::string::npos) return fail("takes the text to type");
            st.name = raw.substr(from);
            while (!st.name.empty() && (st.name.back() == ' ' || st.name.back() == '\t')) st.name.pop_back();
        } else if (cmd == "shot") {
            st.kind = Step::Kind::Shot;
            if (w.size() != 2) return fail("takes one file name");
            st.name = w[1];
            // "menu" becomes "menu.png" and "v1.2" becomes "v1.2.png", while "menu.png" stays as
            // it is.
            if (std::filesystem::path(st.name).extension() != ".png") st.name += ".png";
        } else {
            return fail("unknown command \"" + cmd + "\" (sleep, click, down, up, key, keydown, keyup, type, shot)");
        }
        script.m_steps.push_back(std::move(st));
    }
    return script;
}

Result<InputScript> InputScript::Load(const std::filesystem::path& file) {
    // Bounded like every text file the program reads: a script is a few hundred lines.
    Result<std::string> text = ReadTextFile(file);
    if (!text) return Result<InputScript>::Fail("cannot read the input script: " + text.error());
    Result<InputScript> r = Parse(*text);
    if (!r) return Result<InputScript>::Fail(file.string() + ", " + r.error());
    return r;
}

// Call it once a frame with a clock that does not run backwards. The releases come first, so a
// press made in the previous call has been held for exactly one frame before later steps run.
void InputScript::BeforeFrame(double now) {
    // A tap and a key press last one frame: let go of last frame's first.
    if (m_releaseClick) {
        Input::FeedMouseButton(0, false);
        m_releaseClick = false;
    }
    if (m_releaseKey) {
        Input::FeedKey(m_pressed, false);
        m_releaseKey = false;
    }
    // Steps that break run on within the same frame; those that return end it. The returning cases
    // other than Sleep advance m_next themselves, because they skip the increment at the bottom.
    while (m_next < m_steps.size()) {
        const Step& st = m_steps[m_next];
        switch (st.kind) {
            case Step::Kind::Sleep:
                // A negative m_waitUntil means that no wait has begun. "sleep 0.5" first met at
                // 2.0 sets 2.5 and returns each frame until the clock gets there; m_next stays
                // put, so the same step is met again. The wait counts from the frame that reaches
                // the step, so lateness in one sleep is not made up in the next.
                if (m_waitUntil < 0) m_waitUntil = now + st.a;
                // The small tolerance keeps a clock summed from frame steps from missing its mark
                // by a rounding error and waiting one frame more.
                if (now + 1e-9 < m_waitUntil) return;
                m_waitUntil = -1;
                break;
            case Step::Kind::Click:
                Input::FeedPointerPosition(ScreenPoint(st.a, st.b));
                Input::FeedMouseButton(0, true);
                m_releaseClick = true;
                ++m_next;
                return;  // the rest waits for the release
            case Step::Kind::Down:
                Input::FeedPointerPosition(ScreenPoint(st.a, st.b));
                Input::FeedMouseButton(0, true);
                break;
            case Step::Kind::Up: Input::FeedMouseButton(0, false); break;
            case Step::Kind::Key:
                Input::FeedKey(st.key, true);
                m_pressed = st.key;
                m_releaseKey = true;
                ++m_next;
                return;
            case Step::Kind::KeyDown: Input::FeedKey(st.key, true); break;
            case Step::Kind::KeyUp: Input::FeedKey(st.key, false); break;
            case Step::Kind::Type:
                Input::FeedText(st.name);
                ++m_next;
                return;  // as typed into a focused field, one frame apart from the next line
            // Only queues the name. The loop goes on, so inputs on the following lines still enter
            // this frame.
            case Step::Kind::Shot: m_shots.push_back(st.name); break;
        }
        ++m_next;
    }
}

// The exchange leaves the queue empty, so each shot is handed out once.
std::vector<std::string> InputScript::TakeShots() { return std::exchange(m_shots, {}); }
