/*
 * Sends each line first to a stderr logger and then to the subscribers, both kept in one state
 * object that is built on first use. The console filters by its own level and every subscriber by
 * the lowest level it gave, so quieting one leaves the other alone. A mutex guards the subscriber
 * table but is not held while subscribers run. The escaping functions stand apart from this:
 * callers apply them to text before it goes into a line.
 */
#include "platform/base/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct LogState {
    std::mutex mutex;
    struct Entry {
        Log::Listener listener;
        LogLevel lowest;
    };
    // Ordered by id, and ids only grow, so listeners hear a line in the order they subscribed.
    std::map<int, Entry> listeners;
    int nextId = 1;
    std::shared_ptr<spdlog::logger> console;
    LogState() {
        console = spdlog::stderr_color_mt("parrox");
        console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        console->set_level(spdlog::level::info);
    }
};

LogState& State() {
    // A local static is built once, even when several threads log first at the same time.
    static LogState state;
    return state;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string message, std::string context) {
    LogState& s = State();
    switch (level) {
        // The message goes in as an argument, not as the format, so braces in it are printed as
        // they stand.
        case LogLevel::Debug: s.console->debug("{}", message); break;
        case LogLevel::Log: s.console->info("{}", message); break;
        case LogLevel::Warning: s.console->warn("{}", message); break;
        case LogLevel::Error: s.console->error("{}", message); break;
    }
    std::vector<Listener> copy;
    {
        // Listeners are copied under the lock and called after it, so one may log, subscribe or
        // unsubscribe without a deadlock. The price is that a listener removed by another thread
        // meanwhile may still get this line.
        std::lock_guard lock(s.mutex);
        for (auto& [id, e] : s.listeners)
            if (level >= e.lowest) copy.push_back(e.listener);
    }
    LogMessage m{std::move(message), std::move(context), level};
    for (auto& l : copy) l(m);
}

int Subscribe(Listener listener, LogLevel lowest) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.listeners[id] = {std::move(listener), lowest};
    return id;
}

void Unsubscribe(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(id);
}

namespace {

// Length of the UTF-8 character at text[i], 0 when the bytes there are none.
size_t Utf8Length(std::string_view text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    // The lead byte's high bits give the length; a stray continuation byte such as 0x80 matches
    // none and gives 0.
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // The mask keeps the lead byte's payload: for C3 A9, n is 2 and the mask 0x1F, so 3 is shifted
    // by six bits and joined with 0x29 to give 0xE9.
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
    // Smallest code point that needs each length, indexed by n: C0 80 decodes to 0, below 0x80,
    // and is refused.
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;  // overlong, surrogate
    return n;
}

std::string EscapeImpl(std::string_view text, bool quotes) {
    std::string out;
    out.reserve(text.size() + 2);
    if (quotes) out += '"';
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = Utf8Length(text, i);
        if (n == 0) {
            // Only one byte is consumed, so a valid character right after a bad byte is still
            // recognized.
            out += fmt::format("\\x{:02X}", c);
            ++i;
        } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            out += fmt::format("\\u{:04X}", static_cast<unsigned char>(text[i + 1]));  // C1 controls
            i += 2;
        } else if (n > 1) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            switch (c) {
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                // Doubled, so a backslash and n in the text can't be mistaken for an escaped line
                // break.
                case '\\': out += "\\\\"; break;
                case '"':
                    if (quotes) out += "\\\"";
                    else out += '"';
                    break;
                default:
                    if (c < 0x20 || c == 0x7F) out += fmt::format("\\x{:02X}", c);
                    else out += static_cast<char>(c);
            }
            ++i;
        }
    }
    if (quotes) out += '"';
    return out;
}

}  // namespace

std::string Escape(std::string_view outside) { return EscapeImpl(outside, false); }
std::string Quote(std::string_view outside) { return EscapeImpl(outside, true); }

void SetConsoleLevel(LogLevel level) {
    auto& c = State().console;
    switch (level) {
        case LogLevel::Debug: c->set_level(spdlog::level::debug); break;
        case LogLevel::Log: c->set_level(spdlog::level::info); break;
        case LogLevel::Warning: c->set_level(spdlog::level::warn); break;
        case LogLevel::Error: c->set_level(spdlog::level::err); break;
    }
}

}  // namespace Log
