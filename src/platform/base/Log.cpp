#include "platform/base/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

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
    static LogState state;
    return state;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string message, std::string context) {
    LogState& s = State();
    switch (level) {
        case LogLevel::Debug: s.console->debug("{}", message); break;
        case LogLevel::Log: s.console->info("{}", message); break;
        case LogLevel::Warning: s.console->warn("{}", message); break;
        case LogLevel::Error: s.console->error("{}", message); break;
    }
    std::vector<Listener> copy;
    {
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
