#pragma once
// Collects the log lines written while it lives; the tests' one way to look at the log.
#include <string>
#include <vector>

#include "platform/base/Log.h"

class LogCapture {
public:
    LogCapture() : m_id(Log::Subscribe([this](const LogMessage& m) { m_messages.push_back(m); }, LogLevel::Debug)) {}
    ~LogCapture() { Log::Unsubscribe(m_id); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogMessage>& messages() const { return m_messages; }
    void Clear() { m_messages.clear(); }

    // The texts logged at one level, in order.
    std::vector<std::string> At(LogLevel level) const {
        std::vector<std::string> out;
        for (auto& m : m_messages)
            if (m.level == level) out.push_back(m.message);
        return out;
    }
    bool Has(LogLevel level, const std::string& text) const {
        for (auto& m : m_messages)
            if (m.level == level && m.message == text) return true;
        return false;
    }
    bool HasContaining(LogLevel level, const std::string& part) const { return Count(level, {part}) > 0; }
    // Lines at that level holding every one of the parts.
    int Count(LogLevel level, const std::vector<std::string>& parts) const {
        int n = 0;
        for (auto& m : m_messages) {
            if (m.level != level) continue;
            bool all = true;
            for (auto& p : parts) all = all && m.message.find(p) != std::string::npos;
            n += all;
        }
        return n;
    }

private:
    std::vector<LogMessage> m_messages;
    int m_id;
};
