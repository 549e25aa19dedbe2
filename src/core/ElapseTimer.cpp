#include "core/ElapseTimer.h"

#include <chrono>
#include <climits>
#include <optional>

#include "platform/base/Log.h"
#include "platform/format/Format.h"
#include "platform/store/Prefs.h"

namespace {

// Fixed, not the device culture: a culture change must not make old starts unreadable.
constexpr const char* kTimePattern = "yyyy/MM/dd HH:mm:ss";

std::string StoreKey(const std::string& key) { return Format::Composite("{0}{1}", ElapseTimer::TIMER_KEY, key); }

}  // namespace

int ElapseTimer::GetPassedSeconds(const std::string& key) {
    Clock::TimePoint start = StartOf(key);
    auto passed = std::chrono::duration_cast<std::chrono::seconds>(Clock::UtcNow() - start).count();
    // Negative when the clock was set back or the start moved past now: callers
    // decide what that means for them.
    if (passed < INT_MIN) return INT_MIN;
    return passed > INT_MAX ? INT_MAX : static_cast<int>(passed);
}

void ElapseTimer::Remove(const std::string& key) { ObscuredPrefs::DeleteKey(StoreKey(key)); }

bool ElapseTimer::HasKey(const std::string& key) { return !ObscuredPrefs::GetString(StoreKey(key), "").empty(); }

void ElapseTimer::AddSeconds(const std::string& key, int sec) {
    Save(key, StartOf(key) + std::chrono::seconds(sec));
}

void ElapseTimer::Add(const std::string& key) { Save(key, Clock::UtcNow()); }

void ElapseTimer::Save(const std::string& key, Clock::TimePoint start) {
    ObscuredPrefs::SetString(StoreKey(key), Format::DateTime(CivilTime::FromUtc(start), kTimePattern));
}

Clock::TimePoint ElapseTimer::StartOf(const std::string& key) {
    std::string text = ObscuredPrefs::GetString(StoreKey(key), "");
    if (text.empty()) {
        Add(key);
        text = ObscuredPrefs::GetString(StoreKey(key), "");
    }
    std::optional<CivilTime> start = Format::ParseDateTime(text, kTimePattern);
    if (!start) {
        Log::Warning("Timer \"{}\" held an unreadable start time: restarted", key);
        Add(key);
        // What Add saved, without trusting a second read of the store.
        start = CivilTime::FromUtc(Clock::UtcNow());
    }
    return start->ToUtc();
}
