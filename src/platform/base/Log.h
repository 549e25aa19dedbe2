#pragma once
// The game's log: levels debug, log, warning and error, with subscribers (the crash
// reporter keeps errors). Written to stderr through spdlog; debug lines (what happens
// many times a second, as each vibration) are not printed.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

enum class LogLevel { Debug = -1, Log = 0, Warning = 1, Error = 2 };

struct LogMessage {
    std::string message;
    std::string context;  // where it came from (module or stack), may be empty
    LogLevel level;
};

namespace Log {

using Listener = std::function<void(const LogMessage&)>;

void Write(LogLevel level, std::string message, std::string context = {});

// Returns an id for Unsubscribe. Listeners run on the calling thread and hear the lines at
// lowest and above (debug lines only when asked for).
int Subscribe(Listener listener, LogLevel lowest = LogLevel::Log);
void Unsubscribe(int id);

// Lowest level printed to stderr (listeners get every message).
void SetConsoleLevel(LogLevel level);

// Text from outside the game (a server's answer, a file) goes into a line through these:
// a line break or a terminal's escape code in it could forge lines or clear the screen.
// Escape writes control characters (C0, DEL, C1), bytes that are no UTF-8 and the
// backslash as \n, \r, \t, \\, \xHH or \u00HH; Quote also wraps it in double quotes
// (and escapes those inside).
std::string Escape(std::string_view outside);
std::string Quote(std::string_view outside);

template <typename... Args>
void Debug(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Info(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Log, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Warning(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Error(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace Log
