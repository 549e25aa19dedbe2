#include <gtest/gtest.h>

#include <chrono>

#include "GameTestFixture.h"
#include "core/ElapseTimer.h"
#include "platform/store/Prefs.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

class ElapseTimerTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        m_now = sys_days{year{2024} / 3 / 1} + 10h + 700ms;
        Clock::SetProvider([this] { return Clock::TimePoint(m_now); });
    }
    void Advance(milliseconds d) { m_now += d; }

    sys_time<milliseconds> m_now;
};

TEST_F(ElapseTimerTest, NewTimerStartsAtZeroAndCountsWholeSeconds) {
    EXPECT_FALSE(ElapseTimer::HasKey("TAX_0"));
    EXPECT_EQ(ElapseTimer::GetPassedSeconds("TAX_0"), 0);
    EXPECT_TRUE(ElapseTimer::HasKey("TAX_0"));
    // Stored in the fixed pattern, in UTC, the fraction of the second dropped.
    EXPECT_EQ(ObscuredPrefs::GetString("TIMER_TAX_0"), "2024/03/01 10:00:00");

    Advance(90600ms - 700ms);  // 90.6 s after the stored start
    EXPECT_EQ(ElapseTimer::GetPassedSeconds("TAX_0"), 90);
    EXPECT_FALSE(ElapseTimer::HasKey("TAX_1"));
}

TEST_F(ElapseTimerTest, RemoveRestartsTheTimer) {
    ElapseTimer::GetPassedSeconds("TAX_2");
    Advance(100s);
    ASSERT_EQ(ElapseTimer::GetPassedSeconds("TAX_2"), 100);
    ElapseTimer::Remove("TAX_2");
    EXPECT_FALSE(ElapseTimer::HasKey("TAX_2"));
    EXPECT_EQ(ElapseTimer::GetPassedSeconds("TAX_2"), 0);
    Advance(5s);
    EXPECT_EQ(ElapseTimer::GetPassedSeconds("TAX_2"), 5);
}

TEST_F(ElapseTimerTest, AddSecondsMovesTheStartLater) {
    ElapseTimer::GetPassedSeconds("TAX_0");
    Advance(100s);
    ASSERT_EQ(ElapseTimer::GetPassedSeconds("TAX_0"), 100);
    ElapseTimer::AddSeconds("TAX_0", 60);
    EXPECT_EQ(ElapseTimer::GetPassedSeconds("TAX_0"), 40);

    // A timer that does not exist is started first, then moved.
    ElapseTimer::AddSeconds("TAX_3", 30);
    EXPECT_TRUE(ElapseTimer::HasKey("TAX_3"));
    Advance(50s);
    EXPECT_EQ(ElapseTimer::GetPassedSeconds("TAX_3"), 20);
}

// Readings below zero are kept as they are: a clock set back or a start moved
// past now reads negative, truncated toward zero.
TEST_F(ElapseTimerTest, ReadingsGoBelowZero) {
    struct Case {
        const char* name;
        milliseconds before;  // clock moved after the timer started
        int addSeconds;
        int expected;
    };
    const Case cases[] = {
        {"clock set back an hour", -3600s, 0, -3600},
        {"clock set back 0.5 s truncates to 0", -500ms, 0, 0},
        {"clock set back 1.5 s truncates to -1", -1500ms, 0, -1},
        {"60 on 100", 100s, 60, 40},
        {"100 on 100", 100s, 100, 0},
        {"5000 on 3600", 3600s, 5000, -1400},
        {"clock set back, then moved on", -100s, 50, -150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElapseTimer::Remove("T");
        m_now = sys_days{year{2024} / 3 / 1} + 10h;
        ASSERT_EQ(ElapseTimer::GetPassedSeconds("T"), 0);
        Advance(c.before);
        if (c.addSeconds != 0) ElapseTimer::AddSeconds("T", c.addSeconds);
        EXPECT_EQ(ElapseTimer::GetPassedSeconds("T"), c.expected);
    }
}

TEST_F(ElapseTimerTest, ClockSetBackKeepsTheStart) {
    ElapseTimer::GetPassedSeconds("TAX_0");
    Advance(-3600s);
    EXPECT_EQ(ElapseTimer::GetPassedSeconds("TAX_0"), -3599);  // 0.7 s after the start, minus an hour
    // Once the clock is past the start again the timer counts on.
    Advance(3610s);
    EXPECT_EQ(ElapseTimer::GetPassedSeconds("TAX_0"), 10);
}

TEST_F(ElapseTimerTest, UnreadableTextRestartsTheTimer) {
    // What another culture's separators would have left behind.
    ObscuredPrefs::SetString("TIMER_TAX_1", "01.03.2024 09:00:00");
    LogCapture log;
    EXPECT_EQ(ElapseTimer::GetPassedSeconds("TAX_1"), 0);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "TAX_1"));
    EXPECT_EQ(ObscuredPrefs::GetString("TIMER_TAX_1"), "2024/03/01 10:00:00");
    Advance(30s);
    EXPECT_EQ(ElapseTimer::GetPassedSeconds("TAX_1"), 30);
}

}  // namespace
